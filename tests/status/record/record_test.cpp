// CPrinterStatus read through the English resource module: texts, ink messages and the ink
// status address.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/config/registry_key.h"
#include "platform/core/file.h"
#include "status/resource_text.h"
#include "status/status_info.h"
#include "tests/status/support/replies.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

using namespace test;

// EnglishSession builds a new session on every call, so a test that sets the data file or drops
// the resource module changes only its own copy. The EXPECT reports the module's error text but
// lets the test go on. The ink count of 6 matches the six entries SixInks can write.
std::shared_ptr<StatusSession> EnglishSession() {
    auto session = std::make_shared<StatusSession>();
    session->strPrinterName = "Office Ink";
    session->strModelID = "VQ-100";
    session->pResource = std::make_shared<platform::res::ResourceModule>(lib_dir() / "libvqrres_en.so");
    EXPECT_TRUE(session->pResource->is_loaded()) << session->pResource->error();
    session->iInkColorNum = 6;
    return session;
}

// Six inks in position order (codes 5, 1, 6, 7, 4, 3) with the given levels.
Field SixInks(const std::vector<std::uint8_t>& levels) {
    // CODES and COLOURS are parallel arrays: entry i gives the ink code and colour byte for
    // position i. A caller therefore passes at most six levels.
    static constexpr std::uint8_t CODES[] = {5, 1, 6, 7, 4, 3};
    static constexpr std::uint8_t COLOURS[] = {3, 0, 4, 5, 2, 1};
    // The first data byte, 3, is the entry size, as in InkField's default. The entries follow it.
    Field f{0x0F, {3}};
    // Each level adds one three-byte entry. For example, SixInks({50, 0x6E}) yields 1 + 2 × 3 = 7
    // data bytes, describing only the first two positions.
    for (std::size_t i = 0; i < levels.size(); ++i) f.data.insert(f.data.end(), {CODES[i], COLOURS[i], levels[i]});
    return f;
}

// Classify forces status number 0, so the status number comes from parsing the reply bytes. The
// trailing false and 0 are the same in every call in these tests.
std::unique_ptr<CPrinterStatus> Classify(const std::shared_ptr<StatusSession>& session, const Bytes& reply) {
    return CStatusInfo(session).CreateStatusObject(0x10000005, reply.data(), reply.size(), 0, false, 0);
}

TEST(PrinterStatus, WithoutRecord) {
    // There are no reply bytes, and STATUS_NO_NOT_YET is forced, so the object has no record to
    // read.
    const auto pStatus = CStatusInfo(EnglishSession()).CreateStatusObject(0, nullptr, 0, STATUS_NO_NOT_YET, false, 0);
    ASSERT_NE(pStatus, nullptr);
    StatusBuff buff{};
    // The job id is preset to 7 so that the check below proves the call leaves the output
    // untouched when there is no record.
    std::uint32_t dwJobId = 7;
    EXPECT_EQ(pStatus->GetStatusBuff(&buff), 0);
    EXPECT_EQ(pStatus->GetStatusJobID(&dwJobId), 0);
    EXPECT_EQ(dwJobId, 7u);
    EXPECT_EQ(pStatus->GetPrintState(), 0);
    std::string strText;
    pStatus->GetStatusText(strText);
    // The text comes from the English module even without a record.
    EXPECT_EQ(strText, "Checking status");
}

