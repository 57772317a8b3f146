// Chip replies and the logo verdicts drawn from them and from the status reply's logo flag word.
#include <gtest/gtest.h>

#include <string>

#include "alerts/chip/ktag_data.h"
#include "alerts/chip/logo_check.h"

namespace vqr::test {
namespace {

// Views the string's own bytes without copying, so the string must outlive the pointer.
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

const std::string kHead = "@BDC PS\r\n";
// IC2 mixes an upper-case and a lower-case letter, showing that hexadecimal digits are read in
// either case (0x0A0B).
const std::string kFull = kHead + "II:01;PDY:18;PDM:05;IC1:0102;IC2:0A0b;IK1:01;IK2:02;LOG:VQR;\x0c";

TEST(ChipReply, ParsesWellFormedRepliesAndRefusesBrokenOnes) {
    struct Case {
        const char* what;
        std::string reply;
        int iResult;
        int iVersion;  // expected format version, when parsed or read before the failure
        const char* pszLogo;
    };
    // Result 1 means a parsed reply and -1 a refused one. Version 0xFF is the record's initial
    // value, kept when the reply fails before II is read. A failure after II keeps the version
    // already read. The reply must end with 0x0C or 0xFF, and any bytes after that end byte are
    // ignored.
    const Case cases[] = {
        {"the smallest reply with a logo", kHead + "II:01;LOG:x;\x0c", 1, 1, "x"},
        {"every field", kFull, 1, 1, "VQR"},
        {"lower-case item, 0xFF ends", kHead + "ii:00;LOG:ab;\xff", 1, 0, "ab"},
        {"ends right after the version", kHead + "II:02;\x0c", 1, 2, ""},
        {"unknown tags are skipped", kHead + "II:01;XYZ:77;LOG:k;\x0c", 1, 1, "k"},
        {"two logos are appended", kHead + "II:01;LOG:a;LOG:b;\x0c", 1, 1, "ab"},
        {"the bytes after the end byte do not matter", kHead + "II:01;LOG:x;\x0cgarbage", 1, 1, "x"},
        {"another header", "@BDC ST\r\nII:01;LOG:x;\x0c", -1, 0xFF, ""},
        {"header only", kHead, -1, 0xFF, ""},
        {"12 bytes", kHead + "II:", -1, 0xFF, ""},
        {"another item", kHead + "IR:01;\x0c", -1, 0xFF, ""},
        {"version not hexadecimal (slot not fitted)", kHead + "II:NA;\x0c", -1, 0xFF, ""},
        {"one version digit", kHead + "II:0", -1, 0xFF, ""},
        {"no byte after the version", kHead + "II:01", -1, 1, ""},
        {"no semicolon after the version", kHead + "II:01:LOG:x;\x0c", -1, 1, ""},
        {"no end byte", kHead + "II:01;LOG:x;", -1, 1, "x"},
        {"logo runs past the end", kHead + "II:01;LOG:xyz", -1, 1, ""},
        {"year cut short", kHead + "II:01;PDY:1", -1, 1, ""},
        {"year digits without their semicolon", kHead + "II:01;PDY:18", -1, 1, ""},
        {"ink code with a wrong digit", kHead + "II:01;IC1:01G2;\x0c", -1, 1, ""},
        {"ink kind followed by a comma", kHead + "II:01;IK1:01,\x0c", -1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTAGINFO aRecords[KTAG_CARTRIDGES];
        // A stale logo shows that parsing replaces the slot's record rather than adding to it. The
        // logo is compared only for parsed replies.
        aRecords[2].strLogo = "stale";
        EXPECT_EQ(AnalyzeInfomationData(Bytes(c.reply), static_cast<int>(c.reply.size()), aRecords, 2), c.iResult);
        EXPECT_EQ(aRecords[2].byFormatVersion, c.iVersion);
        if (c.iResult == 1) {
            EXPECT_EQ(aRecords[2].strLogo, c.pszLogo);
        }
    }
}

TEST(ChipReply, FieldsLandInTheirSlotAndTheRestIsReset) {
    KTAGINFO aRecords[KTAG_CARTRIDGES];
    // Preset so that the parse has to overwrite it.
    aRecords[4].byPDY = 0x11;
    ASSERT_EQ(AnalyzeInfomationData(Bytes(kFull), static_cast<int>(kFull.size()), aRecords, 4), 1);
    const KTAGINFO& r = aRecords[4];
    EXPECT_EQ(r.byPDY, 0x18);
    EXPECT_EQ(r.byPDM, 0x05);
    EXPECT_EQ(r.wIC1, 0x0102);
    EXPECT_EQ(r.wIC2, 0x0A0B);
    EXPECT_EQ(r.byIK1, 0x01);
    EXPECT_EQ(r.byIK2, 0x02);
    // wReserved2 is not in the reply, so it keeps the initial 0xFFFF.
    EXPECT_EQ(r.wReserved2, 0xFFFF);
    EXPECT_EQ(aRecords[3].byFormatVersion, 0xFF) << "other slots untouched";

    const std::string shorter = kHead + "II:01;LOG:x;\x0c";
    ASSERT_EQ(AnalyzeInfomationData(Bytes(shorter), static_cast<int>(shorter.size()), aRecords, 4), 1);
    EXPECT_EQ(r.byPDY, 0xFF) << "a new reply starts from the initial record";
    // Slot indices outside 0 to 5, and a null buffer, are refused with -1.
    EXPECT_EQ(AnalyzeInfomationData(Bytes(kFull), static_cast<int>(kFull.size()), aRecords, 6), -1);
    EXPECT_EQ(AnalyzeInfomationData(Bytes(kFull), static_cast<int>(kFull.size()), aRecords, -1), -1);
    EXPECT_EQ(AnalyzeInfomationData(nullptr, 20, aRecords, 0), -1);
}

TEST(ChipReply, CartridgeOrder) {
    EXPECT_EQ(SelectNextCartridge(0), nullptr);
    // Bit 6 lies past the six cartridge bits, so 0x40 selects nothing.
    EXPECT_EQ(SelectNextCartridge(0x40), nullptr) << "no cartridge bit";
    EXPECT_EQ(SelectNextCartridge(0x3F)->iSlot, 0);
    // 0x28 sets bits 3 and 5, and the lower one comes first.
    EXPECT_EQ(SelectNextCartridge(0x28)->iSlot, 3) << "the lowest bit first";
}

TEST(LogoCheck, FlagWordGroupsAreCombinedAndLimitedToTheMask) {
    struct Case {
        std::uint32_t dwLogoFlags;
        std::uint32_t dwMask;
        int aiFlags[KTAG_CARTRIDGES];
    };
    // Bits 0 to 5 of the low byte and bits 8 to 13 of the high byte each map to cartridges 0 to 5,
    // and the two groups are combined. For example, 0x0402 sets bits 1 and 10, which flag
    // cartridges 1 and 2. The mask keeps only its own cartridges, so 0x3F3F with 0x05 flags
    // cartridges 0 and 2.
    const Case cases[] = {
        {0x0000, 0x3F, {0, 0, 0, 0, 0, 0}}, {0x0001, 0x3F, {1, 0, 0, 0, 0, 0}},
        {0x2000, 0x3F, {0, 0, 0, 0, 0, 1}},  // counter group, cartridge 5
        {0x0402, 0x3F, {0, 1, 1, 0, 0, 0}},  // one from each group
        {0x3F3F, 0x05, {1, 0, 1, 0, 0, 0}},  // only the masked cartridges
        {0xC0C0, 0x3F, {0, 0, 0, 0, 0, 0}},  // bits outside both groups
        {0x003F, 0x40, {0, 0, 0, 0, 0, 0}},  // a mask without cartridge bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.dwLogoFlags << " mask " << c.dwMask);
        // Filled with 9, so any entry the check leaves unwritten fails the comparison.
        int aiFlags[KTAG_CARTRIDGES] = {9, 9, 9, 9, 9, 9};
        CheckLOGOflagErr(c.dwLogoFlags, c.dwMask, aiFlags);
        for (int i = 0; i < KTAG_CARTRIDGES; ++i) EXPECT_EQ(aiFlags[i], c.aiFlags[i]) << "cartridge " << i;
    }
}

TEST(LogoCheck, LogoTextsAreAcceptedOnlyWhenExactlyOneOfTheTwoWords) {
    EXPECT_TRUE(IsAcceptedLogo("VQR"));
    EXPECT_TRUE(IsAcceptedLogo("VQRGENUINE"));
    for (const char* pszOther : {"vqr", "VQR ", "", "VQRG", "OTHER"})
        EXPECT_FALSE(IsAcceptedLogo(pszOther)) << pszOther;

    KTAGINFO aRecords[KTAG_CARTRIDGES];
    const char* apszLogo[KTAG_CARTRIDGES] = {"VQR", "OTHER", "OTHER", "VQRGENUINE", "OTHER", "OTHER"};
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) {
        aRecords[i].byFormatVersion = 1;
        aRecords[i].strLogo = apszLogo[i];
    }
    aRecords[4].byFormatVersion = 0;                          // before logos: never flagged
    const int aiRead[KTAG_CARTRIDGES] = {1, 1, -1, 1, 1, 1};  // slot 2 failed to parse: counts as accepted
    int aiFlags[KTAG_CARTRIDGES];
    // Slot 4's OTHER is not flagged because of version 0, and slot 2's because its read failed.
    // That leaves slots 1 and 5 flagged.
    CheckLOGOstringErr(aRecords, aiRead, 0, aiFlags);
    const int aiAll[KTAG_CARTRIDGES] = {0, 1, 0, 0, 0, 1};
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) EXPECT_EQ(aiFlags[i], aiAll[i]) << "mask 0 checks all, cartridge " << i;
    EXPECT_TRUE(AnyLogoError(aiFlags));
    // 0x1D covers cartridges 0, 2, 3 and 4. Both flagged slots fall outside it, so nothing is
    // flagged.
    CheckLOGOstringErr(aRecords, aiRead, 0x1D, aiFlags);
    const int aiMasked[KTAG_CARTRIDGES] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) EXPECT_EQ(aiFlags[i], aiMasked[i]) << "cartridge " << i;
    EXPECT_FALSE(AnyLogoError(aiFlags));
}

}  // namespace
}  // namespace vqr::test
