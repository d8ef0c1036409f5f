// File dialogs of the program: the request they are run with, one replaceable runner
// (tests answer it instead of a person), and the almanac and ephemeris choosers.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// What a file dialog is asked for. `filter` keeps the program's "Name (*.x)|*.x|...||"
// form; the runner turns it into what the toolkit wants.
struct FileDialogRequest {
  QString title;
  QString filter;
  QString startName;  // file name or path the dialog starts from
  bool forSaving = false;
  bool promptOverwrite = false;  // saving only
  bool fileMustExist = false;    // loading only
};

// Returns the chosen path, empty when the dialog ended without a choice.
using FileDialogRunner = std::function<QString(const FileDialogRequest&, QWidget* parent)>;

// The runner every file dialog of the program goes through. Holds the Qt dialog until a
// test replaces it.
FileDialogRunner& FileDialogHook();
QString RunFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);

// The Qt dialog behind the default hook.
QString QtFileDialog(const FileDialogRequest& request, QWidget* parent);
// "GPS Files (*.gps)|*.gps|All Files (*.*)|*.*||" -> "GPS Files (*.gps);;All Files (*)".
// "*.*" means every file here, where names need no dot.
QString QtNameFilters(const QString& filter);

extern const char kAlmanacFilter[];    // "Almanac Files (*.alm)|*.alm|All Files (*.*)|*.*||"
extern const char kEphemerisFilter[];  // "Ephemeris Files (*.eph)|*.eph|All Files (*.*)|*.*||"

// The file an almanac or ephemeris is loaded from or saved to; empty when cancelled.
QString ChooseAlmanacFile(bool forLoading, QWidget* parent = nullptr);
QString ChooseEphemerisFile(bool forLoading, QWidget* parent = nullptr);
