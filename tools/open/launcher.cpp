// The launcher's steps: the remembered folder, the dialog, the check and the
// start of the monitor.
#include "open/launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <ctime>

#include "check/checks.h"
#include "check/folder.h"
#include "market/file_names.h"

namespace halyard::open {

namespace {
constexpr const char* kFolderKey = "feed_folder";
constexpr const char* kCaption = "Halyard feed folder";

QSettings Settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "halyard", "halyard-open");
}
}  // namespace

QStringList MissingHistoryFiles(const QString& folder) {
    QStringList missing;
    // The check reads the working folder; the launcher's own is kept.
    const QString previous = QDir::currentPath();
    // Restores the working folder on both returns and when the check throws. It holds a reference,
    // so previous must be declared before it and thus outlive it.
    struct Back {
        const QString& folder;
        ~Back() { QDir::setCurrent(folder); }
    } back{previous};
    // A folder that cannot be entered counts as lacking all the files, so RunLauncher treats it
    // like a wrong choice instead of failing.
    if (!QDir::setCurrent(folder)) {
        for (const PairSlot& pair : PairTable) {
            missing << QString::fromStdString(HistoryFileName(pair.index));
        }
        return missing;
    }
    const std::int64_t now = std::time(nullptr);
    const check::Report report = check::CheckFolder(check::LoadFolder(now), {now, false});
    for (const PairSlot& pair : PairTable) {
        // Only whether the file could be opened counts here; whatever else the report holds does
        // not keep the monitor from starting.
        if (!report.rows[pair.index].history_opened) {
            missing << QString::fromStdString(HistoryFileName(pair.index));
        }
    }
    return missing;
}

QString SavedFeedFolder() {
    // With no key stored the value is invalid and its text empty, which RunLauncher takes as
    // nothing remembered.
    return Settings().value(kFolderKey).toString();
}

void SaveFeedFolder(const QString& folder) {
    QSettings settings = Settings();
    settings.setValue(kFolderKey, folder);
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
    // Escape or closing the box counts as Cancel, so that returns false too.
    return box.clickedButton() == another;
}

int RunLauncher(bool choose_again, const QString& monitor) {
    // With choose_again the folder stays empty, so the first pass opens the dialog at the home
    // folder. A remembered folder that is gone is still passed on as the dialog's start.
    QString folder = choose_again ? QString() : SavedFeedFolder();
    QString start = folder.isEmpty() ? QDir::homePath() : folder;
    for (;;) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            folder = AskForFeedFolder(start);
            if (folder.isEmpty()) return 0;  // cancelled: nothing is started or remembered
        }
        const QStringList missing = MissingHistoryFiles(folder);
        if (missing.isEmpty()) break;
        if (!AskForAnotherFolder(folder, missing)) return 0;
        // The rejected folder becomes the next dialog's start, and clearing it forces that dialog;
        // left set, the same folder would be checked again.
        start = folder;
        folder.clear();
    }
    // Reached only with a complete folder, so a cancelled run keeps the earlier setting. Saving
    // comes before the start, so a failed start still leaves the folder remembered.
    SaveFeedFolder(folder);
    if (!QProcess::startDetached(monitor, {}, folder)) {
        QMessageBox::critical(nullptr, kCaption, QString("%1 could not be started.").arg(monitor));
        return 1;
    }
    return 0;
}

QString MonitorBesideLauncher() {
    return QCoreApplication::applicationDirPath() + "/halyard-monitor";
}

}  // namespace halyard::open
