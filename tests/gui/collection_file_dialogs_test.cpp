/*
 * Swaps the file dialog for a recording stub and checks what the almanac and ephemeris choosers
 * ask for, and how pipe-separated filters become Qt name filters. Qt Test calls init before each
 * test function, so every test starts with an empty request list and the answer "/tmp/chosen". It
 * calls cleanup after each one, which puts QtFileDialog back.
 */
#include "app/collection_file_dialogs.h"

#include <QtTest>

class CollectionFileDialogsTest : public QObject {
  Q_OBJECT

 private:
  // Each request the stub receives during one test, in order.
  QList<FileDialogRequest> requests_;
  // What the stub returns. Clearing it stands for a cancelled dialog.
  QString answer_;

 private slots:
  void init() {
    requests_.clear();
    answer_ = "/tmp/chosen";
    // FileDialogHook returns something assignable, so this replaces the dialog that
    // ChooseAlmanacFile and ChooseEphemerisFile open until cleanup.
    FileDialogHook() = [this](const FileDialogRequest& request, QWidget*) {
      requests_ << request;
      return answer_;
    };
  }
  // Without this, later code would still call a lambda that captures this test object.
  void cleanup() { FileDialogHook() = QtFileDialog; }

  void asksWithTheRightTitleFilterAndName_data() {
    QTest::addColumn<bool>("almanac");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    const QString alm = "Almanac Files (*.alm)|*.alm|All Files (*.*)|*.*||";
    const QString eph = "Ephemeris Files (*.eph)|*.eph|All Files (*.*)|*.*||";
    QTest::newRow("almanac load") << true << true << "  Specify Almanac Data Filename To Load"
                                  << alm << "almanac.alm";
    QTest::newRow("almanac save") << true << false << "  Specify Almanac Data Filename To Save"
                                  << alm << "almanac.alm";
    QTest::newRow("ephemeris load")
        << false << true << "  Specify Ephemeris Data Filename To Load" << eph << "ephemris.eph";
    QTest::newRow("ephemeris save")
        << false << false << "  Specify Ephemeris Data Filename To Save" << eph << "ephemris.eph";
  }
  void asksWithTheRightTitleFilterAndName() {
    QFETCH(bool, almanac);
    QFETCH(bool, loading);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, name);
    const QString chosen = almanac ? ChooseAlmanacFile(loading) : ChooseEphemerisFile(loading);
    QCOMPARE(chosen, QString("/tmp/chosen"));
    QCOMPARE(requests_.size(), 1);
    const FileDialogRequest& r = requests_[0];
    QCOMPARE(r.title, title);
    QCOMPARE(r.filter, filter);
    QCOMPARE(r.startName, name);
    // All three flags follow the loading flag: loading requires an existing file, while saving
    // saves and confirms overwriting.
    QCOMPARE(r.forSaving, !loading);
    QCOMPARE(r.promptOverwrite, !loading);
    QCOMPARE(r.fileMustExist, loading);
  }

  void cancelledDialogGivesNothing() {
    answer_.clear();
    QVERIFY(ChooseAlmanacFile(true).isEmpty());
    QVERIFY(ChooseEphemerisFile(false).isEmpty());
  }

  void filtersBecomeQtNameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // "*.*" turns into "*", and the closing "||" adds no empty filter.
    QTest::newRow("almanac") << "Almanac Files (*.alm)|*.alm|All Files (*.*)|*.*||"
                             << "Almanac Files (*.alm);;All Files (*)";
    QTest::newRow("three")
        << "Hitachi Files (*.s)|*.s|Motorola Files (*.s3)|*.s3|All Files (*.*)|*.*||"
        << "Hitachi Files (*.s);;Motorola Files (*.s3);;All Files (*)";
    // Patterns without a description in brackets are appended to the name, with their semicolons
    // turned into spaces.
    QTest::newRow("name without patterns") << "Captures|*.bin;*.hex||"
                                           << "Captures (*.bin *.hex)";
    QTest::newRow("empty") << ""
                           << "";
  }
  void filtersBecomeQtNameFilters() {
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(QtNameFilters(filter), expected);
  }
};

QTEST_MAIN(CollectionFileDialogsTest)
#include "collection_file_dialogs_test.moc"
