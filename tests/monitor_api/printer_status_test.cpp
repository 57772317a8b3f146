// The one-shot status query through PrGetPrinterStatus, PrGetPrinterStatus2 and PrReleasePrinterStatus.
#include <string>

#include "platform/core/text.h"
#include "tests/monitor_api/session_host.h"

namespace vqr::test {
namespace {

// Adds Query2, which runs PrGetPrinterStatus2 once and always hands the buffer back through
// PrReleasePrinterStatus, so no test in this fixture leaves a buffer behind.
class OneShot : public SessionHost {
protected:
    // Result and reply of PrGetPrinterStatus2.
    std::pair<int, std::string> Query2(const char16_t* name) {
        std::uint8_t* buffer = nullptr;
        // Seeded with 9 rather than 0, so the check below passes only if the export itself writes
        // 0 into it.
        std::uint8_t genuine = 9;
        const int result = status2_(name, &buffer, &genuine);
        EXPECT_EQ(genuine, 0);
        std::string reply;
        // The reply is copied by the returned count rather than up to a terminator; a zero or
        // negative result leaves the string empty.
        if (result > 0 && buffer != nullptr) reply.assign(reinterpret_cast<const char*>(buffer), result);
        if (result <= 0) {
            EXPECT_EQ(buffer, nullptr) << "a failed query hands out no buffer";
        }
        // Called on every path, including with a null buffer after a failed query; BadArguments
        // releases a literal null in the same way.
        releaseStatus_(buffer);
        return {result, reply};
    }
};

TEST_F(OneShot, BothFormsReadTheSameReply) {
    const auto [result, reply] = Query2(u"VQR Inkjet 1");
    ASSERT_GT(result, 0);
    // rfind from position 0 is a prefix test: it answers 0 only when the reply starts with the ST2
    // header, and npos otherwise.
    EXPECT_EQ(reply.rfind("@BDC ST2\r\n", 0), 0u);
    std::uint8_t* buffer = nullptr;
    ASSERT_EQ(status1_(kPrinter1, &buffer), result);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), result), reply);
    // The first form hands out result plus one bytes: for a 40-byte reply, buffer[40] must hold
    // the terminating zero.
    EXPECT_EQ(buffer[result], 0) << "one zero byte more than the reply";
    releaseStatus_(buffer);
}

// One row per failure: the gtest name suffix, the change made to the virtual printer, and the
// result code PrGetPrinterStatus2 must answer.
struct ResultCase {
    const char* name;
    std::function<void(sim::printer::PrinterState&)> change;
    int result;
};

class OneShotResult : public OneShot, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(OneShotResult, AnswersTheResultCode) {
    SetPrinter(GetParam().change);
    EXPECT_EQ(Query2(u"VQR Inkjet 1").first, GetParam().result);
}

// A model mismatch answers -57 even when only the letter case differs, and a channel list without
// a status channel answers -55. A failing link call passes its own code through, and a
// TWInitialize that raises gives -99.
INSTANTIATE_TEST_SUITE_P(
    Printer, OneShotResult,
    ::testing::Values(
        ResultCase{"ModelDiffersInCase", [](auto& s) { s.model = "vqr-ij100"; }, -57},
        ResultCase{"OtherModel", [](auto& s) { s.model = "VQR-IJ200"; }, -57},
        ResultCase{"NoStatusChannel", [](auto& s) { s.channels = std::vector<sim::printer::Channel>{{0x10000005, 3, {}}}; }, -55},
        ResultCase{"InitializeFails", [](auto& s) { s.faults["TWInitialize"].result = -3; }, -3},
        ResultCase{"InitializeThrows", [](auto& s) { s.faults["TWInitialize"].raise = true; }, -99},
        ResultCase{"DeviceIdFails", [](auto& s) { s.faults["TWGetDeviceID"].result = -8; }, -8},
        ResultCase{"OpenFails", [](auto& s) { s.faults["TWOpenChannel"].result = -1; }, -1},
        ResultCase{"StatusReadFails", [](auto& s) { s.faults["TWGetStatus"].result = -6; }, -6},
        ResultCase{"StatusReadFailsAfterTheSize",
                   [](auto& s) {
                       s.faults["TWGetStatus"].result = -6;
                       // The same -6 is expected when the read fails only in its buffered stage,
                       // after the size has been reported.
                       s.faults["TWGetStatus"].buffered_only = true;
                   },
                   -6}),
    [](const auto& info) { return std::string(info.param.name); });

// The ST2 header in the reply shows that it came through 0x10000005 and not through the text-form
// channel listed before it.
TEST_F(OneShot, PrefersTheFirstListedStatusChannel) {
    // The text-form channel comes first in the printer's list, but 0x10000005 first in preference.
    SetPrinter([](auto& s) {
        s.channels = std::vector<sim::printer::Channel>{{0x10000003, 0x0004, sim::printer::ReplyForm::text},
                                                        {0x10000005, 0x0007, {}}};
    });
    const auto [result, reply] = Query2(u"VQR Inkjet 1");
    ASSERT_GT(result, 0);
    EXPECT_EQ(reply.rfind("@BDC ST2\r\n", 0), 0u);
}

// A null or empty name answers -50 and a null buffer pointer -51. An unknown printer answers -53.
// A null genuine pointer is accepted by every call here.
TEST_F(OneShot, BadArguments) {
    std::uint8_t* buffer = nullptr;
    EXPECT_EQ(status2_(nullptr, &buffer, nullptr), -50);
    EXPECT_EQ(status2_(u"", &buffer, nullptr), -50);
    EXPECT_EQ(status2_(u"VQR Inkjet 1", nullptr, nullptr), -51);
    EXPECT_EQ(status1_(nullptr, &buffer), -50);
    EXPECT_EQ(status2_(u"No Such Printer", &buffer, nullptr), -53);
    // 0xD800 is a high surrogate with no low surrogate after it, so the name is not valid UTF-16
    // and answers -56.
    const char16_t lone[] = {u'A', 0xD800, 0};
    EXPECT_EQ(status2_(lone, &buffer, nullptr), -56);
    // None of the failed calls above stored a buffer through the out pointer.
    EXPECT_EQ(buffer, nullptr);
    releaseStatus_(nullptr);
}

}  // namespace
}  // namespace vqr::test
