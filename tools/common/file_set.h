// Files that take their places together: each is written whole beside its
// place first, and only when all are written are they renamed into place,
// one after another in a few milliseconds, with a stop held off meanwhile.
// A stop before that removes the files written so far, so a folder never
// holds some new files beside some old ones.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halyard::common {

class FileSet {
  public:
    FileSet() = default;
    ~FileSet();  // removes the files written and not placed
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    // Writes `bytes` into a new file beside `path`, to take its place (with
    // its permission bits when one is there); a Failure names `path` when
    // it cannot.
    void Add(const std::string& path, std::string_view bytes);
    // Renames every file written into its place; a Failure names the first
    // that cannot be. `after_first` runs once the first is in place (tests
    // send a stop there).
    void Place(const std::function<void()>& after_first = {});

  private:
    std::vector<std::pair<std::string, std::string>> files_;  // written, its place
};

}  // namespace halyard::common
