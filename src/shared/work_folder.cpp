// Following the working directory by its path.
#include "shared/work_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace halyard {

namespace {
// Process-wide, set at start-up. The working directory's device and inode
// change only when the monitor changes directory itself, so they are kept
// here rather than asked of "." on every tick: a tick costs one stat.
std::string remembered;
struct stat here {};
bool known = false;

void TakeHere() {
    known = ::stat(".", &here) == 0;
}
}  // namespace

void RememberWorkFolder() {
    remembered.clear();
    std::vector<char> path(4096);
    for (;;) {
        if (::getcwd(path.data(), path.size()) != nullptr) {
            remembered = path.data();
            TakeHere();
            return;
        }
        if (errno != ERANGE || path.size() > (1u << 20)) return;
        path.resize(path.size() * 2);
    }
}

void FollowWorkFolder() {
    if (remembered.empty()) return;
    struct stat there {};
    if (::stat(remembered.c_str(), &there) != 0 || !S_ISDIR(there.st_mode)) return;
    // A removed working directory keeps its old device and inode, so a
    // fresh folder at the path always differs.
    if (known && here.st_dev == there.st_dev && here.st_ino == there.st_ino) return;
    // A failed change leaves the monitor where it was; the next tick tries
    // again.
    if (::chdir(remembered.c_str()) != 0) return;
    TakeHere();
}

}  // namespace halyard
