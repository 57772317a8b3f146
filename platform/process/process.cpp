#include "platform/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/unique_fd.h"
#include "platform/kernel/wait.h"
#include "platform/process/command_line.h"

extern char** environ;

namespace vqr::platform {
namespace {

// Children whose handle closed while they still ran; collected at the next chance.
std::mutex g_orphansLock;
std::vector<pid_t> g_orphans;

void collect_orphans() {
    std::lock_guard guard(g_orphansLock);
    std::erase_if(g_orphans, [](pid_t pid) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

// The program file: a path as given when it has a slash, else the first regular file of that name
// in an absolute PATH folder (relative PATH entries would mean the working folder).
std::optional<std::string> resolve_program(const std::string& program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string::npos) return program;
    const char* env = std::getenv("PATH");
    const std::string_view path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t end = std::min(path.find(':', from), path.size());
        const std::string_view dir = path.substr(from, end - from);
        from = end + 1;
        if (dir.empty() || dir.front() != '/') continue;
        std::string candidate = std::string(dir) + "/" + program;
        if (file_exists(candidate)) return candidate;
    }
    return std::nullopt;
}

struct SpawnAttr {
    posix_spawnattr_t attr;
    SpawnAttr() { posix_spawnattr_init(&attr); }
    ~SpawnAttr() { posix_spawnattr_destroy(&attr); }
    SpawnAttr(const SpawnAttr&) = delete;
    SpawnAttr& operator=(const SpawnAttr&) = delete;
};

// Waits until `fd` is readable (a pid fd becomes readable when its process ends).
bool wait_readable(int fd, std::uint32_t timeoutMs) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int slice = -1;
        if (timeoutMs != kInfinite) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
            slice = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, slice);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
        if (r == 0 && timeoutMs != kInfinite && clock::now() >= deadline) return false;
    }
}

// This process's environment with `changes` ("NAME=value") set over it.
std::vector<std::string> environment_with(std::span<const std::string> changes) {
    const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        if (std::none_of(changes.begin(), changes.end(),
                         [&](const std::string& c) { return name_of(c) == name_of(entry); })) {
            entries.emplace_back(entry);
        }
    }
    entries.insert(entries.end(), changes.begin(), changes.end());
    return entries;
}

// Waits for the end of the child `pid` without a pid file descriptor (a kernel before 5.3, a
// sandbox that refuses it, no descriptor left): a thread of its own blocks in waitid, which leaves
// the child to be collected. After a timeout the thread stays until the child ends.
bool wait_exit_on_thread(pid_t pid, std::uint32_t timeoutMs) {
    struct Exit {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };
    const auto exit = std::make_shared<Exit>();
    try {
        std::thread([pid, exit] {
            siginfo_t info{};
            while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
            }
            {
                std::lock_guard guard(exit->lock);
                exit->done = true;
            }
            exit->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock lock(exit->lock);
    return exit->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return exit->done; });
}

}  // namespace

std::optional<Process> Process::start(std::string_view commandLine, int* error,
                                      std::span<const std::string> environment) {
    collect_orphans();
    const auto fail = [error](int code) -> std::optional<Process> {
        if (error) *error = code;
        return std::nullopt;
    };
    std::vector<std::string> args = split_command_line(commandLine);
    if (args.empty()) return fail(EINVAL);
    const auto program = resolve_program(args.front());
    if (!program) return fail(ENOENT);

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The program starts with default signal handling and nothing blocked, whatever this process set.
    SpawnAttr spawn;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&spawn.attr, &none);
    posix_spawnattr_setsigdefault(&spawn.attr, &all);
    posix_spawnattr_setflags(&spawn.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> entries = environment_with(environment);
    std::vector<char*> envp;
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program->c_str(), nullptr, &spawn.attr, argv.data(), envp.data());
    if (rc != 0) return fail(rc);
    return Process(pid);
}

Process::Process(Process&& o) noexcept : pid_(std::exchange(o.pid_, -1)), exitCode_(o.exitCode_) {}

Process& Process::operator=(Process&& o) noexcept {
    if (this != &o) {
        release();
        pid_ = std::exchange(o.pid_, -1);
        exitCode_ = o.exitCode_;
    }
    return *this;
}

Process::~Process() { release(); }

void Process::release() {
    if (pid_ > 0 && !exitCode_ && !collect(false)) {
        std::lock_guard guard(g_orphansLock);
        g_orphans.push_back(pid_);
    }
    pid_ = -1;
}

bool Process::collect(bool block) {
    if (exitCode_) return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (r < 0) {
        exitCode_ = -1;  // collected elsewhere (ECHILD): it has ended, its code is lost
    }
    return exitCode_.has_value();
}

bool Process::wait(std::uint32_t timeoutMs) {
    if (collect(false)) return true;
    if (timeoutMs == kInfinite) return collect(true);
    const UniqueFd fd = open_pidfd(pid_);
    return (fd ? wait_readable(fd.get(), timeoutMs) : wait_exit_on_thread(pid_, timeoutMs)) && collect(true);
}

std::optional<int> Process::exit_code() {
    collect(false);
    return exitCode_;
}

bool process_alive(std::uint32_t pid) {
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    const auto stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return false;
    // The state follows the command name, which is in parentheses and may itself hold ") ".
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos || close + 2 >= stat->size()) return false;
    const char state = (*stat)[close + 2];
    return state != 'Z' && state != 'X';
}

bool wait_for_process(std::uint32_t pid, std::uint32_t timeoutMs) {
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return true;
    const UniqueFd fd = open_pidfd(static_cast<int>(pid));
    if (!fd) return errno == ESRCH;
    return wait_readable(fd.get(), timeoutMs);
}

}  // namespace vqr::platform
