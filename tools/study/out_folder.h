// The results folder: every file goes into a temporary folder beside
// OUT_DIR, which takes OUT_DIR's place only when all were written, so a
// mistake found half-way leaves nothing behind.
#pragma once

#include <string>
#include <string_view>

namespace halyard::study {

class OutFolder {
  public:
    // Checks that OUT_DIR can be made or replaced (missing, empty, or
    // holding only files the study writes) and makes the temporary folder
    // beside it; a common::InputError names --out otherwise.
    explicit OutFolder(const std::string& out);
    ~OutFolder();
    OutFolder(const OutFolder&) = delete;
    OutFolder& operator=(const OutFolder&) = delete;

    // Writes one file into the temporary folder; a common::Failure when it
    // cannot be written.
    void Write(const std::string& name, std::string_view bytes);
    // Puts the temporary folder in OUT_DIR's place.
    void Commit();

  private:
    std::string out_;
    std::string temporary_;
    bool committed_ = false;
};

}  // namespace halyard::study
