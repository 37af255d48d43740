// The folder the monitor works in, followed by its path: a feed folder
// removed and made anew, or moved away and made anew under the same path,
// is entered again, so the quote files and Save Log reach the live folder
// instead of the one the monitor still stands in.
#pragma once

namespace halyard {

// Remembers the working directory's path (getcwd); nothing is followed
// when it cannot be had.
void RememberWorkFolder();

// When the folder now at the remembered path is not the working directory
// (device and inode differ), changes to it. Nothing happens while no folder
// is there: the monitor stays where it is.
void FollowWorkFolder();

}  // namespace halyard
