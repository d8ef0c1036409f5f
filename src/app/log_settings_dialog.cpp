/*
 * Lets the user name the log file and choose which message ids it records, then prepares that file
 * on OK before storing the choices. The constructor loads the "Logging" settings into settings_
 * and builds the name row, the message list and the buttons. Each list item keeps its message id
 * in Qt::UserRole. It also installs default chooseFile and askExisting callbacks, which tests can
 * replace. accept() checks the name, settles what happens to an existing file, creates or empties
 * it through CreateEmpty, and only then copies the selection into settings_ and saves it. Any
 * refusal leaves the dialog open.
 */
#include "app/log_settings_dialog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "app/dialog_validation.h"
#include "document/message_log.h"
#include "protocol/message_catalogue.h"

const char CLogSettingsDialog::kNameRequired[] = "A filename is required for output to a Log File.";
const char CLogSettingsDialog::kCannotCreate[] =
    "Log File can not be created as specified.  Check if path is correct.";
const char CLogSettingsDialog::kBrowseTitle[] = "Specify a Name for the Log File";
// Pairs of description and pattern separated by '|', with the list closed by an empty pair.
const char CLogSettingsDialog::kBrowseFilter[] =
    "GPS Files (*.gps)|*.gps|Log Files (*.log)|*.log|All Files (*.*)|*.*||";

CLogSettingsDialog::CLogSettingsDialog(Profile& profile, AppServices& services,
                                       bool developerOptions, QWidget* parent)
    : QDialog(parent), profile_(profile), services_(services) {
  setWindowTitle(QStringLiteral("Log File Settings"));
  settings_.LoadLogging(profile_, developerOptions);
  // Runs the real file dialog parented to this dialog; Browse treats an unset chooseFile as a
  // cancel.
  chooseFile = [this](const FileDialogRequest& request) { return RunFileDialog(request, this); };
  // Returns the choice made in a modal CLogExistsDialog; accept() treats an unset askExisting as
  // kReselect.
  askExisting = [this] {
    CLogExistsDialog dialog(this);
    dialog.exec();
    return dialog.answer();
  };

  auto* layout = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout;
  auto* nameLabel = new QLabel(QStringLiteral("&Filename:"), this);
  name_ = new QLineEdit(QString::fromStdString(settings_.LogFileName), this);
  nameLabel->setBuddy(name_);
  browse_ = new QPushButton(QStringLiteral("..."), this);
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(name_, 1);
  nameRow->addWidget(browse_);
  layout->addLayout(nameRow);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Messages Available for Logging:"), this), 0, 0);
  list_ = new QListWidget(this);
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  // Every id from 0 to 255 is tested, but only those LogListable accepts get a row, so row numbers
  // and ids differ.
  for (int id = 0; id < 256; ++id) {
    if (!LogListable(static_cast<MessageId>(id))) continue;
    // A missing name still gives a row, labelled with the padded id only.
    const char* name = LogMessageNames[id] ? LogMessageNames[id] : "";
    auto* item = new QListWidgetItem(
        QStringLiteral("%1  %2").arg(id, 3, 10, QLatin1Char('0')).arg(QLatin1String(name)), list_);
    item->setData(Qt::UserRole, id);
    // The initial selection mirrors the loaded LoggedMessages flags.
    item->setSelected(settings_.LoggedMessages[id] != 0);
  }
  grid->addWidget(list_, 1, 0, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("[recommended]"), this), 1, 1, Qt::AlignBottom);
  selectAll_ = new QPushButton(QStringLiteral("Select &All"), this);
  selectNone_ = new QPushButton(QStringLiteral("Select &None"), this);
  grid->addWidget(selectAll_, 2, 1);
  grid->addWidget(selectNone_, 3, 1, Qt::AlignTop);
  layout->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(browse_, &QPushButton::clicked, this, &CLogSettingsDialog::Browse);
  connect(selectAll_, &QPushButton::clicked, this, [this] { SelectEvery(true); });
  connect(selectNone_, &QPushButton::clicked, this, [this] { SelectEvery(false); });
  connect(ok, &QPushButton::clicked, this, &CLogSettingsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &CLogSettingsDialog::reject);
}