TEST(PrinterStatus, RecordJobAndPrintState) {
    const auto session = EnglishSession();
    // Field 0x19 carries one leading byte, then the job id as four little-endian bytes (0x2A, 0,
    // 0, 0 gives 42), then the job name "Doc".
    const auto printing = Classify(session, BinaryReply({StatusField(0x03), {0x19, {0x01, 0x2A, 0, 0, 0, 'D', 'o', 'c'}}}));
    ASSERT_NE(printing, nullptr);
    // Status byte 0x03 gives print state 2. Status byte 0x04, checked below, gives 1.
    EXPECT_EQ(printing->GetPrintState(), 2);
    std::uint32_t dwJobId = 0;
    EXPECT_EQ(printing->GetStatusJobID(&dwJobId), 1);
    EXPECT_EQ(dwJobId, 42u);
    // A null output pointer makes both getters return 0 rather than fill anything.
    EXPECT_EQ(printing->GetStatusJobID(nullptr), 0);
    StatusBuff buff{};
    ASSERT_EQ(printing->GetStatusBuff(&buff), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(buff.JobName), "Doc");
    EXPECT_EQ(printing->GetStatusBuff(nullptr), 0);

    const auto ready = Classify(session, BinaryReply({StatusField(0x04)}));
    EXPECT_EQ(ready->GetPrintState(), 1);
}

TEST(PrinterStatus, MessagesNameTheAffectedCartridges) {
    struct Case {
        const char* pszName;
        Bytes reply;
        int iStatusNo;
        std::string strNames;  // the cartridge lines the message lists, "" for a plain message
    } cases[] = {
        {"ink out lists empty, end and not-available inks",
         BinaryReply({StatusField(0x00), ErrorField(0x05), SixInks({0, 50, 0x72, 40, 30, 20})}), 60,
         "Yellow ink cartridge\r\nLight cyan ink cartridge\r\n"},
        {"ink out does not list inks in the cartridge state",
         BinaryReply({StatusField(0x00), ErrorField(0x05), SixInks({0x69, 0, 50, 50, 50, 0x69})}), 2,
         "Black ink cartridge\r\n"},
        {"unusable cartridges", BinaryReply({StatusField(0x00), ErrorField(0x05), SixInks({0x69, 50, 50, 50, 50, 0x69})}),
         61, "Yellow ink cartridge\r\nCyan ink cartridge\r\n"},
        {"low ink skips an ink in the cartridge state",
         BinaryReply({StatusField(0x04), WarnField({0x10, 0x11, 0x14}), SixInks({0x69, 10, 50, 50, 5, 50})}), 20,
         "Black ink cartridge\r\nMagenta ink cartridge\r\n"},
        {"an ink in another position has no name",
         BinaryReply({StatusField(0x00), ErrorField(0x05), {0x0F, {3, 0x01, 0x00, 0, 0x01, 0x00, 0}}}), 2,
         "Black ink cartridge\r\n"},
        {"plain message", BinaryReply({StatusField(0x00), ErrorField(0x06)}), 5, ""},
    };
    // One session serves every case, because no case changes it.
    const auto session = EnglishSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const auto pStatus = Classify(session, c.reply);
        ASSERT_NE(pStatus, nullptr);
        // This is an ASSERT so that a wrong status does not go on to compare against another row's
        // message format.
        ASSERT_EQ(pStatus->GetStatusNo(), c.iStatusNo);
        // The expected text is the row's message format with the names list as its only argument.
        // The plain case passes an empty argument.
        const std::string strFormat = session->pResource->string(pStatus->GetStatusInfo().iMessageId);
        ASSERT_FALSE(strFormat.empty());
        std::string strMessage;
        pStatus->GetStatusMessage(strMessage);
        EXPECT_EQ(strMessage, FormatResourceText(strFormat, {c.strNames}));
        if (!c.strNames.empty()) {
            // This also shows the names appear verbatim. If a format had no placeholder for them,
            // this check would fail even when the equality above held.
            EXPECT_NE(strMessage.find(c.strNames), std::string::npos);
        }
    }
}

TEST(PrinterStatus, EveryStatusHasTexts) {
    const auto session = EnglishSession();
    // Every row of the status table must have a non-empty text and message string in the English
    // module. A failure prints the missing id.
    for (int i = 0; i < g_nStatusInfoRows; ++i) {
        const StatusInfoRow& row = g_StatusInfoTable[i];
        EXPECT_FALSE(session->pResource->string(row.iTextId).empty()) << row.iTextId;
        EXPECT_FALSE(session->pResource->string(row.iMessageId).empty()) << row.iMessageId;
    }
    // Each ink position's name id must also resolve.
    for (const InkPositionRow& pos : g_InkPositionTable) EXPECT_FALSE(session->pResource->string(pos.iNameId).empty());
}

