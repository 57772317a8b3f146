/*
 * Runs a real child process for tests through posix_spawn, with stdin from /dev/null and stdout
 * and stderr either on close-on-exec pipes or inherited. collect polls the open pipes, and drain
 * appends what arrives to out_buf_ or err_buf_, closing a pipe at end of file. reap waits for the
 * child and records its status. read_line, wait_exit and finish combine the two; once the child is
 * reaped, pid_ is -1, so kill and the destructor's kill_now no longer signal that id.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace vqr::test {

namespace {

using Clock = std::chrono::steady_clock;

// Reads what is available from `fd` into `buf`; closes the descriptor and sets it to -1 at EOF.
void drain(int& fd, std::string& buf) {
    char chunk[4096];
    // Each call does one read of at most 4096 bytes; poll reports the pipe again when more is
    // waiting.
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
        buf.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        ::close(fd);
        fd = -1;
    }
}

// Milliseconds left until `deadline` for poll: -1 without one, 0 once it passed.
int left_ms(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    // duration_cast truncates, so 0.9 ms left already gives 0, which wait_exit takes as the
    // deadline having passed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::optional<Clock::time_point> deadline_in(int timeout_ms) {
    if (timeout_ms < 0) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(timeout_ms);
}

std::vector<std::string> program_and_args(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args)
    : ChildProcess(program_and_args(program, args), Output::Piped) {}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) : ChildProcess(argv, Output::Inherited) {}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, Output output) {
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (output == Output::Piped) {
        // O_CLOEXEC keeps the pipe ends out of the child, except as the descriptors 1 and 2 that
        // dup2 gives it, and out of any other program started meanwhile.
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        if (::pipe2(err, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            throw std::runtime_error("pipe failed");
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output == Output::Piped) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // args[0] is used as a path, because posix_spawn does not search PATH.
    const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without closing the parent's write ends, the pipes would never reach end of file.
    if (output == Output::Piped) {
        ::close(out[1]);
        ::close(err[1]);
        out_fd_ = out[0];
        err_fd_ = err[0];
    }
    // posix_spawn returns the error number instead of setting errno; a constructor that throws
    // runs no destructor, so the pipes are closed here and pid_ is reset.
    if (rc != 0) {
        pid_ = -1;
        if (out_fd_ >= 0) ::close(out_fd_);
        if (err_fd_ >= 0) ::close(err_fd_);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
}

ChildProcess::~ChildProcess() {
    kill_now();
    if (out_fd_ >= 0) ::close(out_fd_);
    if (err_fd_ >= 0) ::close(err_fd_);
}

void ChildProcess::kill(int signal) {
    // Once reaped, the id may be another process's (and -1 would signal every process of ours).
    if (pid_ > 0) ::kill(pid_, signal);
}

void ChildProcess::kill_now() {
    kill(SIGKILL);
    reap(true);
}

int ChildProcess::wait_exit(int timeout_ms) {
    const auto deadline = deadline_in(timeout_ms);
    // collect waits up to 2 ms, emptying the pipes so the child never blocks on a full one; a
    // time-out of -1 never reaches 0, so it waits for ever.
    while (!reap(false)) {
        if (left_ms(deadline) == 0) return -1;
        collect(2);
    }
    return status_ && WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
}

std::optional<std::string> ChildProcess::read_line(int timeout_ms) {
    const auto deadline = deadline_in(timeout_ms);
    for (;;) {
        // Lines already buffered come first, even after the pipe closed; a last line without a
        // newline is never returned here but stays in the buffer for finish.
        const std::size_t nl = out_buf_.find('\n');
        if (nl != std::string::npos) {
            std::string line = out_buf_.substr(0, nl);
            out_buf_.erase(0, nl + 1);
            return line;
        }
        // Inherited output has no pipe and gives nullopt at once; data that arrives only on
        // stderr, or a line that is still partial, goes round the loop again.
        if (out_fd_ < 0 || !collect(left_ms(deadline))) return std::nullopt;
    }
}

ChildProcess::Result ChildProcess::finish() {
    while (out_fd_ >= 0 || err_fd_ >= 0) collect(-1);
    reap(true);
    // A child ended by SIGKILL gives exit_code -1 and signal 9; a status left unknown by a failed
    // wait gives -1 and 0.
    Result result{-1, 0, std::move(out_buf_), std::move(err_buf_)};
    out_buf_.clear();
    err_buf_.clear();
    if (status_ && WIFEXITED(*status_)) result.exit_code = WEXITSTATUS(*status_);
    if (status_ && WIFSIGNALED(*status_)) result.signal = WTERMSIG(*status_);
    return result;
}

bool ChildProcess::collect(int timeout_ms) {
    // poll skips the closed (negative) descriptors.
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready == 0) return false;
    if (ready < 0) {
        if (errno != EINTR) throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
        return true;  // the caller looks again
    }
    // revents also reports a hang-up or an error, where drain's read returns 0 or fails and then
    // closes the pipe.
    if (fds[0].revents) drain(out_fd_, out_buf_);
    if (fds[1].revents) drain(err_fd_, err_buf_);
    return true;
}

bool ChildProcess::reap(bool block) {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t rc;
    while ((rc = ::waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (rc == 0) return false;
    // A failed wait leaves the status unknown: the child counts as ended abnormally.
    if (rc == pid_) status_ = status;
    pid_ = -1;
    return true;
}

ChildProcess::Result run_program(const std::filesystem::path& program, const std::vector<std::string>& args) {
    return ChildProcess(program, args).finish();
}

Traced trace_program(const std::vector<std::string>& argv, const std::string& calls, const std::filesystem::path& log) {
    // LeakSanitizer cannot run under a tracer: a sanitized build checks for leaks in other tests.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // Any existing ASAN_OPTIONS are kept, with detect_leaks=0 appended; strace's -E sets that
    // variable for the traced program.
    const std::string no_leak_check = std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":detect_leaks=0";
    std::vector<std::string> args = {"-f", "-y", "-o", log.string(), "-e", calls, "-E", no_leak_check};
    args.insert(args.end(), argv.begin(), argv.end());
    Traced traced{run_program("/usr/bin/strace", args), {}};
    std::ifstream in(log);
    // The run's result is kept whatever its exit code; a missing log leaves calls empty.
    for (std::string line; std::getline(in, line);) traced.calls.push_back(line);
    return traced;
}

}  // namespace vqr::test
