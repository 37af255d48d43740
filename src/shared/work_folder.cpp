// Following the working directory by its path.
#include "shared/work_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace halyard {

namespace {
std::string remembered;  // process-wide, set at start-up
}  // namespace

void RememberWorkFolder() {
    remembered.clear();
    std::vector<char> path(4096);
    for (;;) {
        if (::getcwd(path.data(), path.size()) != nullptr) {
            remembered = path.data();
            return;
        }
        if (errno != ERANGE || path.size() > (1u << 20)) return;
        path.resize(path.size() * 2);
    }
}

void FollowWorkFolder() {
    if (remembered.empty()) return;
    struct stat here {
    }, there{};
    if (::stat(remembered.c_str(), &there) != 0 || !S_ISDIR(there.st_mode)) return;
    // A removed working directory still answers for ".", with its old
    // device and inode, so a fresh folder at the path always differs.
    if (::stat(".", &here) == 0 && here.st_dev == there.st_dev && here.st_ino == there.st_ino) {
        return;
    }
    // A failed change leaves the monitor where it was; the next tick tries
    // again.
    if (::chdir(remembered.c_str()) != 0) return;
}

}  // namespace halyard
