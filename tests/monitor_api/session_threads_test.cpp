// The exports called from two threads at once, as a host with a polling thread and a UI thread
// calls them: one polls PrGetStatus and reads the last report, the other opens and ends sessions
// (ending twice, as a careless host may) and refills the printer information record. Run under
// ThreadSanitizer, any unguarded use of the library's state is a reported race; a session ended
// under a poll, or the link library unloaded under one, crashes.
#include <array>
#include <thread>

#include "platform/core/text.h"
#include "tests/monitor_api/session_host.h"
#include "tests/sim/install/install_support.h"

namespace vqr::test {
namespace {

constexpr int kRounds = 25;

class SessionThreads : public SessionHost {};

TEST_F(SessionThreads, PollAndSessionChangesRunSideBySide) {
    // Each read stays inside the link library a little while.
    SetPrinter([](sim::printer::PrinterState& s) { s.faults["TWGetStatus"].delay_ms = 2; });
    ASSERT_NE(Open(), 0u);
    // Every poll answers: a status, the substitute of a session without a channel, or nothing
    // without a session.
    int unanswered = 0;
    std::thread poller([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (GetStatus().result != 1) ++unanswered;
            std::array<char16_t, 256> text{}, message{};
            lastText_(text.data(), static_cast<int>(text.size()), message.data(), static_cast<int>(message.size()));
        }
    });
    const std::u16string p = platform::utf8_to_utf16(kPrinter1), d = platform::utf8_to_utf16(kDriver);
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(end_(), 0);
        EXPECT_EQ(end_(), 0);
        EXPECT_EQ(release_(p.c_str(), d.c_str(), u"USB001", u"VQR-IJ100"), 0);
        EXPECT_NE(Open(), 0u);
    }
    poller.join();
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(end_(), 0);
}

}  // namespace
}  // namespace vqr::test
