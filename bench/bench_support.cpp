/*
 * Writes market files whose price moves are known in advance, runs the real program on them, and
 * starts other programs as child processes. PriceForMove turns a wanted move into a price against
 * kReferenceLevels, the same levels the history lines hold, so both kinds of file agree.
 * RunningProgram starts the program once and shares it between callers; StopProgram must undo that
 * before the folders disappear. The program runs with its home folder as the current folder, which
 * is state of the whole process.
 */
#include "bench_support.h"
#include "market/file_names.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "analysis/ranking.h"
#include "app/startup.h"
#include "display/ids.h"
#include "ui/window.h"

namespace halyard::bench {

namespace fs = std::filesystem;

const std::array<double, kPairCount> kReferenceLevels = {
    1.27, 0.86, 190.0, 0.88, 108.0, 97.0, 162.0, 1.09, 149.0, 0.66, 1.36, 1.11, 170.0, 0.95};

namespace {
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}
}  // namespace

void WriteHistoryFiles(const fs::path& folder, int lines) {
    for (const PairSlot& pair : PairTable) {
        std::string text;
        char line[64];
        for (int i = 0; i < lines; ++i) {
            // Distinct, well-formed dates running back from 12-21-2026.
            const int day = 1 + (20 - i % 28 + 28) % 28;
            const int month = 1 + (11 - (i / 28) % 12 + 12) % 12;
            const int year = 2026 - i / (28 * 12);
            std::snprintf(line, sizeof line, "%02d-%02d-%04d,%.5f\r\n", month, day, year,
                          kReferenceLevels[pair.index]);
            text += line;
        }
        WriteFile(folder / HistoryFileName(pair.index), text);
    }
}

double PriceForMove(int pair, int pips) {
    const double pip = 1.0 / PairTable[pair].pip_factor;
    // Outside the first group a positive move is a falling price. With a factor of 100, 40 pips
    // turn 190.0 into 190.40 in the first group and 189.60 outside it.
    return InFirstGroup(pair) ? kReferenceLevels[pair] + pips * pip
                              : kReferenceLevels[pair] - pips * pip;
}

void WriteQuoteFiles(const fs::path& folder, QuoteSet set) {
    for (int row = 0; row < kPairCount; ++row) {
        const int pair = kInitialOrder[row];
        char text[64];
        std::snprintf(text, sizeof text, "%.6f,feeder\r\n",
                      PriceForMove(pair, set.first + set.step * row));
        WriteFile(folder / QuoteFileName(pair), text);
    }
}

namespace {
// Holds the folders for as long as the program runs, since destroying a TempFolder removes it.
struct Started {
    TempFolder home{"home"};
    TempFolder a{"a"};
    TempFolder b{"b"};
    Program program;
};
std::unique_ptr<Started> started;
}  // namespace

const Program& RunningProgram() {
    if (started) return started->program;
    started = std::make_unique<Started>();
    WriteHistoryFiles(started->home.Path(), 600);
    WriteQuoteFiles(started->home.Path(), kSetA);
    WriteQuoteFiles(started->a.Path(), kSetA);
    WriteQuoteFiles(started->b.Path(), kSetB);
    started->program = Program{started->home.Path(), started->a.Path(), started->b.Path()};

    fs::current_path(started->home.Path());
    StartUp();
    // The first reference day, chosen as a user would.
    auto* list = qobject_cast<QComboBox*>(ControlWidget(ReferenceDayList));
    if (!list || list->count() == 0) throw std::runtime_error("no reference days listed");
    list->setCurrentIndex(0);
    // setCurrentIndex does not send activated, which Qt keeps for a user's choice, so it is sent
    // by hand.
    emit list->activated(0);
    CatchUp();
    return started->program;
}

void StopProgram() {
    if (!started) return;
    ShutDown();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leaves the home folder before reset removes it.
    fs::current_path(fs::temp_directory_path());
    started.reset();
}

void CatchUp() {
    QApplication::processEvents(QEventLoop::AllEvents);
    // processEvents leaves deferred deletions waiting when called outside a running event loop, so
    // they are sent explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    // statm counts pages: 12,800 pages of 4096 bytes are 50 MiB. An unreadable file gives 0.
    return resident * ::sysconf(_SC_PAGESIZE);
}

ChildRun RunChild(const std::string& program, std::vector<std::string> arguments,
                  const fs::path& folder) {
    ChildRun run;
    int out[2];
    if (::pipe(out) != 0) return run;
    const std::string directory = folder.string();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    arguments.insert(arguments.begin(), program);
    arguments.push_back(std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec));
    std::vector<char*> argv;
    // Pointers are taken only once the list is complete, because adding an argument can move the
    // strings.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return run;
    }
    char buffer[4096];
    // Reads to the end before waiting, so a child cannot block on a full pipe. The end comes only
    // because the parent closed its own writing end.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
        if (n < 0 && errno != EINTR) break;
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace halyard::bench
