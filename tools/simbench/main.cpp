// simbench: times the programs' scenes without a window, prints
// deterministic CSV traces and measurements of their particles, replays the
// runs the pages save, and runs the flag's experiments. Each command is in
// a file of its own (Commands.h); this reads the command line and picks one.

#include <string>

#include "Commands.h"
#include "RelaxationWidth.h"

int main(int argc, char** argv)
{
    Options options;
    const int done = readOptions(argc, argv, options);
    if (done >= 0) {
        return done;
    }
    if (!options.lanesText.empty()) {
        long long width = 0;
        if (!readCount("--lanes", options.lanesText, 1, width)) {
            return exitUsage;
        }
        relaxationwidth::force(width > 8 ? 8 : static_cast<int>(width));
    }
    if (options.positional.empty()) {
        return benchmarkCommand(options);
    }
    const std::string& command = options.positional[0];
    if (command == "experiment") {
        return experimentCommand(options);
    }
    if (options.reduced || options.timing) {
        return usageError("--reduced and --timing apply to experiment only");
    }
    if (command == "work") {
        return workCommand(options);
    }
    if (command == "settings") {
        return settingsCommand(options);
    }
    return sceneCommand(options);
}
