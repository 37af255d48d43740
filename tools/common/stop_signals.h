// SIGINT and SIGTERM taken by one thread of their own, for the runs that
// make files on the way to their result (the study's results folder, the
// import's files): a stop removes what the run was making, says so in one
// line and then ends the program by that same signal, so that a shell loop
// around it stops too.
#pragma once

#include <mutex>
#include <string>

namespace halyard::common {

// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread
// it starts later, and starts the thread that takes them. Called early in
// main, before any other thread starts. `program` begins the line said.
// A process forked later gets the signals back with their default action.
void TakeStopSignals(const std::string& program);

// The files and folders a stop removes, until they are kept again; kept in
// the order given and removed last first. The line said names what was
// removed, but for a lock file (`said` false), which goes unsaid.
void RemoveOnStop(const std::string& path, bool said = true);
void KeepOnStop(const std::string& path);

// While held, a stop waits: the steps that put a finished set of files in
// place run under it, so that a stop comes before them or after them.
std::unique_lock<std::recursive_mutex> HoldStop();

}  // namespace halyard::common
