// Starting, signalling and collecting the subprocesses of the tests.
#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace halyard::test {

namespace {
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const StartLimits& limits)
    : program_(program) {
    // argv holds bare pointers into these strings, so argv_text must be complete before the loop
    // takes them and must outlive the start call. The program path itself becomes argv[0].
    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string out = (output_.Path() / "out").string();
    const std::string err = (output_.Path() / "err").string();
    // A file_size of zero means no limit and takes the posix_spawn path below.
    if (limits.file_size != 0) {
        // posix_spawn sets no limits: a fork whose child makes only
        // async-signal-safe calls before exec.
        const rlimit limit{limits.file_size, limits.file_size};
        pid_ = fork();
        if (pid_ == 0) {
            // O_CLOEXEC closes these two descriptors at exec, while the copies dup2 puts on 1 and
            // 2 lack the flag and stay open.
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            // An ignored signal stays ignored across exec, so a write past the limit fails with
            // EFBIG in the program instead of killing it with SIGXFSZ.
            if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
                sigaction(SIGXFSZ, &ignore, nullptr) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                // _exit skips the atexit handlers and stdio buffers copied from the test process.
                // The parent sees a failed setup or exec only as exit code 127, not as an
                // exception.
                _exit(127);
            }
            execve(program.c_str(), argv.data(), environ);
            _exit(127);
        }
        if (pid_ < 0) throw std::runtime_error("cannot start " + program);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

bool ChildProcess::Ended() {
    // Zero in pid_ marks a collected child. The system may reuse its number after that, so Signal
    // and the destructor send nothing once it is zero; status_ keeps the result for Finish.
    if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = 0;
    return pid_ == 0;
}

Outcome ChildProcess::Finish(std::chrono::seconds deadline) {
    const auto give_up = std::chrono::steady_clock::now() + deadline;
    while (!Ended() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asking once more catches a child that ended during the last sleep.
    if (!Ended()) {
        ADD_FAILURE() << program_ << " did not end in time";
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        pid_ = 0;
    }
    Outcome outcome;
    // A child killed at the deadline normally reports signal 9 here and leaves exit_code
    // untouched.
    if (WIFEXITED(status_)) outcome.exit_code = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) outcome.signal = WTERMSIG(status_);
    outcome.out = Out();
    outcome.err = Err();
    return outcome;
}

std::string ChildProcess::Out() const {
    // Before the child has ended, this returns whatever it has written so far.
    return ReadBytes(output_.Path() / "out");
}

std::string ChildProcess::Err() const {
    return ReadBytes(output_.Path() / "err");
}

Outcome Run(const std::string& program, const std::vector<std::string>& args) {
    return ChildProcess(program, args).Finish();
}

}  // namespace halyard::test
