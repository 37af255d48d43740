// halyard-open: starts the monitor from the desktop menu in the feed folder.
// The monitor works on the folder it is started in and reads no setting;
// the launcher asks for that folder once, remembers it, checks it with the
// check tool's reading and starts the monitor there.
#pragma once

#include <QString>
#include <QStringList>

namespace halyard::open {

// The history files the monitor needs that the check finds missing in
// `folder`, in PairTable order; empty when all 14 are there. The check
// reads by names relative to the working folder, as the monitor does, so
// the folder is entered for the check and left again.
QStringList MissingHistoryFiles(const QString& folder);

// The feed folder remembered in the user's configuration folder
// ($XDG_CONFIG_HOME/halyard/halyard-open.conf), "" when none is.
QString SavedFeedFolder();
void SaveFeedFolder(const QString& folder);

// The folder dialog: the chosen folder, "" when it was cancelled.
QString AskForFeedFolder(const QString& start);

// The box that lists what `folder` lacks: true when the user chooses to
// pick another folder.
bool AskForAnotherFolder(const QString& folder, const QStringList& missing);

// The whole run: takes the remembered folder (unless `choose_again` or it
// is gone) or asks for one, checks it until it has the 14 history files or
// the user gives up, remembers it, and starts `monitor` in it without
// waiting for it. 0 when the monitor was started or the user cancelled, 1
// when it could not be started.
int RunLauncher(bool choose_again, const QString& monitor);

// halyard-monitor in the folder of the running program: they are installed
// side by side.
QString MonitorBesideLauncher();

}  // namespace halyard::open
