// trevlin-sim: Trevlin on a simulated desktop, in real time. It plays a scripted session (or the
// demo) and prints what the panel shows and which window ends up in front, or keeps running
// until it is signalled. The system hotkeys, the hotkey journal and the preferences live in the
// state folder, so that several processes (the app, its watchdog, a later launch) share them.
//
//   trevlin-sim --state DIR --demo
//   trevlin-sim --state DIR --script FILE        (FILE "-" reads standard input)
//   trevlin-sim --state DIR --serve              (until SIGTERM, SIGINT or SIGHUP)
//   trevlin-sim --state DIR --restore-shortcuts
//   trevlin-sim --state DIR --watchdog PID
#include "Script.h"
#include "SimSession.h"
#include "platform/PosixProcesses.h"
#include "shell/ProgramEntry.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace trevlin;
using namespace trevlin::simtool;

constexpr const char* usage =
    R"(usage: trevlin-sim --state DIR (--demo | --script FILE | --serve) [options]
       trevlin-sim --state DIR --restore-shortcuts
       trevlin-sim --state DIR --watchdog PID
options:
  --untrusted            start without the Accessibility permission
  --launched-by WHO      the launch event: user, login or none (default none)
  --preferences          show Preferences at launch
  --verbose              copy log lines to standard error
)";

struct ToolOptions {
    std::optional<std::filesystem::path> state;
    enum class Run { none, demo, script, serve } run = Run::none;
    std::string scriptFile;
    bool trusted = true;
    std::string launchedBy = "none";
    bool verbose = false;
    bool help = false;
    std::vector<std::string> rest; // for the program entry and the delegate
};

std::optional<ToolOptions> parse(const std::vector<std::string>& arguments) {
    ToolOptions o;
    auto chooseRun = [&o](ToolOptions::Run run) {
        if (o.run != ToolOptions::Run::none && o.run != run) return false;
        o.run = run;
        return true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == "--state") {
            if (!hasValue || arguments[i + 1].empty()) return std::nullopt;
            o.state = arguments[++i];
        } else if (a == "--script") {
            if (!hasValue || !chooseRun(ToolOptions::Run::script)) return std::nullopt;
            o.scriptFile = arguments[++i];
        } else if (a == "--demo") {
            if (!chooseRun(ToolOptions::Run::demo)) return std::nullopt;
        } else if (a == "--serve") {
            if (!chooseRun(ToolOptions::Run::serve)) return std::nullopt;
        } else if (a == "--untrusted") {
            o.trusted = false;
        } else if (a == "--launched-by") {
            if (!hasValue) return std::nullopt;
            o.launchedBy = arguments[++i];
            if (o.launchedBy != "user" && o.launchedBy != "login" && o.launchedBy != "none")
                return std::nullopt;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            o.rest.push_back(a);
        }
    }
    return o;
}

std::optional<std::string> readScript(const std::string& file) {
    std::ostringstream text;
    if (file == "-") {
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    text << in.rdbuf();
    return text.str();
}

int runApplication(const ToolOptions& o, const StateFolder& state) {
    std::vector<ScriptCommand> commands;
    if (o.run == ToolOptions::Run::none) {
        std::cerr << usage;
        return 2;
    }
    if (o.run != ToolOptions::Run::serve) {
        std::optional<std::string> text;
        if (o.run == ToolOptions::Run::demo) {
            text = std::string(demoScript());
        } else {
            text = readScript(o.scriptFile);
            if (!text) {
                std::cerr << "trevlin-sim: cannot read " << o.scriptFile << "\n";
                return 2;
            }
        }
        auto parsed = parseScript(*text);
        if (auto* error = std::get_if<ScriptError>(&parsed)) {
            std::cerr << "trevlin-sim: line " << error->line << ": " << error->message << "\n";
            return 2;
        }
        commands = std::get<std::vector<ScriptCommand>>(std::move(parsed));
    }

    SessionOptions session;
    session.state = state;
    session.arguments = o.rest;
    session.trusted = o.trusted;
    session.launchedBy = o.launchedBy;
    session.verbose = o.verbose;
    SimSession sim(std::move(session), std::cout);
    sim.start();
    return o.run == ToolOptions::Run::serve ? sim.serve() : sim.runScript(std::move(commands));
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::optional<ToolOptions> options = parse(arguments);
    if (options && options->help) {
        std::cout << usage << "\n" << scriptReference();
        return 0;
    }
    if (!options || !options->state) {
        std::cerr << usage;
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(*options->state, error);
    if (error) {
        std::cerr << "trevlin-sim: cannot use the state folder " << options->state->string() << ": "
                  << error.message() << "\n";
        return 2;
    }

    // Absolute, so that the watchdog child finds the same folder whatever its working folder.
    const StateFolder state{std::filesystem::absolute(*options->state, error)};
    if (error) {
        std::cerr << "trevlin-sim: cannot use the state folder " << options->state->string() << ": "
                  << error.message() << "\n";
        return 2;
    }
    PosixProcesses processes;
    // The command-line modes need only the window server's hotkeys, so they get a desktop of
    // their own over the shared state rather than the whole application.
    std::unique_ptr<sim::SimDesktop> hotKeyDesktop;
    ProgramServices services{
        .windowServer = [&]() -> WindowServer& {
            if (!hotKeyDesktop) {
                sim::SimOptions desktopOptions;
                desktopOptions.hotKeyFolder = state.hotKeyFolder();
                hotKeyDesktop = std::make_unique<sim::SimDesktop>(desktopOptions);
            }
            return hotKeyDesktop->windowServer();
        },
        .processes = processes,
        .journal = [&state]() -> std::optional<HotKeyJournal> { return state.journal(); },
        .detachWatchdog = detachWatchdog,
        .sleep = sleepBetweenPolls,
        .runApplication = [&options, &state] { return runApplication(*options, state); },
    };
    return runProgram(options->rest, services);
}
