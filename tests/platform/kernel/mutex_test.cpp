/*
 * Tests named mutexes. Each exact name is its own object, and it exists only while some handle on
 * it is open. The object's file is private and stays under objects_dir of the current root, which
 * VQR_ROOT chooses. Ownership belongs to one handle, is recursive and can be waited for with a
 * timeout. Concurrent creates agree on a single creator and a single owner.
 */
#include "platform/kernel/named_mutex.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/root.h"
#include "platform/kernel/wait.h"
#include "tests/support/test_env.h"

namespace vqr::platform {
namespace {

using namespace std::chrono_literals;

TEST(NamedMutex, NamesAreDistinctObjectsThatLiveWhileAHandleIsOpen) {
    const std::string longBase(300, 'x');
    const std::vector<std::string> names = {
        "VQR3 StartCallingIcon /I",
        "VQR3 StartCallingIcon /i",  // names are exact, like the system's kernel objects
        "/P \\\\server\\printer /M inkorder",
        "..",
        "Drucker \xC3\xA4\xE2\x82\xAC",
        longBase + "a",  // long names are shortened with a hash and must stay apart
        longBase + "b",
        std::string(255, '\xE2'),
    };
    std::vector<NamedMutex> handles;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(NamedMutex::exists(name));
        EXPECT_FALSE(NamedMutex::open(name).has_value());
        bool existed = true;
        auto m = NamedMutex::create(name, &existed);
        ASSERT_TRUE(m.has_value());
        EXPECT_FALSE(existed);
        EXPECT_TRUE(NamedMutex::exists(name));
        // Keeping the handles keeps every object alive while the second loop creates each name
        // again.
        handles.push_back(std::move(*m));
    }
    for (const auto& name : names) {
        bool existed = false;
        auto again = NamedMutex::create(name, &existed);
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(existed) << name;
    }
    handles.clear();
    for (const auto& name : names) EXPECT_FALSE(NamedMutex::exists(name)) << name;
    EXPECT_FALSE(NamedMutex::create("").has_value());
    EXPECT_FALSE(NamedMutex::exists(""));
}

TEST(NamedMutex, ObjectFilesArePrivateAndStayInsideTheRoot) {
    // A name full of '..' parts must still become exactly one file inside objects_dir, never a
    // path leading out of the test root.
    auto m = NamedMutex::create("../../escape/../x");
    ASSERT_TRUE(m.has_value());
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(objects_dir())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::lstat(files[0].c_str(), &st), 0);
    // Only the owning user may read or write the object file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(test::test_root().parent_path() / "escape"));
    m.reset();
    EXPECT_TRUE(std::filesystem::is_empty(objects_dir()));  // the last handle removes its file
}

TEST(NamedMutex, TwoRootsNeverMeet) {
    auto m = NamedMutex::create("shared name");
    ASSERT_TRUE(m.has_value());
    const std::string saved = test::test_root().string();
    ::setenv("VQR_ROOT", (test::test_root() / "other").c_str(), 1);
    EXPECT_FALSE(NamedMutex::exists("shared name"));
    bool existed = true;
    EXPECT_TRUE(NamedMutex::create("shared name", &existed).has_value());
    EXPECT_FALSE(existed);
    ::setenv("VQR_ROOT", saved.c_str(), 1);
}

TEST(NamedMutex, OwnershipIsPerHandleRecursiveAndTimed) {
    // The third argument asks for initial ownership, which this create gets because it made the
    // mutex.
    auto a = NamedMutex::create("owned", nullptr, true);
    auto b = NamedMutex::open("owned");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->owned());
    EXPECT_FALSE(b->owned());
    EXPECT_FALSE(b->unlock());
    EXPECT_FALSE(b->lock(0));
    const auto start = std::chrono::steady_clock::now();
    // A timed lock that fails must have waited at least the whole 60 ms.
    EXPECT_FALSE(b->lock(60));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);

    EXPECT_TRUE(a->lock(0));  // recursion: two unlocks are needed
    EXPECT_TRUE(a->unlock());
    EXPECT_FALSE(b->lock(0));
    EXPECT_TRUE(a->unlock());
    // After the second unlock a owns nothing, so a third unlock fails and b can take the mutex.
    EXPECT_FALSE(a->unlock());
    EXPECT_TRUE(b->lock(0));
    EXPECT_FALSE(a->lock(0));

    // An opener that finds the mutex existing does not take initial ownership.
    bool existed = false;
    auto c = NamedMutex::create("owned", &existed, true);
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(existed);
    EXPECT_FALSE(c->owned());

    // Closing the owning handle frees the mutex.
    b.reset();
    EXPECT_TRUE(c->lock(0));
}

TEST(NamedMutex, WaitersWakeWhenTheOwnerUnlocksOrTheObjectGoes) {
    auto a = NamedMutex::create("wait", nullptr, true);
    ASSERT_TRUE(a.has_value());
    for (const std::uint32_t timeout : {kInfinite, 5000u}) {
        SCOPED_TRACE(timeout);
        auto b = NamedMutex::open("wait");
        ASSERT_TRUE(b.has_value());
        bool got = false;
        // The waiter blocks on b while a owns, first with no limit and then with 5000; a's unlock
        // lets b in, and after b unlocks, a locks again so the next round starts the same way.
        std::thread waiter([&] { got = b->lock(timeout); });
        std::this_thread::sleep_for(30ms);
        EXPECT_TRUE(a->unlock());
        waiter.join();
        EXPECT_TRUE(got);
        EXPECT_TRUE(b->unlock());
        EXPECT_TRUE(a->lock(0));
    }

    // wait_while_exists times out with false while a handle still holds the name, returns true
    // once the closer thread drops the last handle, and returns true at once for a name that was
    // never made.
    EXPECT_FALSE(NamedMutex::wait_while_exists("wait", 40));
    std::thread closer([&] {
        std::this_thread::sleep_for(30ms);
        a.reset();
    });
    EXPECT_TRUE(NamedMutex::wait_while_exists("wait", 5000));
    closer.join();
    EXPECT_TRUE(NamedMutex::wait_while_exists("never made", 0));
}

TEST(NamedMutex, ConcurrentCreatorsAgreeOnOneCreator) {
    constexpr int kThreads = 8;
    std::vector<std::optional<NamedMutex>> handles(kThreads);
    std::vector<int> existed(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            bool e = false;
            // All eight threads ask for initial ownership; exactly one must see existed false, and
            // that one alone owns.
            handles[i] = NamedMutex::create("race", &e, true);
            existed[i] = e ? 1 : 0;
        });
    }
    for (auto& t : threads) t.join();
    int creators = 0;
    int owners = 0;
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(handles[i].has_value());
        creators += existed[i] == 0;
        owners += handles[i]->owned();
    }
    EXPECT_EQ(creators, 1);
    EXPECT_EQ(owners, 1);
}

}  // namespace
}  // namespace vqr::platform
