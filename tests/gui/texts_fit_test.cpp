// Every form view and every dialog at its default size: each label, button and field
// shows its whole text, measured with the font it is drawn in against the rectangle it
// is drawn in. A failure lists every text that does not fit.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/about_dialog.h"
#include "app/data_source_dialog.h"
#include "app/dgps_mode_dialog.h"
#include "app/dgps_source_dialog.h"
#include "app/dop_mask_dialog.h"
#include "app/doze_cycle_dialog.h"
#include "app/elevation_mask_dialog.h"
#include "app/log_exists_dialog.h"
#include "app/log_settings_dialog.h"
#include "app/message_rate_dialog.h"
#include "app/nav_mode_dialog.h"
#include "app/nmea_select_dialog.h"
#include "app/operating_mode_dialog.h"
#include "app/power_mask_dialog.h"
#include "app/preferences_dialog.h"
#include "app/receiver_init_dialog.h"
#include "app/serial_port_dialog.h"
#include "app/static_nav_dialog.h"
#include "app/target_software_dialog.h"
#include "app/uart_config_dialog.h"
#include "app/velk_prog_dialog.h"
#include "channel_records.h"
#include "feeds/feed_fixture.h"
#include "platform/posix_serial_port.h"
#include "views/dgps_status_view.h"
#include "views/error_severity_dialog.h"
#include "views/map_preferences_dialog.h"
#include "views/navigation_view.h"
#include "views/tracking_config_dialog.h"
#include "views/value_box_widget.h"

namespace {

// Turns a widget's text into what is actually drawn: each doubled ampersand becomes a \x01
// placeholder, the remaining single ampersands are removed, and the placeholders come back as
// literal ampersands, so "Save && &Quit" becomes "Save & Quit".
QString Plain(QString text) {
  // A single ampersand marks the mnemonic and is not drawn.
  text.replace(QLatin1String("&&"), QLatin1String("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// Formats one misfit as class name, object name and text, then the needed and available sizes,
// e.g. QLabel "status" 'Fix': needs 120 x 16, has 100 x 16; the first arg call fills %1 to %3 at
// once, and the next four fill %4 to %7 in order.
QString Describe(const QWidget& w, const QString& text, QSize needed, QSize has) {
  return QString("%1 \"%2\" '%3': needs %4 x %5, has %6 x %7")
      .arg(w.metaObject()->className(), w.objectName(), text)
      .arg(needed.width())
      .arg(needed.height())
      .arg(has.width())
      .arg(has.height());
}

// Records a misfit when the needed size exceeds the area in either direction; an empty text is
// never reported however small its area, and a text exactly as wide or as tall as the area counts
// as fitting.
void Check(QStringList& misfits, const QWidget& w, const QString& text, QSize needed, QRect area) {
  if (text.isEmpty()) return;
  if (needed.width() > area.width() || needed.height() > area.height())
    misfits << Describe(w, text, needed, area.size());
}

// The single-line size of a text in the widget's own font: the advance width, which includes
// trailing spaces, and the font's line height.
QSize LineSize(const QWidget& w, const QString& text) {
  const QFontMetrics metrics = w.fontMetrics();
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void CheckLabel(QStringList& misfits, const QLabel& label) {
  // Rich text is skipped because its layout is not what these font metrics measure; an auto-format
  // label whose text looks like markup is skipped as well.
  if (label.textFormat() == Qt::RichText || Qt::mightBeRichText(label.text())) return;
  // A plain-text label draws its ampersands literally, while any other format first drops the
  // mnemonic marks.
  const QString text = label.textFormat() == Qt::PlainText ? label.text() : Plain(label.text());
  QRect area = label.contentsRect();
  // The horizontal inset is the margin plus the indent, with a negative indent counted as zero;
  // vertically only the margin comes off, so a 100 x 20 contents rect with margin 2 and indent 5
  // leaves 86 x 16.
  const int margin = label.margin() + std::max(label.indent(), 0);
  area.adjust(margin, label.margin(), -margin, -label.margin());
  if (label.wordWrap()) {
    // Wrapped text is laid out within the area's width, and the bounding height it reaches is what
    // must fit.
    const QRect needed = label.fontMetrics().boundingRect(area, Qt::TextWordWrap, text);
    Check(misfits, label, text, needed.size(), area);
    return;
  }
  // Unwrapped, each line must fit the width on its own, while the height asked for is always that
  // of the whole block of lines.
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    QSize needed = LineSize(label, line);
    // The line height times the number of newlines, plus one more line: a 16-pixel font and
    // "a\nb\nc" need 16 * 2 + 16 = 48.
    needed.setHeight(needed.height() * text.count(QLatin1Char('\n')) + needed.height());
    Check(misfits, label, line, needed, area);
  }
}

void CheckButton(QStringList& misfits, const QAbstractButton& button) {
  QStyleOptionButton option;
  // initFrom copies state, palette, font metrics, direction and rect from the button; text and
  // icon are then set by hand, because the style needs them to place the contents.
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  // The style's contents rectangle depends on the kind of button: push buttons are the default,
  // while check boxes and radio buttons get the rectangle beside their indicator.
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(&button)) contents = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(&button)) contents = QStyle::SE_RadioButtonContents;
  QRect area = button.style()->subElementRect(contents, &option, &button);
  // An icon takes its own width plus 4 pixels of spacing from the text's room, so a 100-pixel area
  // with a 16-pixel icon leaves 80.
  if (!button.icon().isNull()) area.setWidth(area.width() - button.iconSize().width() - 4);
  const QString text = Plain(button.text());
  Check(misfits, button, text, LineSize(button, text), area);
}

void CheckLineEdit(QStringList& misfits, const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  // A framed edit passes the style's default frame width, so that the contents rectangle is inset
  // by the frame; a frameless edit passes zero.
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
  QRect area = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  const QMargins margins = edit.textMargins();
  // Text margins set on the edit come off first, then 2 pixels on each side, so a 120-pixel
  // contents rect with no text margins leaves 116.
  area = area.marginsRemoved(margins).adjusted(2, 0, -2, 0);  // the edit's own side margin
  Check(misfits, edit, edit.text(), LineSize(edit, edit.text()), area);
}

void CheckComboBox(QStringList& misfits, const QComboBox& combo) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  option.currentText = combo.currentText();
  option.frame = combo.hasFrame();
  // The edit-field subcontrol is the part where the current text is drawn, leaving out the
  // drop-down arrow, for editable and fixed combo boxes alike.
  const QRect area = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                   QStyle::SC_ComboBoxEditField, &combo);
  // Only the current item is measured, not the other entries in the list.
  Check(misfits, combo, combo.currentText(), LineSize(combo, combo.currentText()), area);
}

