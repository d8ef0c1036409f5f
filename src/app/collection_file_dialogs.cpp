/*
 * Runs the program's file dialogs through one replaceable runner, which is a QFileDialog by
 * default, and converts the program's pipe-separated filter strings into Qt name filters. The
 * almanac and ephemeris choosers each build a request whose title, start name and load-or-save
 * flags all follow from a single forLoading flag. They then hand that request to the runner and
 * return its answer, which is empty on cancel.
 */
#include "app/collection_file_dialogs.h"

#include <QFileDialog>
#include <QStringList>

const char kAlmanacFilter[] = "Almanac Files (*.alm)|*.alm|All Files (*.*)|*.*||";
const char kEphemerisFilter[] = "Ephemeris Files (*.eph)|*.eph|All Files (*.*)|*.*||";

// A function-local static, set up on first use. Callers may assign to the returned reference, and
// the new runner then serves every later dialog in the process.
FileDialogRunner& FileDialogHook() {
  static FileDialogRunner hook = QtFileDialog;
  return hook;
}

QString RunFileDialog(const FileDialogRequest& request, QWidget* parent) {
  FileDialogRunner& hook = FileDialogHook();
  // An emptied hook answers as if the dialog had been cancelled.
  return hook ? hook(request, parent) : QString();
}

// Parts are read in name-pattern pairs and stop at the first empty name, so the trailing "||" ends
// the loop and an unpaired last part is dropped. For example, "Data (*.dat)|*.dat|Raw|*.r;*.x||"
// gives "Data (*.dat);;Raw (*.r *.x)".
QString QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList names;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString name = parts[i];
    name.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    if (!name.contains(QLatin1Char('('))) {
      QString patterns = parts[i + 1];
      patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
      if (patterns == QStringLiteral("*.*")) patterns = QStringLiteral("*");
      name += QStringLiteral(" (%1)").arg(patterns);
    }
    names << name;
  }
  return names.join(QStringLiteral(";;"));
}

QString QtFileDialog(const FileDialogRequest& request, QWidget* parent) {
  QFileDialog dialog(parent, request.title, QString(), QtNameFilters(request.filter));
  dialog.setAcceptMode(request.forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving, and loading that does not require an existing file, both accept a name that does not
  // exist yet.
  dialog.setFileMode(request.forSaving || !request.fileMustExist ? QFileDialog::AnyFile
                                                                 : QFileDialog::ExistingFile);
  if (request.forSaving && !request.promptOverwrite) {
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  }
  if (!request.startName.isEmpty()) dialog.selectFile(request.startName);
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

namespace {

QString ChooseCollectionFile(bool forLoading, const char* what, const char* filter,
                             const char* defaultName, QWidget* parent) {
  FileDialogRequest request;
  request.title =
      QStringLiteral("  Specify %1 Data Filename To %2")
          .arg(QLatin1String(what), forLoading ? QStringLiteral("Load") : QStringLiteral("Save"));
  request.filter = QLatin1String(filter);
  request.startName = QLatin1String(defaultName);
  request.forSaving = !forLoading;
  request.promptOverwrite = !forLoading;
  request.fileMustExist = forLoading;
  return RunFileDialog(request, parent);
}

}  // namespace

QString ChooseAlmanacFile(bool forLoading, QWidget* parent) {
  return ChooseCollectionFile(forLoading, "Almanac", kAlmanacFilter, "almanac.alm", parent);
}

QString ChooseEphemerisFile(bool forLoading, QWidget* parent) {
  return ChooseCollectionFile(forLoading, "Ephemeris", kEphemerisFilter, "ephemris.eph", parent);
}
