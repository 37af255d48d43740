// The command lines of the feeder, the check, the study, the alerts and
// (where it has one) the monitor over arbitrary arguments (the input after its first byte cut at
// NUL bytes; the first byte picks the program). Each argument list is
// either taken, with every value inside its range, or refused with one
// line on standard error, never with a crash or an exception of another
// kind; --help and --version win wherever they stand.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "alert/options.h"
#include "check/options.h"
#include "feeder/options.h"
#include "fuzz_support.h"
#include "shared/text.h"
#include "shared/version.h"
#include "study/options.h"
#ifdef HALYARD_FUZZ_MONITOR_COMMAND_LINE
#include "app/command_line.h"
#endif

using namespace halyard;

namespace {

// The one line the program writes for a refusal.
void CheckRefusal(std::string_view program, const std::string& message) {
    const std::string line = ErrorLine(program, message);
    if (message.empty()) fuzz::Fail(std::string(program) + " refuses without a reason");
    if (line.find('\n') != line.size() - 1 || line.find('\r') != std::string::npos) {
        fuzz::Fail(std::string(program) + " refuses with more than one line: " + line);
    }
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Asks(const std::vector<std::string>& args, bool short_help) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "--version" || (short_help && arg == "-h")) return true;
    }
    return false;
}

void Feeder(std::vector<std::string> args) {
    // main() answers --help and --version before anything else.
    if (Asks(args, true)) return;
    args.insert(args.begin(), "halyard-feeder");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    feeder::Options options;
    try {
        options = feeder::ParseOptions(static_cast<int>(args.size()), argv.data());
    } catch (const feeder::UsageError& error) {
        CheckRefusal("halyard-feeder", error.message);
        return;
    }
    using feeder::Mode;
    const bool in_range =
        IsFolder(options.dir) && options.days >= 1 && options.days <= 10000 &&
        options.interval_ms >= 1 && options.interval_ms <= 3600000 && options.speed > 0 &&
        options.speed <= 1e6 && (options.mode == Mode::Demo || !options.source.empty()) &&
        (options.mode != Mode::ImportM1 || !options.out.empty()) &&
        (!options.from_ms || !options.to_ms || *options.from_ms <= *options.to_ms);
    if (!in_range) fuzz::Fail("the feeder takes a value out of its range");
}

void Check(const std::vector<std::string>& args) {
    check::Options options;
    try {
        options = check::ParseOptions(args);
    } catch (const check::UsageError& error) {
        CheckRefusal("halyard-check", error.message);
        if (Asks(args, true)) fuzz::Fail("the check refuses --help or --version");
        return;
    }
    if (options.help || options.version) {
        if (!Asks(args, true)) fuzz::Fail("the check shows help unasked");
        return;
    }
    if (Asks(args, true)) fuzz::Fail("the check ignores --help or --version");
    if (options.dir.empty()) fuzz::Fail("the check takes an empty folder name");
    if (options.watch_seconds && (*options.watch_seconds < 1 || *options.watch_seconds > 3600)) {
        fuzz::Fail("the check takes a watch out of range");
    }
}

void Study(const std::vector<std::string>& args) {
    if (Asks(args, true)) return;  // main() answers them first
    study::Options options;
    try {
        options = study::ParseOptions(args);
    } catch (const study::UsageError& error) {
        CheckRefusal("halyard-study", error.message);
        return;
    }
    if (options.out.empty() || options.reference < 0 || options.reference > 498) {
        fuzz::Fail("the study takes a value out of its range");
    }
}

void Alert(const std::vector<std::string>& args) {
    if (Asks(args, true)) return;  // main() answers them first
    alert::Options options;
    try {
        options = alert::ParseOptions(args);
    } catch (const alert::UsageError& error) {
        CheckRefusal("halyard-alert", error.message);
        return;
    }
    const bool folders = options.recorded ? !options.history.empty() && !options.session.empty()
                                          : !options.dir.empty();
    if (!folders || options.rules.empty() || options.reference < 0 || options.reference > 498) {
        fuzz::Fail("the alerts take a value out of its range");
    }
}

#ifdef HALYARD_FUZZ_MONITOR_COMMAND_LINE
// The monitor takes no arguments: it ignores them all but the first --help
// or --version, which it answers on standard output and ends.
void Monitor(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    const CommandLineAnswer answer = AnswerCommandLine(views);
    std::string_view first;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "--version") {
            first = arg;
            break;
        }
    }
    if (first.empty()) {
        if (!answer.run || !answer.output.empty()) fuzz::Fail("the monitor answers unasked");
        return;
    }
    if (answer.run || answer.output.empty() || answer.output.back() != '\n') {
        fuzz::Fail("the monitor does not answer " + std::string(first));
    }
    if (first == "--version" &&
        answer.output != std::string("halyard-monitor ") + kVersion + "\n") {
        fuzz::Fail("the monitor's version line is " + answer.output);
    }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t program = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> args;
    while (!rest.empty() && args.size() < 16) {
        const std::size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    switch (program % 5) {
        case 0:
            Feeder(args);
            break;
        case 1:
            Check(args);
            break;
        case 3:
            Study(args);
            break;
        case 4:
            Alert(args);
            break;
        default:
#ifdef HALYARD_FUZZ_MONITOR_COMMAND_LINE
            Monitor(args);
#endif
            break;
    }
    return 0;
}
