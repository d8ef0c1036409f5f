// The port lists of the data source and upload dialogs: COM1..COMn as the settings
// know them, then the ports of this machine, each shown with its stable by-id name and
// what the USB adapter says it is. Picking an entry puts only the port's name in the
// box, so a typed path or a COMn name works as before.
#pragma once

#include <QString>
#include <string>

class QComboBox;
class QPushButton;
class QWidget;

// Item data role holding the name an entry stands for.
constexpr int kSerialPortNameRole = 0x0100;  // Qt::UserRole

// Fills `list` anew, keeping the text in its box. Ports are looked up below the root
// stored in the list's "serialRoot" property ("/" when unset), which tests replace.
void FillSerialPortList(QComboBox* list, int comPorts);
// Sets `list` up (editable, names on picking) and fills it.
void SetUpSerialPortList(QComboBox* list, int comPorts);
// A "Refresh" button that fills `list` again, for adapters plugged in meanwhile.
QPushButton* SerialPortRefreshButton(QComboBox* list, int comPorts, QWidget* parent);