void CheckGroupBox(QStringList& misfits, const QGroupBox& box) {
  // Against the whole box rectangle, a 150-pixel title needs a box at least 166 pixels wide; its
  // height is compared only with the full box height.
  const QString text = Plain(box.title());
  // The title sits inside the frame, a little in from either side.
  Check(misfits, box, text, LineSize(box, text) + QSize(2 * 8, 0), box.rect());
}

void CheckValueBox(QStringList& misfits, const ValueBoxWidget& box) {
  // Surrounding spaces are trimmed before measuring, so padding in the value does not count, and
  // the box's own TextArea gives the rectangle to fit.
  const QString text = box.text().trimmed();
  Check(misfits, box, text, LineSize(box, text), box.TextArea());
}

// Every text under `root` (itself included) that does not fit where it is drawn.
QStringList TextsThatDoNotFit(QWidget& root) {
  QStringList misfits;
  // findChildren walks all descendants, not only direct children, but it leaves out the root,
  // which is put first by hand.
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  for (QWidget* w : widgets) {
    // A descendant that is hidden, or that sits under a hidden widget below the root, is skipped,
    // while the root itself is always checked.
    if (!w->isVisibleTo(&root) && w != &root) continue;
    // The checks are separate ifs, so a widget is measured by every check whose type it matches.
    if (auto* label = qobject_cast<QLabel*>(w)) CheckLabel(misfits, *label);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) CheckButton(misfits, *button);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      // A combo box's own edit is checked with the combo box.
      if (!qobject_cast<QComboBox*>(edit->parentWidget())) CheckLineEdit(misfits, *edit);
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) CheckComboBox(misfits, *combo);
    if (auto* box = qobject_cast<QGroupBox*>(w)) CheckGroupBox(misfits, *box);
    if (auto* box = qobject_cast<ValueBoxWidget*>(w)) CheckValueBox(misfits, *box);
  }
  return misfits;
}

// Every child of a form drawn in the form's own font: nothing is shrunk to fit.
QStringList TextsInAnotherFont(QWidget& form) {
  QStringList others;
  // Every descendant whose font differs from the form's is listed with its text property (empty
  // for widgets that have none) and its font description; unlike the fit check, hidden children
  // count here too.
  for (QWidget* w : form.findChildren<QWidget*>())
    if (w->font() != form.font())
      others << QString("%1 \"%2\" '%3': %4")
                    .arg(w->metaObject()->className(), w->objectName(),
                         w->property("text").toString(), w->font().toString());
  return others;
}

using DialogMaker = std::function<std::unique_ptr<QDialog>(FeedFixture&)>;

