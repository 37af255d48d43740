// Running the feeder as a subprocess for the tests of its recordings.
#include "feeder_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "common/dates.h"

namespace halyard::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& path) {
    // Binary mode keeps CR LF as it is on disk; a file that can't be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are flushed before a
    // caller starts the feeder.
    std::ofstream(path, std::ios::binary) << bytes;
}

Result RunFeeder(const std::vector<std::string>& args) {
    return Run(HALYARD_FEEDER, args);
}

void WaitFor(const fs::path& path) {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(path) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(2ms);
    }
    // Running out of time fails the test without stopping it; existence says nothing of the
    // content being complete.
    EXPECT_TRUE(fs::exists(path)) << path;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline cuts at LF only, so "a\r\nb" first yields "a\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<Recorded> ParseRecording(const std::string& text) {
    std::vector<Recorded> quotes;
    for (const std::string& line : Lines(text)) {
        const std::size_t a = line.find(','), b = line.find(',', a + 1);
        const std::optional<std::int64_t> ms = common::ParseRecordedTime(line.substr(0, a));
        // A bad time is reported but still adds an entry with ms 0, keeping entries and lines in
        // step.
        EXPECT_TRUE(ms) << line;
        // Commas at 24 and 31 give a symbol of 31 - 24 - 1 = 6 characters.
        quotes.push_back({ms.value_or(0), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return quotes;
}

}  // namespace halyard::test
