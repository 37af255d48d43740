// Running the feeder as a subprocess for the tests of its recordings.
#include "feeder_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "feeder/dates.h"

extern char** environ;

namespace halyard::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

Program::Program(std::vector<std::string> args) {
    static int serial = 0;
    const std::string stem =
        (fs::temp_directory_path() /
         ("halyard-feeder-run-" + std::to_string(getpid()) + "-" + std::to_string(++serial)))
            .string();
    out_ = stem + ".out";
    err_ = stem + ".err";
    args.insert(args.begin(), HALYARD_FEEDER);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, HALYARD_FEEDER, &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = 0;
        ADD_FAILURE() << "cannot start " HALYARD_FEEDER;
    }
    posix_spawn_file_actions_destroy(&actions);
}

Program::~Program() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::remove(out_.c_str());
    std::remove(err_.c_str());
}

void Program::Signal(int signal) const {
    kill(pid_, signal);
}

int Program::Finish(std::chrono::seconds deadline) {
    const auto give_up = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (pid_ > 0 && waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > give_up) {
            ADD_FAILURE() << "the feeder did not end in time";
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Result RunFeeder(const std::vector<std::string>& args) {
    Program program(args);
    const int code = program.Finish();
    return {code, program.Out(), program.Err()};
}

void WaitFor(const fs::path& path) {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(path) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(fs::exists(path)) << path;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<Recorded> ParseRecording(const std::string& text) {
    std::vector<Recorded> quotes;
    for (const std::string& line : Lines(text)) {
        const std::size_t a = line.find(','), b = line.find(',', a + 1);
        const std::optional<std::int64_t> ms = feeder::ParseRecordedTime(line.substr(0, a));
        EXPECT_TRUE(ms) << line;
        quotes.push_back({ms.value_or(0), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return quotes;
}

}  // namespace halyard::test
