#pragma once
// A real child process for tests, started with posix_spawn and stdin from /dev/null. Its stdout
// and stderr go either to pipes the test reads, or to the test's own, for children nobody reads
// (a pipe nobody empties would block them once full).
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vqr::test {

class ChildProcess {
public:
    // Starts `program` with `args` (argv[1]...), stdout and stderr on pipes.
    // Throws std::runtime_error when the program cannot be started.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args);
    // Starts the program `argv[0]` with `argv` as it is; stdout and stderr are the test's own.
    // Throws std::runtime_error when the program cannot be started.
    explicit ChildProcess(const std::vector<std::string>& argv);
    // Kills (SIGKILL) and reaps a child that is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The child's process id; -1 once it was reaped.
    pid_t pid() const { return pid_; }
    // Sends `signal` to a child that was not yet reaped.
    void kill(int signal);
    // Kills the child (SIGKILL) and reaps it.
    void kill_now();
    // The exit code once the child ends within `timeout_ms`; -1 on time-out or when a signal
    // ended it. Output on pipes is collected meanwhile, so the child never blocks on it.
    int wait_exit(int timeout_ms);

    // The next line of the child's stdout without its newline; nullopt at end of output or when
    // no whole line came within `timeout_ms` (-1: no limit).
    std::optional<std::string> read_line(int timeout_ms = -1);

    struct Result {
        int exit_code;  // -1 when a signal ended the child
        int signal;     // the signal, 0 when it exited
        std::string out;
        std::string err;
    };
    // Collects the rest of stdout and stderr and waits for the child to end.
    Result finish();

private:
    enum class Output { Piped, Inherited };
    ChildProcess(const std::vector<std::string>& argv, Output output);

    // Reads what arrives on the pipes within `timeout_ms` (-1: no limit); false when nothing did.
    // Sleeps for the time-out when no pipe is open.
    bool collect(int timeout_ms);
    // Reaps the child if it ended (waiting for it when `block`); true once it is reaped.
    bool reap(bool block);

    pid_t pid_ = -1;
    std::optional<int> status_;  // waitpid's status of the reaped child
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string out_buf_;
    std::string err_buf_;
};

// Runs the program to its end.
ChildProcess::Result run_program(const std::filesystem::path& program, const std::vector<std::string>& args);

// What a program does, as strace records it: the program (`argv`) runs under /usr/bin/strace,
// followed into every process and thread it starts, and `calls` are its system calls of the
// kinds strace's "-e" names (e.g. "trace=fsync,fdatasync"), one a line, descriptors with their
// paths. The log is kept in `log`.
struct Traced {
    ChildProcess::Result run;
    std::vector<std::string> calls;
};
Traced trace_program(const std::vector<std::string>& argv, const std::string& calls, const std::filesystem::path& log);

}  // namespace vqr::test
