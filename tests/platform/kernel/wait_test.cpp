// Waits on kernel objects sleep in the kernel until the object changes: a wait that runs out its
// time wakes a handful of times at most, never every few milliseconds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/core/root.h"
#include "platform/core/unique_fd.h"
#include "platform/kernel/named_event.h"
#include "platform/kernel/named_mutex.h"
#include "platform/kernel/named_semaphore.h"
#include "platform/kernel/object_file.h"
#include "platform/kernel/wait.h"

namespace vqr::platform {
namespace {

using namespace std::chrono_literals;

struct Slept {
    bool result = true;
    std::chrono::steady_clock::duration took{};
    long wakeups = 0;  // voluntary context switches of the waiting thread
};

// Runs `wait` on a thread of its own, which counts only its own context switches.
Slept measure(const std::function<bool()>& wait) {
    Slept s;
    std::thread([&] {
        rusage before{};
        rusage after{};
        ::getrusage(RUSAGE_THREAD, &before);
        const auto start = std::chrono::steady_clock::now();
        s.result = wait();
        s.took = std::chrono::steady_clock::now() - start;
        ::getrusage(RUSAGE_THREAD, &after);
        s.wakeups = after.ru_nvcsw - before.ru_nvcsw;
    }).join();
    return s;
}

TEST(KernelWaits, ATimedOutWaitSleepsThroughout) {
    auto event = NamedEvent::create("sleep", EventReset::manual, false);
    auto owner = NamedMutex::create("sleep", nullptr, true);
    auto waiter = NamedMutex::open("sleep");
    auto holder = NamedSemaphore::create("sleep");
    auto other = NamedSemaphore::open("sleep");
    ASSERT_TRUE(event && owner && waiter && holder && other);
    ASSERT_TRUE(holder->try_acquire());
    struct Case {
        const char* kind;
        std::function<bool()> wait;
    };
    const Case cases[] = {
        {"event", [&] { return event->wait(300); }},
        {"mutex", [&] { return waiter->lock(300); }},
        {"semaphore", [&] { return other->acquire(300); }},
        {"mutex exists", [] { return NamedMutex::wait_while_exists("sleep", 300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Slept s = measure(c.wait);
        EXPECT_FALSE(s.result);
        EXPECT_GE(s.took, 300ms);
        EXPECT_LE(s.wakeups, 3);
    }
}

TEST(KernelWaits, AChangeWakesTheSleeperAtOnce) {
    auto event = NamedEvent::create("change", EventReset::automatic, false);
    auto owner = NamedMutex::create("change", nullptr, true);
    auto waiter = NamedMutex::open("change");
    ASSERT_TRUE(event && owner && waiter);
    struct Case {
        const char* kind;
        std::function<bool()> wait;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"event set", [&] { return event->wait(20000); }, [&] { event->set(); }},
        {"mutex unlocked", [&] { return waiter->lock(20000) && waiter->unlock(); }, [&] { owner->unlock(); }},
        {"last handle closed", [] { return NamedMutex::wait_while_exists("change", 20000); },
         [&] {
             owner.reset();
             waiter.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::thread changer([&] {
            std::this_thread::sleep_for(100ms);
            c.change();
        });
        const Slept s = measure(c.wait);
        changer.join();
        EXPECT_TRUE(s.result);
        EXPECT_LT(s.took, 5s);
        EXPECT_LE(s.wakeups, 3);
    }
}

// A handle of an older build: the file holds the kind's state alone (no wake word), and the
// handle takes only its handle byte.
TEST(KernelWaits, FilesOfAnOlderBuildStillOpen) {
    struct Case {
        kernel::ObjectKind kind;
        std::string_view state;
        std::function<void()> use;
    };
    const Case cases[] = {
        {kernel::ObjectKind::event, std::string_view("\1\1", 2),  // signalled, manual reset
         [] {
             auto e = NamedEvent::open("older");
             ASSERT_TRUE(e.has_value());
             EXPECT_TRUE(e->wait(0));
             EXPECT_TRUE(e->wait(0));
             ASSERT_TRUE(e->reset());
             EXPECT_FALSE(e->wait(30));
             std::thread setter([] {
                 std::this_thread::sleep_for(50ms);
                 NamedEvent::open("older")->set();
             });
             EXPECT_TRUE(e->wait(20000));
             setter.join();
         }},
        {kernel::ObjectKind::mutex,
         {},
         [] {
             auto m = NamedMutex::open("older");
             ASSERT_TRUE(m.has_value());
             EXPECT_TRUE(m->lock(0));
             EXPECT_FALSE(NamedMutex::open("older")->lock(30));
             EXPECT_TRUE(m->unlock());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const auto path = objects_dir() / kernel::object_name(c.kind, "older");
        const UniqueFd old(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_TRUE(old);
        ASSERT_EQ(::pwrite(old.get(), c.state.data(), c.state.size(), 0), static_cast<ssize_t>(c.state.size()));
        struct flock handle {};
        handle.l_type = F_RDLCK;
        handle.l_whence = SEEK_SET;
        handle.l_start = kernel::kHandleByte;
        handle.l_len = 1;
        ASSERT_EQ(::fcntl(old.get(), F_OFD_SETLK, &handle), 0);
        c.use();
        // The older handle still finds the state where it was (the event was set again last).
        char first[2] = {};
        EXPECT_EQ(::pread(old.get(), first, c.state.size(), 0), static_cast<ssize_t>(c.state.size()));
        EXPECT_EQ(std::string_view(first, c.state.size()), c.state);
    }
}

}  // namespace
}  // namespace vqr::platform
