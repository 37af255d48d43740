// A fresh temporary folder for one test or benchmark, removed with the
// object; shared by the tests, the benchmarks and the fuzz targets.
#pragma once

#include <filesystem>
#include <string_view>

namespace halyard::support {

class TempFolder {
  public:
    // A new folder named halyard-TAG-XXXXXX under `base` (the system's
    // temporary folder when empty).
    explicit TempFolder(std::string_view tag, const std::filesystem::path& base = {});
    // Gives back write permission wherever it was taken away, then removes
    // the folder with everything in it.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace halyard::support
