// The temporary folder of tests and benchmarks: made with mkdtemp, removed
// whole at the end.
#include "temp_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace halyard::support {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view tag, const fs::path& base) {
    const fs::path parent = base.empty() ? fs::temp_directory_path() : base;
    std::string pattern = (parent / ("halyard-" + std::string(tag) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed in " + parent.string());
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A test may have made a file or folder read-only: removal needs write
    // permission on every folder inside.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

}  // namespace halyard::support
