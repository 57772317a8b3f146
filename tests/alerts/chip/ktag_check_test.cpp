// The two chip checkers against the virtual printer, without their wait window: the status reply's
// logo flag word, and the chips read one by one over the command channel (also behind a print
// server, where an unreadable chip is asked for again).
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "alerts/chip/ktag_check.h"
#include "link/tw_api.h"
#include "sim/printer/printer_state.h"
#include "tests/link/link_fixture.h"

namespace vqr::test {
namespace {

using sim::printer::Chip;
using sim::printer::PrinterState;

// Six cartridges, each with an accepted logo unless the test changes it.
void SixCartridges(PrinterState& s) {
    // Both lists are cleared first, so no case inherits cartridges from the installed printer or
    // from an earlier case. Each chip's IC1 is 0x0100 plus its slot, so slot 3 reads 0x0103 and a
    // record can be matched to the slot it came from.
    s.inks.clear();
    s.chips.clear();
    for (std::uint8_t i = 0; i < 6; ++i) {
        s.inks.push_back({static_cast<std::uint8_t>(i + 1), i, 60, std::nullopt});
        s.chips.push_back(Chip{0x18, 0x05, static_cast<std::uint16_t>(0x0100 + i), 0x0200, 1, i, "VQR"});
    }
}

class KtagCheckTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        CTwApiBase::Instance().SetPrinterIdentity(kPrinter, kDriver, kModel);
    }
    void TearDown() override {
        // On a failure the link trace is printed, showing the exchanges behind it.
        if (HasFailure()) std::cerr << TraceText();
    }
    static std::vector<int> Flags(const CKtagCheckBase& check) {
        // Copies KTAG_CARTRIDGES values from the check's flag array into a vector, so a whole row
        // is compared in one assertion.
        return {check.GetFlags(), check.GetFlags() + KTAG_CARTRIDGES};
    }
};

TEST_F(KtagCheckTest, StatusCheckEvaluatesTheLogoFlagWord) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> logo;
        std::optional<std::uint32_t> mask;
        int iOption;
        bool bLogo;
        std::vector<int> flags;
    };
    // An absent logo or cartridge word is expected to read back as 0xFFFFFFFF. With option 0 the
    // cartridge word is not applied. With option 1 it limits the flags: 0 in it checks all
    // cartridges, and its absence leaves every flag at 0 though the logo word was read. In 0x2100,
    // bit 8 marks cartridge 0 and bit 13 marks cartridge 5.
    const Case cases[] = {
        {"no logo flag word", std::nullopt, 0x3F, 0, false, {0, 0, 0, 0, 0, 0}},
        {"logo group", 0x0002, std::nullopt, 0, true, {0, 1, 0, 0, 0, 0}},
        {"counter group", 0x2100, 0x3F, 0, true, {1, 0, 0, 0, 0, 1}},
        {"limited to the cartridge word", 0x0003, 0x02, 1, true, {0, 1, 0, 0, 0, 0}},
        {"cartridge word 0 checks all", 0x0003, 0x00, 1, true, {1, 1, 0, 0, 0, 0}},
        {"cartridge word absent: no evaluation", 0x0003, std::nullopt, 1, true, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPrinter(kPrinter, [&](PrinterState& s) {
            SixCartridges(s);
            s.logo_flags = c.logo;
            s.cartridge_mask = c.mask;
        });
        // A fresh check object for each case, so no flags carry over between cases.
        KtagStatusCheck check;
        check.SetShowWindow(false);
        EXPECT_EQ(check.CheckPrnStatus(kPrinter, c.iOption), KTAG_OK);
        EXPECT_EQ(check.HasLogoFlags(), c.bLogo);
        EXPECT_EQ(Flags(check), c.flags);
        EXPECT_EQ(check.GetLogoResult(), c.logo.value_or(0xFFFFFFFF));
        EXPECT_EQ(check.GetRCcode(), c.mask.value_or(0xFFFFFFFF));
    }
}

TEST_F(KtagCheckTest, StatusCheckFailures) {
    KtagStatusCheck check;
    check.SetShowWindow(false);
    // An empty printer name fails before anything is read.
    EXPECT_EQ(check.CheckPrnStatus("", 0), KTAG_ERR_NO_PRINTER);
    EXPECT_EQ(check.CheckPrnStatus(kPrinter, 0), KTAG_ERR_STATUS) << "the installed printer reports four inks";
    EXPECT_EQ(check.GetRCcode(), 0xFFFFFFFF) << "no reply kept";
    SetPrinter(kPrinter, [](PrinterState& s) {
        SixCartridges(s);
        // Dropping one ink and adding two leaves seven inks, which also fails.
        s.inks.pop_back();
        s.inks.push_back({7, 6, 50, std::nullopt});
        s.inks.push_back({8, 7, 50, std::nullopt});
    });
    EXPECT_EQ(check.CheckPrnStatus(kPrinter, 0), KTAG_ERR_STATUS) << "seven inks";
    SetPrinter(kPrinter, [](PrinterState& s) {
        SixCartridges(s);
        s.raw_reply = "@BDC ST2\r\n";
    });
    EXPECT_EQ(check.CheckPrnStatus(kPrinter, 0), KTAG_ERR_STATUS) << "a reply of 10 bytes";
    SetPrinter(kPrinter, [](PrinterState& s) {
        // The raw reply is cleared so that only the channel change is tested.
        s.raw_reply.reset();
        s.channels = std::vector<sim::printer::Channel>{{0x02000001, 0x0004, std::nullopt}};
    });
    EXPECT_EQ(check.CheckPrnStatus(kPrinter, 0), KTAG_ERR_CHANNEL) << "no status channel the check reads";
}

