/*
 * Checks that automation::played_sounds reports, from outside, the sound requests another process
 * made. A sound_peer child asks for its labels in order, including one whose bytes are refused,
 * and the list must hold all of them in that order. Once the peer is killed, the list comes back
 * empty.
 */
#include <gtest/gtest.h>

#include "platform/ui/automation.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/child_process.h"

namespace vqr::platform::ui {
namespace {

TEST(PlayedSounds, AnotherProcessShowsItsPlayRequestsInOrder) {
    test::ChildProcess peer({test::helper_path("sound_peer"), "alarm", "broken", "ready"});
    ASSERT_GT(peer.pid(), 0);
    const auto pid = static_cast<std::uint32_t>(peer.pid());
    // The peer plays before it serves requests; its answer arrives complete once it answers at all.
    ASSERT_TRUE(test::wait_until([&] { return !automation::played_sounds(pid).empty(); }, 20000));
    EXPECT_EQ(automation::played_sounds(pid), (std::vector<std::string>{"alarm", "broken", "ready"}));

    // The peer's window is found by its caption, and closing it makes the peer exit with 0.
    const std::optional<automation::WindowInfo> window = automation::find_window(pid, std::string_view("sound peer"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(automation::close_window(window->hwnd));
    EXPECT_EQ(peer.wait_exit(20000), 0);
}

TEST(PlayedSounds, AProcessThatCannotBeReachedShowsNone) {
    test::ChildProcess peer({test::helper_path("sound_peer"), "alarm"});
    const auto pid = static_cast<std::uint32_t>(peer.pid());
    ASSERT_TRUE(test::wait_until([&] { return !automation::played_sounds(pid).empty(); }, 20000));
    peer.kill_now();
    EXPECT_TRUE(automation::played_sounds(pid).empty());
}

}  // namespace
}  // namespace vqr::platform::ui
