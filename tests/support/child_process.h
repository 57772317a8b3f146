#pragma once
// A real child process for tests: started with posix_spawn, stdout and stderr on pipes.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vqr::test {

class ChildProcess {
public:
    // Starts `program` with `args` (argv[1]...), the test's environment and stdin from /dev/null.
    // Throws std::runtime_error when the program cannot be started.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args);
    // Kills and reaps a child that is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of the child's stdout without its newline; nullopt at end of output.
    std::optional<std::string> read_line();
    void kill(int signal);

    struct Result {
        int exit_code;  // -1 when a signal ended the child
        int signal;     // the signal, 0 when it exited
        std::string out;
        std::string err;
    };
    // Collects the rest of stdout and stderr and waits for the child to end.
    Result finish();

private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string out_buf_;
};

// Runs the program to its end.
ChildProcess::Result run_program(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace vqr::test
