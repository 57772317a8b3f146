// The genuine-cartridge query through PrCheckGenuineCartridgeW and PrCheckGenuineCartridgeA, and
// its answer in PrGetPrinterStatus2, without a person to answer a warning: the cartridges here
// are accepted, or the query stops before any warning.
#include <cstddef>
#include <string>

#include "tests/monitor_api/session_host.h"

namespace vqr::test {
namespace {

// With the layout checked, a record with six 8-byte entries starting at offset 8 is 8 + 6 × 8 = 56
// bytes, the size the queries expect.
static_assert(sizeof(VQR_GENUINE_ENTRY) == 8);
static_assert(offsetof(VQR_GENUINE_ENTRY, iLogoError) == 4);
static_assert(offsetof(VQR_GENUINE_RECORD, dwFirstEntry) == 4);
static_assert(offsetof(VQR_GENUINE_RECORD, Entry) == 8);

// Six cartridges with accepted logos and no logo flag word: the chips are read.
void SixAccepted(sim::printer::PrinterState& s) {
    s.inks.clear();
    s.chips.clear();
    for (std::uint8_t i = 0; i < 6; ++i) {
        // Ink ids run from 1 to 6 with colour i. The chip names alternate, with "VQR" for even i
        // and "VQRGENUINE" for odd i.
        s.inks.push_back({static_cast<std::uint8_t>(i + 1), i, 60, std::nullopt});
        s.chips.push_back({0x18, 0x05, 0x0100, 0x0200, 1, i, i % 2 == 0 ? "VQR" : "VQRGENUINE"});
    }
}

class Genuine : public SessionHost {
protected:
    void SetUp() override {
        SessionHost::SetUp();
        checkW_ = library_->function<PrCheckGenuineCartridgeWFn>("PrCheckGenuineCartridgeW");
        checkA_ = library_->function<PrCheckGenuineCartridgeAFn>("PrCheckGenuineCartridgeA");
        status2_ = library_->function<PrGetPrinterStatus2Fn>("PrGetPrinterStatus2");
        // Setup fails unless all three exports resolve.
        ASSERT_TRUE(checkW_ && checkA_ && status2_);
    }
    PFN_PrCheckGenuineCartridgeW checkW_ = nullptr;
    PFN_PrCheckGenuineCartridgeA checkA_ = nullptr;
    PFN_PrGetPrinterStatus2 status2_ = nullptr;
};

TEST_F(Genuine, SizeIsCheckedFirstAndReportedBack) {
    std::int32_t answer[2] = {7, 7};
    VQR_GENUINE_RECORD record{};
    std::uint32_t size = 55;
    // One byte short: the call returns -62 and writes back the needed 56, leaving the answer
    // untouched.
    EXPECT_EQ(checkW_(u"VQR Inkjet 1", answer, &record, &size), -62);
    EXPECT_EQ(size, 56u);
    EXPECT_EQ(answer[0], 7) << "nothing written but the size";
    size = 100;
    // A null answer also gives -62, and the size is rewritten to 56 even though 100 was passed.
    EXPECT_EQ(checkW_(u"VQR Inkjet 1", nullptr, &record, &size), -62);
    EXPECT_EQ(size, 56u);
    EXPECT_EQ(checkW_(u"VQR Inkjet 1", answer, nullptr, &size), -62);
    // A null size pointer gives -51. An empty or null name gives -50 through either entry point.
    EXPECT_EQ(checkW_(u"VQR Inkjet 1", answer, &record, nullptr), -51);
    EXPECT_EQ(checkW_(u"", answer, &record, &size), -50);
    EXPECT_EQ(checkW_(nullptr, answer, &record, &size), -50);
    EXPECT_EQ(checkA_("", answer, &record, &size), -50);
}

TEST_F(Genuine, ResultCodes) {
    std::int32_t answer[2] = {7, 7};
    VQR_GENUINE_RECORD record{};
    std::uint32_t size = 56;
    // An unknown printer gives -52, and the four-ink default printer gives -63.
    EXPECT_EQ(checkW_(u"No Such Printer", answer, &record, &size), -52);
    EXPECT_EQ(checkW_(u"VQR Inkjet 1", answer, &record, &size), -63) << "the installed printer reports four inks";
    SetPrinter([](auto& s) {
        SixAccepted(s);
        // With six cartridges, a cartridge mask of 0x40 makes the query fail with -64.
        s.cartridge_mask = 0x40;
    });
    EXPECT_EQ(checkW_(u"VQR Inkjet 1", answer, &record, &size), -64);
    SetPrinter([](auto& s) {
        s.cartridge_mask.reset();
        s.chips.clear();
        // With only channel 0x10010003 left, the chips cannot be read and the query fails with
        // -65.
        s.channels = std::vector<sim::printer::Channel>{{0x10010003, 0x0004, std::nullopt}};
    });
    EXPECT_EQ(checkW_(u"VQR Inkjet 1", answer, &record, &size), -65) << "no command channel for the chips";
    EXPECT_EQ(answer[0], 7) << "failures leave the answer alone";
}

TEST_F(Genuine, AcceptedChipsAnswerZeroWithSixEntries) {
    SetPrinter(SixAccepted);
    std::int32_t answer[2] = {7, 7};
    VQR_GENUINE_RECORD record{};
    std::uint32_t size = 56;
    ASSERT_EQ(checkA_("VQR Inkjet 1", answer, &record, &size), 0);
    EXPECT_EQ(answer[0], 0);
    EXPECT_EQ(answer[1], 1);
    EXPECT_EQ(record.iCount, 6);
    // dwFirstEntry equals Entry's offset of 8.
    EXPECT_EQ(record.dwFirstEntry, 8u);
    // The decoded ink codes (code 2 is none, so colour 1 names it) and the colour codes.
    const int aiInk[6] = {1, 3, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(record.Entry[i].m1, aiInk[i]) << i;
        EXPECT_EQ(record.Entry[i].m2, i) << i;
        EXPECT_EQ(record.Entry[i].iLogoError, 0) << i;
    }
    std::uint8_t* buffer = nullptr;
    std::uint8_t genuine = 9;
    // The status call returns a positive result, reports the genuine byte as 2 and hands back a
    // buffer that must be released with PrReleasePrinterStatus.
    EXPECT_GT(status2_(u"VQR Inkjet 1", &buffer, &genuine), 0);
    EXPECT_EQ(genuine, 2) << "PrGetPrinterStatus2: all cartridges accepted";
    PrReleasePrinterStatusFn* release = library_->function<PrReleasePrinterStatusFn>("PrReleasePrinterStatus");
    release(buffer);
}

}  // namespace
}  // namespace vqr::test
