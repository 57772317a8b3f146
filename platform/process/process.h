#pragma once
// Starting programs and following processes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/kernel/wait.h"

namespace vqr::platform {

// A program this process started. Closing the handle does not stop the program; its exit status
// is then collected without waiting, so finished programs never linger as zombies.
class Process {
public:
    // Starts the program of a Windows-style command line (split_command_line) with the rest as its
    // arguments, directly (never through a shell) and without waiting for it. The program is an
    // absolute path, a path relative to the working folder when it contains a slash, or a bare file
    // name searched in the absolute folders of PATH. On failure `error` (when given) gets the errno
    // value: ENOENT no such program, EACCES not executable, EINVAL an empty command line.
    // The program inherits this process's environment with the "NAME=value" entries of
    // `environment` set over it.
    static std::optional<Process> start(std::string_view commandLine, int* error = nullptr,
                                        std::span<const std::string> environment = {});

    Process(Process&& o) noexcept;
    Process& operator=(Process&& o) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    std::uint32_t id() const { return static_cast<std::uint32_t>(pid_); }

    // Waits until the program has ended, within `timeoutMs` (kInfinite: no limit); true when ended.
    bool wait(std::uint32_t timeoutMs);

    // The exit code once the program has ended (128 + signal number when a signal ended it);
    // nullopt while it runs.
    std::optional<int> exit_code();

private:
    explicit Process(int pid) : pid_(pid) {}
    bool collect(bool block);
    void release();

    int pid_ = -1;  // the POSIX pid
    std::optional<int> exitCode_;
};

// True when a process with this id runs (a finished process not yet collected does not count).
bool process_alive(std::uint32_t pid);

// Waits until the process with this id has ended, within `timeoutMs`; true when it has ended or
// does not exist. Works for any process, not only children; does not collect a child's status.
bool wait_for_process(std::uint32_t pid, std::uint32_t timeoutMs);

}  // namespace vqr::platform
