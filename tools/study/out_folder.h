// The results folder: every file goes into a temporary folder beside
// OUT_DIR, which takes OUT_DIR's place only when all were written, so a
// mistake found half-way, or a stop, leaves nothing behind. One run at a
// time writes an OUT_DIR: each holds a lock beside it for its whole run.
#pragma once

#include <string>
#include <string_view>

namespace halyard::study {

// How the finished folder took OUT_DIR's place.
enum class Swap {
    Exchanged,   // one exchange of the two folders: OUT_DIR was never missing
    Renamed,     // no OUT_DIR before: one rename
    TwoRenames,  // the file system refuses an exchange: the old moved aside first
};

// A lock file held open with an flock for the life of the object, and
// removed (before it is let go) at its end.
class HeldLock {
  public:
    HeldLock() = default;
    // Takes the lock on `path`, made when missing; false when another
    // process holds it (errno EWOULDBLOCK) or it cannot be made.
    bool Take(const std::string& path);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // Removes the file; the lock itself is held on till the end.
    void Unlink();

  private:
    std::string path_;
    int fd_ = -1;
};

class OutFolder {
  public:
    // Takes the lock beside OUT_DIR (a common::Failure names it when a
    // live run holds it), removes what dead runs into OUT_DIR left beside
    // it, checks that OUT_DIR can be made or replaced (missing, empty, or
    // holding only files the study writes) and makes the temporary folder
    // beside it, locked too; a common::InputError names --out otherwise.
    explicit OutFolder(const std::string& out);
    ~OutFolder();
    OutFolder(const OutFolder&) = delete;
    OutFolder& operator=(const OutFolder&) = delete;

    // Writes one file into the temporary folder; a common::Failure when it
    // cannot be written.
    void Write(const std::string& name, std::string_view bytes);
    // Puts the temporary folder in OUT_DIR's place. `exchange` swaps two
    // paths as renameat2 with RENAME_EXCHANGE does (tests stand in a file
    // system that refuses it).
    Swap Commit(int (*exchange)(const char* from, const char* to) = nullptr);

    // The lock file beside OUT_DIR.
    static std::string LockPath(const std::string& out);

  private:
    std::string out_;
    HeldLock beside_;  // taken first and let go last
    std::string temporary_;
    HeldLock inside_;  // the run's own, inside temporary_
    bool committed_ = false;
};

}  // namespace halyard::study
