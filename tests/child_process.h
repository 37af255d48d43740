// A program of this project run by a test as the separate program it is: a
// subprocess whose standard output and error go to files outside every
// folder it is pointed at.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/temp_folder.h"

namespace halyard::test {

// What a finished program left: its exit code (-1 when it did not end by
// exit()) and what it wrote.
struct Outcome {
    int exit_code = -1;
    int signal = 0;  // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
};

// What a program is started with beyond its arguments.
struct StartLimits {
    // Its file size limit (RLIMIT_FSIZE) in bytes, with SIGXFSZ ignored, so
    // that a write past it falls short or fails with EFBIG as on a full
    // disk; 0 for none.
    std::uint64_t file_size = 0;
};

class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const StartLimits& limits = {});
    // Kills a program still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int signal) const;
    // Whether it has ended, without waiting.
    bool Ended();
    // Waits for the end (killing it, and failing the test, after the
    // deadline) and collects it.
    Outcome Finish(std::chrono::seconds deadline = std::chrono::seconds(30));
    std::string Out() const;
    std::string Err() const;

  private:
    std::string program_;
    pid_t pid_ = 0;
    int status_ = 0;
    support::TempFolder output_{"run"};
};

// Runs a program to its end.
Outcome Run(const std::string& program, const std::vector<std::string>& args);

}  // namespace halyard::test
