// The launcher's steps: the remembered folder, the dialog, the check and the
// start of the monitor.
#include "open/launcher.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "check/checks.h"
#include "check/folder.h"
#include "market/file_names.h"

namespace halyard::open {

namespace {
// SavedFeedFolder and SaveFeedFolder both use this key; after a change to it, folders saved under
// the old key are no longer found.
constexpr const char* kFolderKey = "feed_folder";
constexpr const char* kCaption = "Halyard feed folder";

QSettings Settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "halyard", "halyard-open");
}

// The findings a box lists at most; the check lists them all.
constexpr qsizetype kFindingsShown = 12;

// Enters `folder`: "" when it could, else the system's words for why not
// ("not a folder" for a file).
QString Enter(const QString& folder) {
    // chdir takes bytes, so the name is first put into the encoding the system uses for file
    // names.
    const QByteArray path = QFile::encodeName(folder);
    if (::chdir(path.constData()) == 0) return {};
    if (errno == ENOTDIR) return "not a folder";
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Why `folder` cannot be entered, "" when it can; the working folder stays.
QString WhyNotEntered(const QString& folder) {
    // The working folder belongs to the whole process, so trying a folder means really moving
    // there and coming back. A failed chdir moves nothing, which is why only a success is undone.
    const QString previous = QDir::currentPath();
    QString why = Enter(folder);
    if (why.isEmpty()) QDir::setCurrent(previous);
    return why;
}

}  // namespace

FolderCheck CheckFeedFolder(const QString& folder) {
    FolderCheck result;
    // The check reads the working folder; the launcher's own is kept.
    const QString previous = QDir::currentPath();
    // Goes back on each way out of the function, the early return and an exception included. It
    // holds a reference, so `previous` must be declared before it and outlive it.
    struct Back {
        const QString& folder;
        ~Back() { QDir::setCurrent(folder); }
    } back{previous};
    result.unreadable = Enter(folder);
    if (!result.unreadable.isEmpty()) return result;
    // One moment serves both the loading and the check, so the two cannot disagree about the time.
    const std::int64_t now = std::time(nullptr);
    const check::Folder files = check::LoadFolder(now);
    const check::Report report = check::CheckFolder(files, {now, false});
    for (const PairSlot& pair : PairTable) {
        if (files.histories[pair.index].in_place == check::Placeholder::Missing) {
            result.missing << QString::fromStdString(HistoryFileName(pair.index));
        }
    }
    // Findings below an error, and errors that are not about a history file, are dropped here, so
    // they never hold up the start.
    for (const check::Finding& finding : report.findings) {
        if (finding.severity == check::Severity::Error && finding.history) {
            result.findings << QString::fromStdString(finding.text);
        }
    }
    return result;
}

QStringList MissingHistoryFiles(const QString& folder) {
    return CheckFeedFolder(folder).missing;
}

QString RememberedFolderProblem(const QString& folder) {
    const QString shown = QDir::toNativeSeparators(folder);
    const QFileInfo info(folder);
    // Existence is asked first because isDir() is also false for a path that is gone, which would
    // then get the wrong message.
    if (!info.exists()) return QString("The remembered feed folder %1 is gone.").arg(shown);
    if (!info.isDir()) return QString("The remembered feed folder %1 is not a folder.").arg(shown);
    const QString why = WhyNotEntered(folder);
    if (!why.isEmpty()) {
        return QString("The remembered feed folder %1 cannot be read (%2).").arg(shown, why);
    }
    return {};
}

QString SavedFeedFolder() {
    // With nothing saved the value is invalid and turns into "", which RunLauncher takes as no
    // folder remembered.
    return Settings().value(kFolderKey).toString();
}

void SaveFeedFolder(const QString& folder) {
    QSettings settings = Settings();
    settings.setValue(kFolderKey, folder);
    // Writes the setting out now instead of leaving it to the destructor.
    settings.sync();
}

