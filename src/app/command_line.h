// The monitor's command line: it works on the folder it is started in and
// takes no arguments, but answers --help and --version on standard output
// without opening a window. Plain C++, no Qt, so that it can be called
// before any window exists and by a fuzzer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halyard {

struct CommandLineAnswer {
    bool run = true;     // start the window; false: print `output` and exit 0
    std::string output;  // the help or version text, with its line end
};

// The first --help or --version among the arguments (argv[0] left out)
// answers; every other argument is ignored, as it always was.
CommandLineAnswer AnswerCommandLine(const std::vector<std::string_view>& arguments);

}  // namespace halyard
