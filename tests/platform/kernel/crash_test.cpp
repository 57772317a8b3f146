// A process killed while it holds a named object releases it, as a dead process's handles close.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/kernel/named_event.h"
#include "platform/kernel/named_mutex.h"
#include "platform/kernel/named_semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

struct CrashCase {
    const char* kind;
    std::function<bool()> held;   // true while the holder lives
    std::function<bool()> freed;  // true once it was killed
};

bool memory_is_fresh() {
    bool existed = true;
    auto m = SharedMemory::create("crash", 527000, &existed);
    auto v = m ? m->map() : std::nullopt;
    return v && !existed && v->data()[0] == std::byte{0} && v->data()[526999] == std::byte{0};
}

// Starts the helper holding one kind of object named "crash" and waits until it has it.
std::optional<Process> start_holder(const char* kind) {
    const auto ready = temp_dir() / (std::string(kind) + ".ready");
    const auto line =
        quote_command_line({(test::bin_dir() / "vqr_test_object_holder").string(), kind, "crash", ready.string()});
    std::optional<Process> holder = line ? Process::start(*line) : std::nullopt;
    if (!holder || !test::wait_until([&] { return file_exists(ready) || holder->wait(0); }, 10000)) return std::nullopt;
    if (!file_exists(ready)) {
        ADD_FAILURE() << "holder exited with " << holder->exit_code().value_or(-1);
        return std::nullopt;
    }
    return holder;
}

void kill_holder(Process& holder) {
    ASSERT_EQ(::kill(static_cast<pid_t>(holder.id()), SIGKILL), 0);
    ASSERT_TRUE(holder.wait(10000));
    EXPECT_EQ(holder.exit_code(), 128 + SIGKILL);
}

TEST(KilledHolder, ReleasesEveryKindOfObject) {
    const CrashCase cases[] = {
        {"mutex-owned",
         [] {
             auto m = NamedMutex::open("crash");
             return m && !m->lock(0);
         },
         [] {
             auto m = NamedMutex::create("crash");
             return m && m->lock(0);
         }},
        {"mutex-handle", [] { return NamedMutex::exists("crash"); }, [] { return !NamedMutex::exists("crash"); }},
        {"semaphore",
         [] {
             auto s = NamedSemaphore::open("crash");
             return s && !s->try_acquire();
         },
         [] {
             auto s = NamedSemaphore::create("crash");
             return s && s->try_acquire();
         }},
        {"event",
         [] {
             auto e = NamedEvent::open("crash");
             return e && e->wait(0);
         },
         [] { return !NamedEvent::open("crash").has_value(); }},
        {"memory",
         [] {
             auto m = SharedMemory::open("crash");
             auto v = m ? m->map(526999, 1) : std::nullopt;
             return v && v->data()[0] == std::byte{0x5A};
         },
         [] {
             // Opening finds no holder and clears away the dead holder's segment.
             const bool gone = !SharedMemory::open("crash").has_value() &&
                               !std::filesystem::exists("/dev/shm/vqr-" + root_tag() + "-shm.crash");
             return gone && memory_is_fresh();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto holder = start_holder(c.kind);
        ASSERT_TRUE(holder.has_value());
        EXPECT_TRUE(c.held());
        kill_holder(*holder);
        EXPECT_TRUE(c.freed());
    }
}

// Nothing bumps the wake word when a holder dies; the waiters watch the holders and wake at once.
TEST(KilledHolder, EndsTheWaitsForWhatItHeld) {
    struct WaitCase {
        const char* kind;
        std::function<bool()> wait;  // with a limit far beyond the test's
    };
    const WaitCase cases[] = {
        {"mutex-owned",
         [] {
             auto m = NamedMutex::open("crash");
             return m && m->lock(60000);
         }},
        {"mutex-handle", [] { return NamedMutex::wait_while_exists("crash", 60000); }},
        {"semaphore",
         [] {
             auto s = NamedSemaphore::open("crash");
             return s && s->acquire(60000);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto holder = start_holder(c.kind);
        ASSERT_TRUE(holder.has_value());
        const auto start = std::chrono::steady_clock::now();
        auto waited = std::async(std::launch::async, c.wait);
        // Well inside the wait before the holder goes.
        EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
        kill_holder(*holder);
        EXPECT_TRUE(waited.get());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}

}  // namespace
}  // namespace vqr::platform
