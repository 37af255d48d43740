// Running the feeder as the separate program it is, for the tests of its
// recordings: a subprocess with its output in files, and the recording
// lines read back.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"

namespace halyard::test {

std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& bytes);

// The feeder run as a subprocess.
class Program : public ChildProcess {
  public:
    explicit Program(const std::vector<std::string>& args, const StartLimits& limits = {})
        : ChildProcess(HALYARD_FEEDER, args, limits) {}
};

using Result = Outcome;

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