TEST_F(KtagCheckTest, ChipCheckReadsTheSelectedCartridgesAndJudgesTheirLogos) {
    SetPrinter(kPrinter, [](PrinterState& s) {
        SixCartridges(s);
        s.chips[1].logo = "REFILL";
        s.chips[4].logo = "VQRGENUINE";
        s.chips[5].logo = "OTHER";
        s.cartridge_mask = 0x1F;  // cartridge 5 not fitted
    });
    KtagIIStatusCheck check;
    check.SetShowWindow(false);
    // Option 1 applies the cartridge word 0x1F, so slot 5 is never asked. That gives five sends,
    // and slot 5's unaccepted logo raises no flag. Only REFILL in slot 1 is flagged; VQRGENUINE in
    // slot 4 is accepted.
    ASSERT_EQ(check.CheckComInkStatus(kPrinter, 1, 0), KTAG_OK);
    EXPECT_EQ(Flags(check), (std::vector<int>{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(check.GetState(), 2);
    EXPECT_EQ(check.GetSendCount(), 5);
    EXPECT_EQ(check.GetReadResult(5), 0) << "not read";
    EXPECT_EQ(check.GetKtagInfo(4).strLogo, "VQRGENUINE") << "each slot's own chip";
    EXPECT_EQ(check.GetKtagInfo(3).wIC1, 0x0103);

    // Option 0 ignores the word: all six slots are read and slot 5's OTHER is flagged as well.
    ASSERT_EQ(check.CheckComInkStatus(kPrinter, 0, 0), KTAG_OK) << "without the option all six";
    EXPECT_EQ(Flags(check), (std::vector<int>{0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(check.GetSendCount(), 6);
}

TEST_F(KtagCheckTest, ChipCheckMasksAndUnreadableChips) {
    SetPrinter(kPrinter, [](PrinterState& s) {
        SixCartridges(s);
        s.chips.resize(3);  // slots 4 to 6 answer "II:NA;"
        s.chips[2].logo = "OTHER";
        s.cartridge_mask = 0x40;
    });
    KtagIIStatusCheck check;
    check.SetShowWindow(false);
    // 0x40 sets no bit among the six cartridges, so there is nothing to read.
    EXPECT_EQ(check.CheckComInkStatus(kPrinter, 1, 0), KTAG_ERR_NO_CARTRIDGE) << "no cartridge bit";
    SetPrinter(kPrinter, [](PrinterState& s) { s.cartridge_mask.reset(); });
    EXPECT_EQ(check.CheckComInkStatus(kPrinter, 1, 0), KTAG_ERR_NO_CARTRIDGE) << "word absent, not tolerated";
    // The third argument lets an absent cartridge word pass, and all six slots are then asked, one
    // send each.
    ASSERT_EQ(check.CheckComInkStatus(kPrinter, 1, 1), KTAG_OK) << "word absent, tolerated";
    EXPECT_EQ(Flags(check), (std::vector<int>{0, 0, 1, 0, 0, 0})) << "unreadable chips count as accepted locally";
    // Slots 3 to 5 answer without a chip record and read as -1, yet raise no flag; only slot 2's
    // OTHER does.
    EXPECT_EQ(check.GetReadResult(4), -1);
    EXPECT_EQ(check.GetSendCount(), 6) << "no retries without a print server";
    EXPECT_EQ(check.CheckComInkStatus("", 0, 0), KTAG_ERR_NO_PRINTER);
}

TEST_F(KtagCheckTest, BehindAPrintServerAnUnreadableChipIsAskedForThreeTimes) {
    SetPrinter(kPrinter, [](PrinterState& s) {
        SixCartridges(s);
        s.network = true;
        s.print_server = true;
        // Status on the command channel; commands only on the network channel.
        s.channels =
            std::vector<sim::printer::Channel>{{0x10010003, 0x8004, std::nullopt}, {0x00000004, 0x8003, std::nullopt}};
        s.chips[0].logo = "OTHER";
        s.cartridge_mask = 0x03;
    });
    KtagIIStatusCheck check;
    check.SetShowWindow(false);
    // Cartridge word 0x03 selects slots 0 and 1, one send each when both answer.
    ASSERT_EQ(check.CheckComInkStatus(kPrinter, 1, 0), KTAG_OK);
    EXPECT_EQ(Flags(check), (std::vector<int>{1, 0, 0, 0, 0, 0})) << "wrapped reads";
    EXPECT_EQ(check.GetSendCount(), 2);

    // With one chip left, slot 1 stays unreadable. Behind a print server it is asked three times,
    // and the check then fails with a parse error instead of accepting it.
    SetPrinter(kPrinter, [](PrinterState& s) { s.chips.resize(1); });
    EXPECT_EQ(check.CheckComInkStatus(kPrinter, 1, 0), KTAG_ERR_PARSE);
    EXPECT_EQ(check.GetSendCount(), 4) << "slot 1 once, slot 2 three times";
}

}  // namespace
}  // namespace vqr::test