// Builds a navigation record with the given position, mode bytes and fix list, and sets the
// velocities to -32768, hdop to 255 and large week and time values, so the form has to show long
// numbers.
MessageRecord NavigationRecord(int32_t x, int32_t y, int32_t z, int mode1, int mode2,
                               std::initializer_list<int> used) {
  MessageRecord record;
  // Type 2 is what navigationView checks for before it passes a record to the view.
  record.type = 2;
  record.navigation.id = 2;
  record.navigation.x = x;
  record.navigation.y = y;
  record.navigation.z = z;
  record.navigation.vx = -32768;
  record.navigation.vy = -32768;
  record.navigation.vz = -32768;
  record.navigation.hdop = 255;
  record.navigation.week = 2399;
  record.navigation.tow = 60479999;
  record.navigation.Mode1 = static_cast<uint8_t>(mode1);
  record.navigation.Mode2 = static_cast<uint8_t>(mode2);
  SetFixList(record, used);
  return record;
}

}  // namespace

// Both types are registered with the meta-type system so that addColumn and QFETCH can carry them
// as test data.
Q_DECLARE_METATYPE(DialogMaker)
Q_DECLARE_METATYPE(MessageRecord)

class TextsFitTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogs_data() {
    QTest::addColumn<DialogMaker>("make");
    // Each row stores only a maker; the dialog is built inside dialogs() on a fixture made for
    // that row, so no dialog is shared between rows.
    auto add = [](const char* name, DialogMaker make) { QTest::newRow(name) << make; };
    add("About", [](FeedFixture&) { return std::make_unique<CAboutDialog>(); });
    add("Data Source", [](FeedFixture& f) {
      return std::make_unique<CDataSourceDialog>(f.profile, f.services, false, false);
    });
    add("Data Source, developer", [](FeedFixture& f) {
      return std::make_unique<CDataSourceDialog>(f.profile, f.services, true, true);
    });
    add("DGPS mode", [](FeedFixture&) { return std::make_unique<CDgpsModeDlg>(); });
    add("DGPS source", [](FeedFixture&) { return std::make_unique<CDgpsSourceDlg>(); });
    add("DOP mask", [](FeedFixture&) { return std::make_unique<CDopMaskDlg>(); });
    add("DozeCycle, generation 1",
        [](FeedFixture&) { return std::make_unique<CDozeCycleDlg>(1, false); });
    add("DozeCycle, generation 2",
        [](FeedFixture&) { return std::make_unique<CDozeCycleDlg>(2, true); });
    add("Elevation mask", [](FeedFixture&) { return std::make_unique<CElevationMaskDlg>(); });
    add("Log exists", [](FeedFixture&) { return std::make_unique<CLogExistsDialog>(); });
    add("Log settings", [](FeedFixture& f) {
      return std::make_unique<CLogSettingsDialog>(f.profile, f.services, true);
    });
    add("Message rate", [](FeedFixture&) { return std::make_unique<CMessageRateDlg>(); });
    add("Navigation mode",
        [](FeedFixture& f) { return std::make_unique<CNavModeDlg>(f.core->state); });
    add("NMEA, generation 1",
        [](FeedFixture&) { return std::make_unique<CNmeaSelectDlg>(1, false); });
    add("NMEA, generation 2",
        [](FeedFixture&) { return std::make_unique<CNmeaSelectDlg>(2, true); });
    add("Operating mode", [](FeedFixture&) { return std::make_unique<COperatingModeDlg>(); });
    add("Power mask", [](FeedFixture&) { return std::make_unique<CPowerMaskDlg>(); });
    add("Preferences",
        [](FeedFixture& f) { return std::make_unique<CPreferencesDialog>(f.profile, f.services); });
    add("Receiver initialization", [](FeedFixture& f) {
      return std::make_unique<CReceiverInitDlg>(f.profile, f.core->state, true);
    });
    // Three rows, "Serial port 0" to "Serial port 2", each of which captures its own variant by
    // value.
    for (int variant = 0; variant < 3; ++variant) {
      QTest::addRow("Serial port %d", variant) << DialogMaker([variant](FeedFixture& f) {
        return std::make_unique<CSerialPortDlg>(variant, f.profile, f.core->state, true);
      });
    }
    add("Static navigation", [](FeedFixture&) { return std::make_unique<CStaticNavDlg>(); });
    add("Target software",
        [](FeedFixture& f) { return std::make_unique<CTargetSoftwareDialog>(f.core->state); });
    add("UART configuration",
        [](FeedFixture& f) { return std::make_unique<CUartConfigDlg>(f.core->state); });
    add("Error severity",
        [](FeedFixture&) { return std::make_unique<ErrorSeverityDialog>(true, true, true); });
    add("Map preferences", [](FeedFixture& f) {
      return std::make_unique<CMapPreferencesDialog>(f.services, 0.5, 1, "ring30.smp");
    });
    add("Tracking configuration", [](FeedFixture& f) {
      return std::make_unique<CTrackingConfigDialog>(f.services, 0, 4.0, 20);
    });
  }
  void dialogs() {
    QFETCH(DialogMaker, make);
    // The fixture is declared before the dialog, so the dialog, which is given its profile,
    // services or core state, is destroyed first.
    FeedFixture fixture;
    std::unique_ptr<QDialog> dialog = make(fixture);
    // The dialog is shown and exposed before measuring, so that the layouts have given every child
    // its final geometry.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QStringList misfits = TextsThatDoNotFit(*dialog);
    // The message starts with a newline, so each misfit prints on its own line under the failure.
    QVERIFY2(misfits.isEmpty(), qPrintable("\n" + misfits.join('\n')));
  }

  // Built outside the table because it needs a serial port with a FlashTransfer on top of it; with
  // this declaration order the dialog is destroyed first, then the transfer, then the fixture and
  // the port.
  void uploadDialog() {
    PosixSerialPort port;
    FeedFixture fixture;
    FlashTransfer transfer(port, fixture.clock);
    CUploadDlg dialog(transfer, fixture.profile, fixture.services, [] { return false; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QStringList misfits = TextsThatDoNotFit(dialog);
    QVERIFY2(misfits.isEmpty(), qPrintable("\n" + misfits.join('\n')));
  }

  // The widest values each form shows in practice.
  void navigationView_data() {
    QTest::addColumn<MessageRecord>("record");
    QTest::addColumn<int>("generation");
    QTest::newRow("before any message") << MessageRecord() << 1;
    QTest::newRow("west of the date line, 12 satellites")
        << NavigationRecord(-6378137, -1, 0, 0x84, 0x06,
                            {32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21})
        << 1;
    QTest::newRow("south pole, altitude filter")
        << NavigationRecord(1, -1, -6356752, 0x36 | 0x80 | 0x08, 0x02, {1, 2, 3}) << 2;
    QTest::newRow("aircraft, dead reckoning")
        << NavigationRecord(-2430000, -4700000, 3540000, 0x87, 0x07, {14, 15}) << 1;
  }
  void navigationView() {
    QFETCH(MessageRecord, record);
    QFETCH(int, generation);
    FeedFixture fixture;
    // The generation is set before the view is constructed, so the view is built against it.
    fixture.core->state.RxSoftwareGeneration = generation;
    CNavigationView view(*fixture.core);
    view.OnInitialUpdate();
    // Only a type-2 record is passed on, so the "before any message" row measures the view as
    // OnInitialUpdate left it.
    if (record.type == 2) view.OnUpdate(kHintNewRecord, &record);
    // The texts must fit at the size the view gives by default for a new frame.
    view.resize(view.DefaultFrameSize());
    // Both lists are joined so that a single failure reports the overflowing texts and the
    // children drawn in another font together.
    QStringList misfits = TextsThatDoNotFit(view) + TextsInAnotherFont(view);
    QVERIFY2(misfits.isEmpty(), qPrintable("\n" + misfits.join('\n')));
  }

  void dgpsStatusView_data() {
    QTest::addColumn<MessageRecord>("record");
    QTest::newRow("before any message") << MessageRecord();
    MessageRecord status;
    status.type = 27;
    status.dgpsStatus.source = 2;
    status.dgpsStatus.status = 0;
    status.dgpsStatus.frequency = 325000;
    status.dgpsStatus.bitRate = 200;
    // -2147483647 - 1 is the lowest 32-bit value, written this way because 2147483648 alone does
    // not fit in an int before it is negated.
    status.dgpsStatus.magnitude = -2147483647 - 1;
    status.dgpsStatus.strength = -32768;
    status.dgpsStatus.snr = -32768;
    // Twelve satellites, 21 to 32, each with a correction of -32768, fill every slot with
    // two-digit numbers and long negative values.
    for (int k = 0; k < 12; ++k) {
      status.dgpsStatus.satellites[k] = static_cast<uint8_t>(21 + k);
      status.dgpsStatus.corrections[k] = -32768;
    }
    QTest::newRow("manual beacon, widest values") << status;
    // The next row keeps every widest value and changes only source and status, so that the labels
    // those two select are measured as well.
    status.dgpsStatus.source = 3;
    status.dgpsStatus.status = 7;
    QTest::newRow("internal beacon, automatic") << status;
  }
  void dgpsStatusView() {
    QFETCH(MessageRecord, record);
    FeedFixture fixture;
    CDgpsStatusView view(*fixture.core);
    view.OnInitialUpdate();
    if (record.type == 27) view.OnUpdate(kHintNewRecord, &record);
    view.resize(view.DefaultFrameSize());
    QStringList misfits = TextsThatDoNotFit(view) + TextsInAnotherFont(view);
    QVERIFY2(misfits.isEmpty(), qPrintable("\n" + misfits.join('\n')));
  }
};

QTEST_MAIN(TextsFitTest)
#include "texts_fit_test.moc"
