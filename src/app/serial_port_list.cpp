#include "app/serial_port_list.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>

#include "platform/serial_port_discovery.h"

namespace {

void AddPort(QComboBox* list, const std::string& name, const std::string& description) {
  list->addItem(QString::fromStdString(description), QString::fromStdString(name));
  list->setItemData(list->count() - 1, QString::fromStdString(description), Qt::ToolTipRole);
}

}  // namespace

void FillSerialPortList(QComboBox* list, int comPorts) {
  const QString text = list->currentText();
  const QVariant rootProperty = list->property("serialRoot");
  const std::string root = rootProperty.isValid() ? rootProperty.toString().toStdString() : "/";
  const QSignalBlocker blocker(list);
  list->clear();
  for (int n = 1; n <= comPorts; ++n) {
    const std::string name = "COM" + std::to_string(n);
    list->addItem(QString::fromStdString(name), QString::fromStdString(name));
  }
  for (const SerialPortInfo& port : ListSerialPorts(root)) {
    // The by-id name where udev made one: it stays the same when the adapter comes
    // back as another ttyUSB number.
    AddPort(list, port.byId.empty() ? port.device : port.byId, SerialPortDescription(port));
  }
  list->setCurrentIndex(-1);
  list->setEditText(text);
  // The box stays the width of a name; the drop-down is as wide as the descriptions.
  list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0));
}

void SetUpSerialPortList(QComboBox* list, int comPorts) {
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  list->setMinimumContentsLength(12);
  // An entry shows the whole description; the box keeps only the name it stands for.
  QObject::connect(list, qOverload<int>(&QComboBox::activated), list, [list](int index) {
    const QString name = list->itemData(index, kSerialPortNameRole).toString();
    if (!name.isEmpty()) list->setEditText(name);
  });
  FillSerialPortList(list, comPorts);
}

QPushButton* SerialPortRefreshButton(QComboBox* list, int comPorts, QWidget* parent) {
  auto* button = new QPushButton(QStringLiteral("Refresh"), parent);
  button->setObjectName(QStringLiteral("refreshPortsButton"));
  QObject::connect(button, &QPushButton::clicked, list,
                   [list, comPorts] { FillSerialPortList(list, comPorts); });
  return button;
}