bool CLogSettingsDialog::Run(MessageLog& log, Profile& profile, AppServices& services,
                             bool developerOptions, QWidget* parent,
                             const std::function<int(QDialog&)>& exec) {
  // The log is closed before the dialog runs and stays closed whatever the result; Run does not
  // reopen it.
  log.Close();
  CLogSettingsDialog dialog(profile, services, developerOptions, parent);
  // Any result other than QDialog::Accepted, including Cancel or closing the window, gives false.
  const int result = exec ? exec(dialog) : dialog.exec();
  return result == QDialog::Accepted;
}

void CLogSettingsDialog::Browse() {
  FileDialogRequest request;
  request.title = QString::fromLatin1(kBrowseTitle);
  request.filter = QString::fromLatin1(kBrowseFilter);
  request.startName = name_->text();
  request.forSaving = true;
  // Whether an existing file is overwritten is asked on OK, with appending offered.
  request.promptOverwrite = false;
  // An empty result, from a cancel or from no chooser, leaves the typed name as it was.
  const QString chosen = chooseFile ? chooseFile(request) : QString();
  if (!chosen.isEmpty()) name_->setText(chosen);
}

void CLogSettingsDialog::SelectEvery(bool selected) {
  for (int row = 0; row < list_->count(); ++row) list_->item(row)->setSelected(selected);
}

QString CLogSettingsDialog::CreateEmpty(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  // O_CREAT without O_TRUNC keeps an existing file's contents until the lock has been won. The
  // 0666 mode is reduced by the umask.
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  // A path that cannot be opened, for example one whose directory is missing, is reported with the
  // system's error text.
  if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
  // A log held by another writer (or by this program) is refused before anything in it
  // is lost.
  QString reason;
  // LOCK_NB makes the attempt fail at once instead of waiting for the other holder.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    reason = errno == EWOULDBLOCK ? QStringLiteral("it is in use by another writer")
                                  : QString::fromLocal8Bit(std::strerror(errno));
  } else {
    struct stat info {};
    // Only a regular file is truncated. If fstat fails or reports another kind of file, the path
    // is kept untouched and no reason is returned.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
      reason = QString::fromLocal8Bit(std::strerror(errno));
    }
  }
  ::close(fd);
  // Closing the descriptor releases the lock, so the lock covers only the check and the
  // truncation. An empty string means the file is ready.
  return reason;
}

void CLogSettingsDialog::RefuseFile(const QString& path, const QString& reason) {
  // The text shown is kCannotCreate, a blank line, then "path: reason".
  DialogValidation::Refuse(
      name_, QString::fromLatin1(kCannotCreate) + QStringLiteral("\n\n") + path + ": " + reason);
}

void CLogSettingsDialog::accept() {
  const QString name = name_->text();
  if (name.isEmpty()) {
    DialogValidation::Refuse(name_, kNameRequired);
    return;
  }
  // An existing path asks what to do with it, while a new path is created at once.
  if (QFileInfo::exists(name)) {
    switch (askExisting ? askExisting() : CLogExistsDialog::kReselect) {
      case CLogExistsDialog::kOverwrite: {
        const QString reason = CreateEmpty(name);
        if (!reason.isEmpty()) return RefuseFile(name, reason);
        break;
      }
      // Append leaves the file exactly as it is; it is neither opened nor locked here.
      case CLogExistsDialog::kAppend:
        break;
      case CLogExistsDialog::kReselect:
        // Reselect keeps the dialog open with the cursor back in the name field.
        name_->setFocus(Qt::OtherFocusReason);
        return;
    }
  } else {
    const QString reason = CreateEmpty(name);
    if (!reason.isEmpty()) return RefuseFile(name, reason);
  }

  // The settings change only after the file is ready, so a refusal leaves settings() as it was
  // loaded.
  settings_.LogFileName = name.toStdString();
  for (int row = 0; row < list_->count(); ++row) {
    const QListWidgetItem* item = list_->item(row);
    // Each listed id is written as 1 or 0; ids without a row keep their loaded flag.
    settings_.LoggedMessages[item->data(Qt::UserRole).toInt()] = item->isSelected() ? 1 : 0;
  }
  settings_.SaveLogging(profile_, &services_);
  QDialog::accept();
}
