// Running the feeder as the separate program it is, for the tests of its
// recordings: a subprocess with its output in files, and the recording
// lines read back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halyard::test {

std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& bytes);

// The feeder run as a subprocess, its output in files beside the test's folder.
class Program {
  public:
    explicit Program(std::vector<std::string> args);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void Signal(int signal) const;
    // Waits for the end and gives the exit code (-1 when it did not exit).
    int Finish(std::chrono::seconds deadline = std::chrono::seconds(30));
    std::string Out() const { return ReadAll(out_); }
    std::string Err() const { return ReadAll(err_); }

  private:
    pid_t pid_ = 0;
    std::string out_, err_;
};

struct Result {
    int exit_code;
    std::string out, err;
};

// Runs the feeder to its end.
Result RunFeeder(const std::vector<std::string>& args);

// Waits (up to 10 s) until a file is there.
void WaitFor(const std::filesystem::path& path);

// The lines of a text, without their CR LF, CR or LF.
std::vector<std::string> Lines(const std::string& text);

// A recording's lines.
struct Recorded {
    std::int64_t ms;
    std::string symbol, price;
};
std::vector<Recorded> ParseRecording(const std::string& text);

}  // namespace halyard::test
