/*
 * Turns simbench's arguments into Options and later reads the texts kept there into numbers, key
 * presses and settings. readOptions sorts arguments without judging their values, so each command
 * can first refuse options that do not apply to it and then call readCount, readKeys or
 * readSetting. Those readers print their own reason through usageError and return false, which
 * leaves the caller to return exitUsage without another message. Commands that print to standard
 * output end with finishOutput, whose result becomes the exit status.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FlagProgram.h"
#include "Scenes.h"
#include "SettingsText.h"

namespace {

// Adjacent literals join into one string, so every line needs its own \n. The defaults and option
// names are written out by hand here and must be changed together with the code that reads them;
// the scenes and the flag program's settings are appended by printUsage.
const char* const usageText =
    "usage: simbench [--csv] [--repeats N] [--steps N] [--terrain FILE] [--lanes N]\n"
    "       simbench trace SCENE STEPS [EVERY] [--terrain FILE] [--keys LIST] [--set S] [--lanes N]\n"
    "       simbench metrics SCENE STEPS [EVERY] [--from F] [--terrain FILE] [--keys LIST] [--set S]\n"
    "                        [--lanes N]\n"
    "       simbench hash SCENE STEPS [--terrain FILE] [--keys LIST] [--set S] [--lanes N]\n"
    "       simbench status STEPS [--terrain FILE] [--keys LIST] [--lanes N]\n"
    "       simbench experiment NAME [--reduced] [--timing]\n"
    "       simbench work [SCENE] [--set S]\n"
    "       simbench settings [flag|glider]\n"
    "       simbench trace|metrics|hash [SCENE [STEPS [EVERY]]] --run FILE [--terrain FILE] ...\n"
    "\n"
    "Without a command, times every scene and prints a table (--csv: CSV).\n"
    "trace prints step,particle,x,y,z,vx,vy,vz for step 0 and every EVERY-th\n"
    "step (default 1) up to STEPS. SCENE is flag-NAME (one flag of the flag\n"
    "program alone, its switch on if it has one; the scenes below), flag (the\n"
    "flag program: each flag's particles in turn, numbered on) or glider.\n"
    "The glider flies over the grayscale JPEG that --terrain names, loaded as\n"
    "the glider program loads terrain.jpg, or else over the generated terrain.\n"
    "--keys LIST steers the glider as its arrow keys and F1 do. LIST is\n"
    "STEP:KEYS[,STEP:KEYS...], KEYS letters D, U, L, R (the arrows) and F (F1),\n"
    "pressed in the order written once STEP clock steps are taken (0: before\n"
    "the first step), e.g. --keys 0:DDDD,150:L.\n"
    "--set [STEP:]NAME=VALUE moves a setting of the scene's program before clock\n"
    "step STEP (default 0), as the page's control of that id does (the flag\n"
    "program's settings are listed below; the glider has none). A setting that\n"
    "shapes the scene is taken before step 0 only. --set may be given more\n"
    "than once; inputs of one step apply in the order of the command line.\n"
    "metrics prints step,time and the measurements of each flag or of the\n"
    "flight at every EVERY-th step (default 1) from F (default 0) to STEPS.\n"
    "hash prints the run hash after STEPS clock steps: FNV-1a 64 of the bytes of\n"
    "the rows of step STEPS exactly as trace SCENE STEPS STEPS prints them, as 16\n"
    "hexadecimal digits (what the pages' particleDemo.hash() gives).\n"
    "--run FILE replays a run a page saved: its program's settings, its inputs\n"
    "and its terrain. SCENE defaults to the run's program (flag or glider), STEPS\n"
    "to the step the run was at; --keys and --set do not combine with it. A run\n"
    "over a terrain file needs --terrain naming that file (the same SHA-256 and\n"
    "size), one over the shipped terrain the shipped terrain.jpg, one over the\n"
    "generated terrain no --terrain.\n"
    "status prints the glider's status line as the program shows it after\n"
    "STEPS clock steps.\n"
    "experiment runs one of the flag's experiments and prints its CSV: one row\n"
    "of simulated quantities per run (convergence: per solver iteration), the\n"
    "same bytes on every system. NAME is iterations, step-rate, small-steps,\n"
    "stiffness-limit, resolution or convergence; --reduced runs its short\n"
    "version; --timing prints each run's cost per 0.01 s clock step\n"
    "(convergence: each solver's time per iteration) to standard error as CSV.\n"
    "work prints the solver work that one clock step of a flag scene asks with\n"
    "the --set settings (given before step 0), then the budget that the\n"
    "settings in force must stay within everywhere, both in solves (one solve:\n"
    "one link relaxed once by the Verlet solver; other work weighed by its cost).\n"
    "settings prints a program's settings as a Markdown table (docs/simbench.md\n"
    "holds it).\n"
    "The solvers' vector width is the fastest that a short measurement at\n"
    "start-up finds; --lanes forces one (1 = plain scalar code, 2, 4, 8, at\n"
    "most the processor's widest): every width gives the same trace, bit for bit.\n";

// Goes to standard output because help was asked for; refusals go to standard error through
// usageError.
void printUsage()
{
    std::fputs(usageText, stdout);
    std::fputs("\nScenes and what one clock step of each runs:\n", stdout);
    // Listed from the same table the benchmark walks, so a scene added there appears in the help
    // as well.
    for (const SceneInfo& info : sceneTable) {
        std::printf("  %-13s%s\n", info.name.c_str(), info.solverSteps.c_str());
    }
    std::fputs("\nThe flag program's settings (--set NAME=VALUE):\n", stdout);
    const FlagProgram flag;
    std::fputs(settingsUsage(flag).c_str(), stdout);
}

// Keeps the reasons for a refusal apart so that readCount can word each one differently.
enum class CountCheck { Ok, NotNumber, Negative, TooLarge };

// Whole decimal numbers only: "12", not "+12", "1e3", "12abc" or " 12".
CountCheck parseCount(const std::string& text, long long& value)
{
    // A leading minus is accepted for now, so that "-5" is reported as negative and not as
    // something other than a number.
    const bool negative = !text.empty() && text[0] == '-';
    const size_t first = negative ? 1 : 0;
    // Catches both the empty text and a lone "-", neither of which has a digit for the loop to
    // look at.
    if (text.size() == first) {
        return CountCheck::NotNumber;
    }
    long long v = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return CountCheck::NotNumber;
        }
        // Tests before multiplying, so v never passes 1000000000000 and cannot overflow. With v at
        // 100000000000, a next digit 0 gives a limit of 100000000000 and passes, while a 1 lowers
        // the limit to 99999999999 and is refused.
        if (v > (1000000000000LL - (c - '0')) / 10) {
            return CountCheck::TooLarge;
        }
        v = v * 10 + (c - '0');
    }
    // "-0" passes as 0. A negative number beyond the limit has already left the loop as TooLarge.
    if (negative && v != 0) {
        return CountCheck::Negative;
    }
    // Written on success alone; after any other result the caller's value is unchanged.
    value = v;
    return CountCheck::Ok;
}

}  // namespace

// Returns the exit status so that a command can print its refusal and leave in one statement.
int usageError(const std::string& message)
{
    std::fprintf(stderr, "simbench: %s\nRun 'simbench --help' for usage.\n", message.c_str());
    return exitUsage;
}

// Ends a command whose output went to standard output: a write that failed
// (a full disk, a closed pipe) is said, not only returned as the status.
int finishOutput()
{
    // The flush pushes out what is still buffered, and ferror also catches a write that failed
    // earlier, which a final successful flush would not show.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) {
        return 0;
    }
    std::fprintf(stderr, "simbench: writing the output failed: %s\n", std::strerror(errno));
    return exitFailure;
}

// Parses a count argument; on failure prints the reason and returns false.
bool readCount(const char* what, const std::string& text, long long minimum, long long& value)
{
    const char* problem = nullptr;
    switch (parseCount(text, value)) {
    case CountCheck::NotNumber:
        problem = "must be a whole number";
        break;
    case CountCheck::Negative:
        problem = "must not be negative";
        break;
    case CountCheck::TooLarge:
        problem = "is too large";
        break;
    case CountCheck::Ok:
        // Reached with value already stored, so a count below the minimum returns false but has
        // still overwritten the caller's variable. A minimum of 0 refuses nothing more here, since
        // negatives were turned away above.
        if (value < minimum) {
            problem = minimum == 1 ? "must be at least 1" : "is too small";
        }
        break;
    }
    if (problem) {
        usageError(std::string(what) + " " + problem + ", got '" + text + "'");
        return false;
    }
    return true;
}

// Reads --keys' STEP:KEYS[,STEP:KEYS...], keys of one step in the order
// written; on failure prints the reason and returns false.
bool readKeys(const std::string& text, std::vector<PendingInput>& keys)
{
    // For "0:DDDD,150:L" the first comma is at 6, so the first entry gives four presses at step 0;
    // start then becomes 7 and the rest gives one press at step 150. Steps may come in any order,
    // as resolveInputs sorts them later.
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // A trailing or doubled comma yields an empty entry, which has no colon and is refused
        // below.
        const std::string entry = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            usageError("--keys entry '" + entry + "' is not STEP:KEYS");
            return false;
        }
        long long step = 0;
        if (!readCount("--keys STEP", entry.substr(0, colon), 0, step)) {
            return false;
        }
        const std::string letters = entry.substr(colon + 1);
        if (letters.empty()) {
            usageError("--keys entry '" + entry + "' has no keys");
            return false;
        }
        for (const char c : letters) {
            // The key names are string literals, so the pointer stored in each press stays valid
            // after this function returns. Letters match in upper case only.
            static const struct {
                char letter;
                const char* key;
            } names[] = {{'D', "down"}, {'U', "up"}, {'L', "left"}, {'R', "right"}, {'F', "f1"}};
            PendingInput press{step, nullptr, std::string(), std::string()};
            for (const auto& n : names) {
                if (c == n.letter) {
                    press.key = n.key;
                }
            }
            if (!press.key) {
                usageError(std::string("--keys: '") + c + "' is not a key (D, U, L, R or F), in '" + entry + "'");
                return false;
            }
            // Appends without clearing, which lets several options fill one list. Presses read
            // before a bad entry stay in it, so a caller must give up on false.
            keys.push_back(press);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

// Reads one --set [STEP:]NAME=VALUE; on failure prints the reason and
// returns false.
bool readSetting(const std::string& text, std::vector<PendingInput>& inputs)
{
    // The first equals sign divides name from value, so "150:a=b=c" gives step 150, name "a" and
    // value "b=c". An empty value is passed on for the program to judge.
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        usageError("--set '" + text + "' is not [STEP:]NAME=VALUE");
        return false;
    }
    std::string name = text.substr(0, equals);
    long long step = 0;
    // Searched in the part before the equals sign, so a colon inside the value is not taken for a
    // step. Without one the step stays 0.
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
        if (!readCount("--set STEP", name.substr(0, colon), 0, step)) {
            return false;
        }
        name = name.substr(colon + 1);
    }
    // The null key marks this entry as a setting; whether the program has that name is checked
    // once it is built.
    inputs.push_back(PendingInput{step, nullptr, name, text.substr(equals + 1)});
    return true;
}

// The settings' names of a program, for a message.
std::string settingNames(const Program& program)
{
    std::string names;
    // Relies on settingName returning null past the last setting. A program without settings gives
    // an empty string, which resolveInputs words as "it has none".
    for (int k = 0; program.settingName(k); ++k) {
        names += (names.empty() ? "" : ", ") + std::string(program.settingName(k));
    }
    return names;
}

// Returns -1 to go on, a value that neither help (0) nor a refusal (exitUsage) uses.
int readOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option that reads argv[++i] below must be listed here, or its value could be read
        // past the last argument. The value is taken whatever it looks like, so "--steps --csv"
        // stores "--csv" as the steps text.
        const bool takesValue = arg == "--terrain" || arg == "--repeats" || arg == "--steps" || arg == "--lanes" ||
                               arg == "--keys" || arg == "--set" || arg == "--from" || arg == "--run";
        if (takesValue && i + 1 >= argc) {
            return usageError(arg + " needs a value");
        }
        if (arg == "--help" || arg == "-h") {
            // Ends the reading at once: arguments after --help are not looked at, but a bad option
            // before it is refused first.
            printUsage();
            return 0;
        } else if (arg == "--csv") {
            o.csv = true;
        } else if (arg == "--terrain") {
            // Points into argv instead of copying. A repeated option replaces the earlier value,
            // unlike --keys and --set, which add up.
            o.terrainFile = argv[++i];
        } else if (arg == "--repeats") {
            o.repeatsText = argv[++i];
        } else if (arg == "--steps") {
            o.stepsText = argv[++i];
        } else if (arg == "--lanes") {
            o.lanesText = argv[++i];
        } else if (arg == "--keys") {
            // Keys and settings share one list, with true for keys, so that inputs of the same
            // step keep their order across both options.
            o.inputTexts.emplace_back(true, argv[++i]);
        } else if (arg == "--set") {
            o.inputTexts.emplace_back(false, argv[++i]);
        } else if (arg == "--from") {
            o.fromText = argv[++i];
        } else if (arg == "--reduced") {
            o.reduced = true;
        } else if (arg == "--timing") {
            o.timing = true;
        } else if (arg == "--run") {
            // A dash followed by a digit is kept as a positional argument, so a count such as "-5"
            // reaches readCount and is refused there as negative. A lone "-" is positional too.
            o.runFile = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            return usageError("unknown option '" + arg + "'");
        } else {
            o.positional.push_back(arg);
        }
    }
    return -1;
}
