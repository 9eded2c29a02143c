#pragma once

// Runs of a program, or of a piece of the test, in a child process, and what they write.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestra::testing {

// What a pipe gave until its writer closed it.
struct PipeText {
    std::string text;
    bool ended = true; // false: a wait for more passed the bound
};

// Reads fd to its end and closes it. Each wait for more may take boundMilliseconds, a guard
// against a hang, not a measure; -1 waits for ever.
inline PipeText readPipe(int fd, int boundMilliseconds = -1)
{
    PipeText read;
    char chunk[4096];
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, boundMilliseconds) <= 0) {
            read.ended = false;
            break;
        }
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        read.text.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return read;
}

inline std::string readToEnd(int fd, int boundMilliseconds = -1)
{
    return readPipe(fd, boundMilliseconds).text;
}

// What answer (a callable giving a std::string) gives, run in a child process as one run of a
// program: its text comes through a pipe whose end is the child's. Each wait is bounded as
// readPipe's; beforeWait runs before the child is waited for, to end what may hold it.
template <typename Answer>
PipeText answerOfChild(Answer answer, int boundMilliseconds = -1, const std::function<void()>& beforeWait = {})
{
    int report[2];
    if (pipe(report) != 0) {
        return {"no pipe"};
    }
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return {"no child"};
    }
    if (child == 0) {
        close(report[0]);
        const std::string text = answer();
        const bool written = write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(written ? 0 : 1);
    }
    close(report[1]);
    PipeText read = readPipe(report[0], boundMilliseconds);
    if (beforeWait) {
        beforeWait();
    }
    waitpid(child, nullptr, 0);
    return read;
}

// Where a child's standard output goes.
enum class Output {
    pipe,       // to ProgramRun::output
    full,       // /dev/full
    closedPipe, // a pipe nobody reads
    closed,
};

// How a child runs: by default with its standard output to ProgramRun::output, standard error
// the test's own and the test's environment.
struct RunSetting {
    RunSetting& outputTo(Output where)
    {
        output = where;
        return *this;
    }
    RunSetting& capturingErrors()
    {
        errorsCaptured = true;
        return *this;
    }
    RunSetting& with(const std::string& name, const std::string& value)
    {
        environment.emplace_back(name, value);
        return *this;
    }
    RunSetting& without(const std::string& name)
    {
        environment.emplace_back(name, std::nullopt);
        return *this;
    }
    // arrange runs in the child before the rest; false: it failed.
    RunSetting& arrangedBy(std::function<bool()> arrange)
    {
        arranged = std::move(arrange);
        return *this;
    }
    // An alarm ends a child that hangs.
    RunSetting& endedAfter(unsigned seconds)
    {
        alarmSeconds = seconds;
        return *this;
    }

    Output output = Output::pipe;
    bool errorsCaptured = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment; // none: unset
    std::function<bool()> arranged;
    unsigned alarmSeconds = 0; // 0: no alarm
};

struct ProgramRun {
    int exitStatus = -1; // -1: did not exit normally, or what the child was to do first failed (126)
    std::string output;
    std::string errors;
};

// Runs body in a child process with its output, errors and environment as setting says; what
// body answers is the child's exit status.
inline ProgramRun runInChild(const std::function<int()>& body, const RunSetting& setting = {})
{
    int outputEnds[2];
    int errorEnds[2];
    if (pipe2(outputEnds, O_CLOEXEC) != 0) {
        return {};
    }
    if (pipe2(errorEnds, O_CLOEXEC) != 0) {
        close(outputEnds[0]);
        close(outputEnds[1]);
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [name, value] : setting.environment) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        if (setting.errorsCaptured) {
            dup2(errorEnds[1], 2);
        }
        switch (setting.output) {
        case Output::pipe:
            dup2(outputEnds[1], 1);
            break;
        case Output::full:
            dup2(open("/dev/full", O_WRONLY), 1);
            break;
        case Output::closedPipe: {
            int gone[2];
            if (pipe(gone) != 0) {
                _exit(126);
            }
            close(gone[0]);
            dup2(gone[1], 1);
            break;
        }
        case Output::closed:
            close(1);
            break;
        }
        close(outputEnds[0]);
        close(errorEnds[0]);
        if (setting.arranged && !setting.arranged()) {
            _exit(126);
        }
        if (setting.alarmSeconds != 0) {
            alarm(setting.alarmSeconds);
        }
        _exit(body());
    }
    close(outputEnds[1]);
    close(errorEnds[1]);
    ProgramRun run;
    if (child < 0) {
        close(outputEnds[0]);
        close(errorEnds[0]);
        return run;
    }
    run.output = readToEnd(outputEnds[0]);
    run.errors = readToEnd(errorEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitStatus = WIFEXITED(status) && WEXITSTATUS(status) != 126 ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs program with arguments in a session of its own, so it has no controlling terminal, with
// standard input from /dev/null, as runInChild runs a body.
inline ProgramRun runWithoutTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                     const RunSetting& setting = {})
{
    return runInChild(
        [&] {
            setsid();
            dup2(open("/dev/null", O_RDONLY), 0);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            return 127;
        },
        setting);
}

} // namespace kestra::testing