QString AskForFeedFolder(const QString& start) {
    QFileDialog dialog(nullptr, "Choose the feed folder", start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

bool AskForAnotherFolder(const QString& folder, const QStringList& missing) {
    QMessageBox box(QMessageBox::Warning, kCaption,
                    QString("%1 lacks %2 of the 14 history files the monitor needs, so it "
                            "would stop at start-up:\n\n%3\n\nIs this the feed folder?")
                        .arg(QDir::toNativeSeparators(folder))
                        .arg(missing.size())
                        .arg(missing.join('\n')));
    QPushButton* another = box.addButton("Choose Another Folder…", QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(another);
    box.exec();
    // Cancel and closing the box both count as false, which ends the run in RunLauncher.
    return box.clickedButton() == another;
}

FindingsAnswer AskAboutFindings(const QString& folder, const QStringList& findings) {
    QStringList shown = findings.mid(0, kFindingsShown);
    // With 15 findings the box lists the first 12 and then "(and 3 more: ...)"; with exactly 12 no
    // such line is added.
    if (findings.size() > kFindingsShown) {
        shown << QString("(and %1 more: halyard-check lists them all)")
                     .arg(findings.size() - kFindingsShown);
    }
    QMessageBox box(QMessageBox::Warning, kCaption,
                    QString("In %1 the monitor would read the history files wrong:\n\n%2\n\n"
                            "Is this the feed folder?")
                        .arg(QDir::toNativeSeparators(folder), shown.join('\n')));
    QPushButton* another = box.addButton("Choose Another Folder…", QMessageBox::AcceptRole);
    QPushButton* anyway = box.addButton("Open Anyway", QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(another);
    box.exec();
    if (box.clickedButton() == another) return FindingsAnswer::ChooseAnother;
    if (box.clickedButton() == anyway) return FindingsAnswer::OpenAnyway;
    // Reached by the Cancel button and by closing the box, so only an explicit click opens the
    // folder despite its findings.
    return FindingsAnswer::Cancel;
}

namespace {

// Says in a box why a folder cannot serve.
void Tell(const QString& text) {
    QMessageBox box(QMessageBox::Warning, kCaption, text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

int RunLauncher(bool choose_again, const QString& monitor) {
    QString folder = choose_again ? QString() : SavedFeedFolder();
    // The dialog opens in the home folder unless a remembered folder passes the test below.
    QString start = QDir::homePath();
    if (!folder.isEmpty()) {
        const QString problem = RememberedFolderProblem(folder);
        if (!problem.isEmpty()) {
            Tell(problem + " Choose the feed folder.");
            // An empty `folder` is what makes the loop below ask for one.
            folder.clear();
        } else {
            start = folder;
        }
    }
    for (;;) {
        if (folder.isEmpty()) {
            folder = AskForFeedFolder(start);
            if (folder.isEmpty()) return 0;  // cancelled: nothing is started or remembered
        }
        // A remembered folder is checked again at every start, since its files may have changed
        // since it was saved.
        const FolderCheck check = CheckFeedFolder(folder);
        if (!check.unreadable.isEmpty()) {
            Tell(QString("%1 cannot be read (%2).")
                     .arg(QDir::toNativeSeparators(folder), check.unreadable));
        } else if (!check.missing.isEmpty()) {
            // Missing files are handled before findings and offer no way to open anyway, because
            // the monitor would stop at start-up without them.
            if (!AskForAnotherFolder(folder, check.missing)) return 0;
        } else if (!check.findings.isEmpty()) {
            const FindingsAnswer answer = AskAboutFindings(folder, check.findings);
            if (answer == FindingsAnswer::Cancel) return 0;
            if (answer == FindingsAnswer::OpenAnyway) break;
        } else {
            break;
        }
        // The folder was turned down: the next dialog opens there, and clearing `folder` makes the
        // next pass ask again.
        start = folder;
        folder.clear();
    }
    // Reached only through a break, with a folder that passed or that the user chose to open
    // anyway. It is saved before the start, so it stays remembered even when the monitor cannot be
    // started.
    SaveFeedFolder(folder);
    // The third argument is the monitor's working folder, the only way it learns which feed to
    // read. Being detached, it runs on after the launcher exits.
    if (!QProcess::startDetached(monitor, {}, folder)) {
        QMessageBox::critical(nullptr, kCaption, QString("%1 could not be started.").arg(monitor));
        return 1;
    }
    return 0;
}

QString MonitorBesideLauncher() {
    // applicationDirPath() needs the application object, so call this only after that has been
    // made.
    return QCoreApplication::applicationDirPath() + "/halyard-monitor";
}

}  // namespace halyard::open
