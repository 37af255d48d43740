// halyard-open: starts the monitor from the desktop menu in the feed folder.
// The monitor works on the folder it is started in and reads no setting;
// the launcher asks for that folder once, remembers it, checks it with the
// check tool's reading and starts the monitor there.
#pragma once

#include <QString>
#include <QStringList>

namespace halyard::open {

// What the check finds in a folder that stops or misleads the monitor.
struct FolderCheck {
    QString unreadable;    // why the folder cannot be entered; "" when it can
    QStringList missing;   // the history files that are not there, in PairTable order
    QStringList findings;  // the check's errors about the history files, most serious first
};

// The check of `folder`. The check reads by names relative to the working
// folder, as the monitor does, so the folder is entered for the check and
// left again. The age of the quote files and their contents do not count:
// a feeder may start after the monitor.
FolderCheck CheckFeedFolder(const QString& folder);

// The history files the monitor needs that are not in `folder`, in
// PairTable order; empty when all 14 are there.
QStringList MissingHistoryFiles(const QString& folder);

// Why a remembered folder cannot serve, in words ("" when it can): gone,
// not a folder, or not to be read.
QString RememberedFolderProblem(const QString& folder);

// The feed folder remembered in the user's configuration folder
// ($XDG_CONFIG_HOME/halyard/halyard-open.conf), "" when none is.
QString SavedFeedFolder();
void SaveFeedFolder(const QString& folder);

// The folder dialog: the chosen folder, "" when it was cancelled.
QString AskForFeedFolder(const QString& start);

// The box that lists what `folder` lacks: true when the user chooses to
// pick another folder.
bool AskForAnotherFolder(const QString& folder, const QStringList& missing);

// What the user makes of the box of the check's findings.
enum class FindingsAnswer { ChooseAnother, OpenAnyway, Cancel };
FindingsAnswer AskAboutFindings(const QString& folder, const QStringList& findings);

// The whole run: takes the remembered folder (unless `choose_again`; one
// that is gone or cannot be read is said so first) or asks for one, checks
// it until it has the 14 history files and the check finds no error in
// them, or the user opens it anyway or gives up, remembers it, and starts
// `monitor` in it without waiting for it. 0 when the monitor was started or
// the user cancelled, 1 when it could not be started.
int RunLauncher(bool choose_again, const QString& monitor);

// halyard-monitor in the folder of the running program: they are installed
// side by side.
QString MonitorBesideLauncher();

}  // namespace halyard::open