TEST(PrinterStatus, InkStatusAddress) {
    const auto session = EnglishSession();
    // Only two ink entries are sent, but the levels string still has inks=6 from the session. The
    // second ink's 0x6E and the four absent positions all show as NA, and only the 50 appears as a
    // number.
    const auto pStatus = Classify(session, BinaryReply({StatusField(0x04), SixInks({50, 0x6E})}));
    ASSERT_NE(pStatus, nullptr);
    const std::string strLevels = "inks=6&l1=50&l2=NA&l3=NA&l4=NA&l5=NA&l6=NA";

    // No data file: the model name is empty; no nation value: 0.
    std::string strURL;
    pStatus->GetInkStatusURL(strURL);
    EXPECT_EQ(strURL, "https://support.vequor.example/inkstatus?model=&nation=0&" + strLevels);

    // The model's "IOURLMDL" and the nation: the debug value wins over the regional one.
    const auto dataFile = test_root() / "VQDATA.INI";
    // The data file section is named after the session's model id, VQ-100, and IOURLMDL supplies
    // the model value.
    ASSERT_TRUE(platform::write_file(dataFile, "[VQ-100]\nIOURLMDL=VQ100\n"));
    session->strDataFile = dataFile.string();
    // This writes the regional nation value. It is used only while no debug value exists.
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, "Control Panel\\International\\Geo", true).writeString("Nation", "122"));
    pStatus->GetInkStatusURL(strURL);
    EXPECT_EQ(strURL, "https://support.vequor.example/inkstatus?model=VQ100&nation=122&" + strLevels);
    // Once Debug_Nation is written, it replaces the regional 122 in the address.
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, "Software\\Kalmo\\VQR3\\Debug", true).writeString("Debug_Nation", "94"));
    pStatus->GetInkStatusURL(strURL);
    EXPECT_EQ(strURL, "https://support.vequor.example/inkstatus?model=VQ100&nation=94&" + strLevels);

    // Without the resource module there is no address.
    auto bare = std::make_shared<StatusSession>(*session);
    bare->pResource.reset();
    const auto pBare = Classify(bare, BinaryReply({StatusField(0x04)}));
    pBare->GetInkStatusURL(strURL);
    EXPECT_EQ(strURL, "");
}

// FormatResourceText fills placeholders from the arguments in order. With fewer arguments than
// placeholders, the rest become empty ("%s%s%s" with one argument gives "1"). %% becomes %, and
// other sequences and a trailing % stay literal. An argument is never scanned again, so "%s %d"
// passed as a value stays as written.
TEST(ResourceText, PlaceholdersAreSubstitutedNotFormatted) {
    struct Case {
        const char* pszFormat;
        std::vector<std::string> args;
        const char* pszExpected;
    } cases[] = {
        {"a=%s b=%d", {"x", "7"}, "a=x b=7"},
        {"%s%s%s", {"1"}, "1"},
        {"100%% %n %x %", {}, "100% %n %x %"},
        {"%s", {"%s %d"}, "%s %d"},
        {"", {"x"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatResourceText(c.pszFormat, c.args), c.pszExpected) << c.pszFormat;
    EXPECT_EQ(TruncateUtf16("abcdef", 4), "abcd");
    // TruncateUtf16 counts UTF-16 units. A four-byte UTF-8 character takes two units, so "ab" plus
    // it needs 4 units. With a limit of 3 the whole character is dropped and "ab" is left.
    EXPECT_EQ(TruncateUtf16("ab\xF0\x9F\x96\xA8", 3), "ab");  // a character outside the BMP is never split
    // A string shorter than the limit comes back unchanged.
    EXPECT_EQ(TruncateUtf16("ab", 127), "ab");
}

}  // namespace
}  // namespace vqr
