// A process killed while it holds a named object releases it, as a dead process's handles close.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/kernel/named_event.h"
#include "platform/kernel/named_mutex.h"
#include "platform/kernel/named_semaphore.h"
#include "platform/kernel/shared_memory.h"
#include "platform/kernel/wait.h"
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
        const auto ready = temp_dir() / (std::string(c.kind) + ".ready");
        const auto line = quote_command_line(
            {(test::bin_dir() / "vqr_test_object_holder").string(), c.kind, "crash", ready.string()});
        ASSERT_TRUE(line.has_value());
        auto holder = Process::start(*line);
        ASSERT_TRUE(holder.has_value());
        ASSERT_TRUE(poll_until(10000, [&] { return file_exists(ready) || holder->wait(0); }));
        ASSERT_TRUE(file_exists(ready)) << "holder exited with " << holder->exit_code().value_or(-1);
        EXPECT_TRUE(c.held());

        ASSERT_EQ(::kill(static_cast<pid_t>(holder->id()), SIGKILL), 0);
        ASSERT_TRUE(holder->wait(10000));
        EXPECT_EQ(holder->exit_code(), 128 + SIGKILL);
        EXPECT_TRUE(c.freed());
    }
}

}  // namespace
}  // namespace vqr::platform
