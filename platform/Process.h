// Starting a helper program (the conversion core, the previewer) and waiting for it.
// The program gets one parameter text, split into arguments the way a Windows command line
// is read, so the texts the rest of the program builds need not know the platform.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velora::platform {

class ProcessStop;

// Splits a parameter text into arguments: runs of blanks (space, tab) separate them, double
// quotes group blanks into one argument and are removed. A backslash is an ordinary character
// except right before a double quote: 2n backslashes and a quote give n backslashes and a
// grouping quote, 2n+1 backslashes and a quote give n backslashes and a literal quote. Paths
// that contain neither a quote nor a trailing backslash therefore travel unchanged.
std::vector<std::string> SplitParameterText(std::string_view text);

// Writes value as one argument of a parameter text: in double quotes, with any quote inside it
// (and the backslashes that would swallow it) escaped so that SplitParameterText gives back
// exactly value.
std::string QuoteArgument(std::string_view value);

struct ProcessRequest {
    std::string program;        // full path of the executable, not looked up in PATH
    std::string parameters;     // the parameter text, split by SplitParameterText
    std::string workingFolder;  // empty: the caller's current folder
    std::string logFile;        // receives stdout and stderr (created afresh); empty: inherited
    ProcessStop* stop = nullptr;  // when given and requested: the program is ended, or not started
};

struct ProcessOutcome {
    bool started = false;  // false when the program could not be started at all
    int exitCode = -1;     // the exit status, or 128 + signal number; -1 when not started
    bool stopped = false;  // a stop was requested while it ran, or before it could start
};

// Replaceable so that tests can record what would be started instead of starting it.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Starts the program and blocks until it has ended, without a time limit unless the
    // request's stop is set.
    virtual ProcessOutcome RunAndWait(const ProcessRequest& request) = 0;
};

// The real runner: posix_spawn with stdin from /dev/null, then waitpid. The program starts with
// no signal blocked and the usual handling of the stopping signals, whatever the caller's
// threads have blocked or ignored. A requested stop sends it SIGTERM, and SIGKILL after the
// stop's grace period.
class SystemProcessRunner : public ProcessRunner {
public:
    ProcessOutcome RunAndWait(const ProcessRequest& request) override;
};

// The process-wide system runner.
ProcessRunner& SystemProcesses();

}  // namespace velora::platform
