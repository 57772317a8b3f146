// The open session's reference on the link library: the library stays mapped exactly while a
// session or a call uses it, whatever order a host calls the session exports in.
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "tests/monitor_api/session_host.h"
#include "tests/sim/install/install_support.h"

namespace vqr::test {
namespace {

class LinkReference : public SessionHost {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SessionHost::SetUp());
        // A module that binds a unique symbol (the inline variables of an unoptimised build) is
        // never unloaded by the C library, whoever holds it; then nothing here can be seen.
        {
            const auto probe = platform::Module::load((install_dir() / "TWAPI.DLL").string());
            ASSERT_TRUE(probe.has_value());
        }
        if (LinkLibraryLoaded()) GTEST_SKIP() << "this build's link library can never be unloaded";
        // A first session tells the binding which driver names the library.
        ASSERT_NE(Open(), 0u);
        ASSERT_TRUE(LinkLibraryLoaded());
        ASSERT_EQ(end_(), 0);
        ASSERT_FALSE(LinkLibraryLoaded()) << "the session was its last user";
    }
    void TearDown() override {
        if (end_ != nullptr) end_();
    }
};

TEST_F(LinkReference, SecondStartTakesNoReference) {
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(LinkLibraryLoaded());
    ASSERT_EQ(Start(), 0) << "the open session is kept";
    ASSERT_EQ(end_(), 0);
    EXPECT_FALSE(LinkLibraryLoaded());
}

TEST_F(LinkReference, FailedStartTakesNoReference) {
    const std::u16string p = platform::utf8_to_utf16(kPrinter1), d = platform::utf8_to_utf16(kDriver);
    ASSERT_EQ(start_(0, p.c_str(), d.c_str(), u"", u"VQR-IJ100", nullptr, nullptr, nullptr), 1);
    EXPECT_FALSE(LinkLibraryLoaded());
    std::uint32_t channel = 0;
    EXPECT_EQ(getChannel_(&channel), 1) << "no session was opened";
}

}  // namespace
}  // namespace vqr::test
