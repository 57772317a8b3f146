/*
 * Tests Process and the process helpers by starting the vqr_test_child helper, whose modes write
 * their arguments or environment to a file, exit with a chosen code, or sleep until killed. line()
 * quotes the child's path plus a mode into one command line, so the child receives that list
 * unchanged. The tests cover passing arguments without a shell, environment overrides, exit codes,
 * the errno for programs that cannot start, the PATH search, timed waits, killed children, waits
 * without pid file descriptors, and the collecting of ended children. Several tests change PATH,
 * the working folder or environment variables and set them back before finishing.
 */
#include "platform/process/process.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/kernel/wait.h"
#include "platform/process/command_line.h"
#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// The helper program built beside the tests.
std::string child() { return (test::bin_dir() / "vqr_test_child").string(); }

// value() throws if quoting is refused. That cannot happen here, because the child's path has no
// quote.
std::string line(std::vector<std::string> args) {
    args.insert(args.begin(), child());
    return quote_command_line(args).value();
}

// /proc/<pid> still exists for a child that has ended but not been collected, so this separates a
// collected child from a zombie.
bool proc_entry_exists(std::uint32_t pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

TEST(Process, PassesArgumentsExactlyAndWithoutAShell) {
    const auto out = temp_dir() / "args.out";
    // The arguments hold blanks, quotes, trailing backslashes and shell characters. A shell would
    // expand or split "$HOME", "*" and "a;b|c", so getting them back unchanged shows no shell was
    // used.
    const std::vector<std::string> args = {"two words", "", "quote\"inside", "back\\slash\\", "$HOME", "*", "a;b|c", "\xC3\xA4"};
    std::vector<std::string> all = {"args", out.string()};
    all.insert(all.end(), args.begin(), args.end());
    auto p = Process::start(line(all));
    ASSERT_TRUE(p.has_value());
    EXPECT_GT(p->id(), 0u);
    ASSERT_TRUE(p->wait(10000));
    EXPECT_EQ(p->exit_code(), 0);
    std::string expected;
    // The child writes each argument followed by a NUL, in order, so the expected file content is
    // built the same way.
    for (const auto& a : args) expected.append(a).push_back('\0');
    EXPECT_EQ(read_file(out), expected);
}

TEST(Process, TheProgramGetsThisEnvironmentWithTheGivenVariablesSetOverIt) {
    const auto out = temp_dir() / "env.out";
    ::setenv("VQR_TEST_KEPT", "kept", 1);
    ::setenv("VQR_TEST_CHANGED", "old", 1);
    ::unsetenv("VQR_TEST_ADDED");
    // The first '=' separates the name from the value, so VQR_TEST_ADDED gets the value "a=b".
    // VQR_TEST_CHANGED is overridden, and VQR_TEST_KEPT is inherited.
    const std::vector<std::string> environment = {"VQR_TEST_CHANGED=new", "VQR_TEST_ADDED=a=b"};
    auto p = Process::start(line({"env", out.string(), "VQR_TEST_KEPT", "VQR_TEST_CHANGED", "VQR_TEST_ADDED"}), nullptr,
                            environment);
    ASSERT_TRUE(p.has_value());
    ASSERT_TRUE(p->wait(10000));
    EXPECT_EQ(p->exit_code(), 0);
    EXPECT_EQ(read_file(out), "VQR_TEST_KEPT=kept\0VQR_TEST_CHANGED=new\0VQR_TEST_ADDED=a=b\0"s);
    // The overrides apply only to the child. This process still sees its own value.
    EXPECT_STREQ(std::getenv("VQR_TEST_CHANGED"), "old") << "this process keeps its own";
    ::unsetenv("VQR_TEST_KEPT");
    ::unsetenv("VQR_TEST_CHANGED");
}

TEST(Process, ReportsExitCodes) {
    // 255 is the largest exit code a process can report.
    for (const int code : {0, 1, 42, 255}) {
        auto p = Process::start(line({"exit", std::to_string(code)}));
        ASSERT_TRUE(p.has_value());
        ASSERT_TRUE(p->wait(kInfinite));
        EXPECT_EQ(p->exit_code(), code);
        // Once the child has been collected, later waits keep answering true at once.
        EXPECT_TRUE(p->wait(0));  // stays ended
    }
}

TEST(Process, FailsClearlyWhenTheProgramCannotStart) {
    // The shell script is not marked executable, so starting it gives EACCES. The file made
    // executable below holds no valid program and no "#!" line, so it gives ENOEXEC.
    const auto plain = temp_dir() / "not-executable";
    ASSERT_TRUE(write_file(plain, "#!/bin/sh\nexit 0\n"));
    const auto script = temp_dir() / "no-interpreter-needed";
    ASSERT_TRUE(write_file(script, "not a program"));
    ::chmod(script.c_str(), 0700);
    struct Case {
        std::string line;
        int error;
    };
    // A directory gives EACCES, an empty line gives EINVAL, and an empty quoted program name gives
    // ENOENT like a missing file.
    const Case cases[] = {
        {(temp_dir() / "missing").string() + " a", ENOENT},
        {plain.string(), EACCES},
        {temp_dir().string(), EACCES},
        {script.string(), ENOEXEC},
        {"vqr-no-such-program-anywhere", ENOENT},
        {"", EINVAL},
        {"\"\" a", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        int error = 0;
        EXPECT_FALSE(Process::start(c.line, &error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

TEST(Process, BareNamesComeFromAbsolutePathFoldersNeverTheWorkingFolder) {
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const auto savedCwd = std::filesystem::current_path();
    std::filesystem::current_path(test::bin_dir());

    ::setenv("PATH", ".::bin", 1);
    int error = 0;
    EXPECT_FALSE(Process::start("vqr_test_child exit 7", &error).has_value());
    EXPECT_EQ(error, ENOENT);

    ::setenv("PATH", ("/nonexistent:" + test::bin_dir().string()).c_str(), 1);
    auto p = Process::start("vqr_test_child exit 7");
    // PATH and the working folder are restored before the assertions, so a failed ASSERT does not
    // leave them changed for later tests.
    std::filesystem::current_path(savedCwd);
    ::setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(p.has_value());
    ASSERT_TRUE(p->wait(10000));
    EXPECT_EQ(p->exit_code(), 7);
}

TEST(Process, WaitsWithTimeoutsAndSeesKilledPrograms) {
    auto p = Process::start(line({"sleep"}));
    ASSERT_TRUE(p.has_value());
    const std::uint32_t pid = p->id();
    EXPECT_TRUE(process_alive(pid));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(p->wait(50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_FALSE(p->exit_code().has_value());
    // wait_for_process waits by pid alone, without the Process handle, and also times out while
    // the child sleeps.
    EXPECT_FALSE(wait_for_process(pid, 20));

    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    EXPECT_TRUE(wait_for_process(pid, 10000));
    // The killed child is a zombie here, but process_alive already answers false for it.
    EXPECT_FALSE(process_alive(pid));  // ended, though not yet collected
    ASSERT_TRUE(p->wait(0));
    // Death by a signal is reported as 128 plus the signal number, 137 for SIGKILL.
    EXPECT_EQ(p->exit_code(), 128 + SIGKILL);
    // The wait collected the child, so its /proc entry is gone.
    EXPECT_FALSE(proc_entry_exists(pid));
}

// Refuses pidfd_open to this thread and to the threads and processes it starts later, as a kernel
// before 5.3 or a sandbox does.
bool refuse_pid_file_descriptors() {
    // The filter loads the system call number. For pidfd_open it answers the error ENOSYS, and
    // every other call is allowed.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // The no-new-privileges flag lets an unprivileged process install a seccomp filter. The filter
    // then applies to this thread and to everything it starts later.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Without pid file descriptors a timed wait still blocks until the program ends or the time is up.
// In a child of the test, so the refusal ends with it; exit 0 when all went as it should.
TEST(Process, TimedWaitsBlockAlsoWithoutPidFileDescriptors) {
    // EXPECT_EXIT runs the block in a child of the test, so the refusal never reaches other tests.
    // Exit codes 2 to 5 name the step that failed: 2 means the refusal did not take effect, 3 the
    // start, 4 a wait that was not a single timed sleep, 5 the exit code after the kill.
    EXPECT_EXIT(
        {
            if (!refuse_pid_file_descriptors() || open_pidfd(static_cast<int>(::getpid())) || errno != ENOSYS)
                std::_Exit(2);
            auto p = Process::start(line({"sleep"}));
            if (!p) std::_Exit(3);
            rusage before{};
            rusage after{};
            ::getrusage(RUSAGE_THREAD, &before);
            const auto start = std::chrono::steady_clock::now();
            const bool ended = p->wait(300);
            const auto took = std::chrono::steady_clock::now() - start;
            ::getrusage(RUSAGE_THREAD, &after);
            if (ended || took < 300ms || after.ru_nvcsw - before.ru_nvcsw > 3) std::_Exit(4);
            ::kill(static_cast<pid_t>(p->id()), SIGKILL);
            if (!p->wait(10000) || p->exit_code() != 128 + SIGKILL) std::_Exit(5);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Process, AliveAnswersForAnyProcess) {
    EXPECT_TRUE(process_alive(static_cast<std::uint32_t>(::getpid())));
    // Pid 1 always exists on Linux.
    EXPECT_TRUE(process_alive(1));
    EXPECT_FALSE(process_alive(0));
    // A pid this large cannot exist. Waiting for a process that does not exist answers true at
    // once.
    EXPECT_FALSE(process_alive(0xFFFFFFF0u));
    EXPECT_TRUE(wait_for_process(0xFFFFFFF0u, 0));
}

TEST(Process, ClosedHandlesLeaveNoZombies) {
    // Ended before the handle closes: collected by the close.
    std::uint32_t pid = 0;
    {
        auto p = Process::start(line({"exit", "3"}));
        ASSERT_TRUE(p.has_value());
        pid = p->id();
        // The child has ended but is not collected. Closing the handle at the end of this block
        // has to collect it.
        ASSERT_TRUE(wait_for_process(pid, 10000));
    }
    EXPECT_FALSE(proc_entry_exists(pid));

    // Still running when the handle closes: collected by a later start once it has ended.
    {
        auto p = Process::start(line({"sleep"}));
        ASSERT_TRUE(p.has_value());
        pid = p->id();
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(wait_for_process(pid, 10000));
    EXPECT_TRUE(proc_entry_exists(pid));  // a zombie until collected
    auto next = Process::start(line({"exit", "0"}));
    ASSERT_TRUE(next.has_value());
    EXPECT_FALSE(proc_entry_exists(pid));
    EXPECT_TRUE(next->wait(10000));
}

}  // namespace
}  // namespace vqr::platform
