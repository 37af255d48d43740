// halyard-check: checks a feed folder the way halyard-monitor will read it,
// before a trader trusts it. It reads the files with the monitor's own
// readers, prints what it found, and never writes to the folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "check/checks.h"
#include "check/folder.h"
#include "check/options.h"
#include "check/report.h"
#include "check/watch.h"
#include "shared/text.h"
#include "shared/version.h"

namespace {

constexpr const char* kProgram = "halyard-check";

int UsageFailure(const std::string& message) {
    std::fputs(halyard::ErrorLine(kProgram, message).c_str(), stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace halyard::check;
    Options options;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        return UsageFailure(error.message);
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", kProgram, halyard::kVersion);
        return 0;
    }

    // The monitor reads its files by names relative to its working folder:
    // so does the check, from the folder it was given.
    struct stat info {};
    if (::stat(options.dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return UsageFailure("'" + options.dir + "' is not an existing folder");
    }
    if (::chdir(options.dir.c_str()) != 0) {
        return UsageFailure("cannot enter the folder '" + options.dir +
                            "': " + std::strerror(errno));
    }
    char cwd[PATH_MAX];
    const std::string folder = ::getcwd(cwd, sizeof cwd) ? cwd : options.dir;

    const CheckTime when = CheckTimeAt(static_cast<std::int64_t>(std::time(nullptr)));

    const Folder files = LoadFolder(when.now);
    std::optional<WatchResult> watch;
    if (options.watch_seconds) watch = WatchQuotes(*options.watch_seconds, ::isatty(2) == 1);
    const Report report = CheckFolder(files, when, watch);

    const std::string out = options.json ? JsonReport(report, folder) : TextReport(report, folder);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return ExitCode(report);
}
