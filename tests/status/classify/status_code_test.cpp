// The status code table, the selected warning and the ink and warning bits.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "status/status_info.h"
#include "tests/status/support/replies.h"

namespace vqr {
namespace {

using namespace test;

// The expected row index in the status code table, and the status number that row gives.
struct CodeCase {
    const char* pszName;
    Bytes reply;
    int iRow;
    int iStatusNo;
};

// Builds an ink field with tag 0x0F and entry size 3, one entry per level, each with ink code
// 0x01, colour 0x00 and the given remaining amount.
Field Inks(std::initializer_list<std::uint8_t> levels) {
    Field f{0x0F, {3}};
    for (const std::uint8_t level : levels) f.data.insert(f.data.end(), {0x01, 0x00, level});
    return f;
}

// One reply for every row of the status code table, and the cases where an earlier row wins.
TEST(StatusCodeTable, EveryRowIsReached) {
    // Rows are tried in table order and the first match wins. Levels decode as in the decode tests
    // (0x6E to 0xFF, 0x72 to 0xFE, 0x69 to 0xFD), so levels 0 and 0x6E reach row 5 before ink-out
    // row 7, and 50 and 0x72 reach row 6. The default session counts four inks, as the fifth-ink
    // case shows. Warnings 10 and 30 select 30, which has no row, so ready row 26 follows.
    const std::vector<CodeCase> cases = {
        {"no error field, no warnings", BinaryReply({StatusField(0x00)}), 0, 21},
        {"error 00", BinaryReply({StatusField(0x00), ErrorField(0x00), WarnField({0x10})}), 1, 14},
        {"error 01", BinaryReply({StatusField(0x00), ErrorField(0x01)}), 2, 18},
        {"error 02", BinaryReply({StatusField(0x00), ErrorField(0x02)}), 3, 34},
        {"error 04", BinaryReply({StatusField(0x00), ErrorField(0x04)}), 4, 6},
        {"ink not available before ink out", BinaryReply({StatusField(0x00), ErrorField(0x05), Inks({0, 0x6E})}), 5, 25},
        {"ink end state", BinaryReply({StatusField(0x00), ErrorField(0x05), Inks({50, 0x72})}), 6, 60},
        {"ink out", BinaryReply({StatusField(0x00), ErrorField(0x05), Inks({50, 0, 40})}), 7, 2},
        {"cartridge state", BinaryReply({StatusField(0x00), ErrorField(0x05), Inks({0x69, 50, 40, 30})}), 8, 61},
        {"error 06", BinaryReply({StatusField(0x00), ErrorField(0x06)}), 9, 5},
        {"error 10", BinaryReply({StatusField(0x00), ErrorField(0x10)}), 10, 31},
        {"error 12", BinaryReply({StatusField(0x00), ErrorField(0x12)}), 11, 30},
        {"error 29", BinaryReply({StatusField(0x00), ErrorField(0x29)}), 12, 67},
        {"other error", BinaryReply({StatusField(0x00), ErrorField(0x07)}), 13, 9},
        {"ink error without ink states", BinaryReply({StatusField(0x00), ErrorField(0x05), Inks({50, 40, 30, 20})}), 13, 9},
        // The printer says ink end: inks it does not report count as empty.
        {"ink end without ink field", BinaryReply({StatusField(0x00), ErrorField(0x05)}), 7, 2},
        {"ink end with fewer inks than the model", BinaryReply({StatusField(0x00), ErrorField(0x05), Inks({50, 40})}), 7, 2},
        {"ink error, only the fifth ink out (model of four)",
         BinaryReply({StatusField(0x00), ErrorField(0x05), Inks({50, 40, 30, 20, 0})}), 13, 9},
        {"no error field but a warning", BinaryReply({StatusField(0x00), WarnField({0x10})}), 13, 9},
        {"status 08", BinaryReply({StatusField(0x08), WarnField({0x10})}), 14, 19},
        {"status 0A", BinaryReply({StatusField(0x0A)}), 15, 58},
        {"warning 10", BinaryReply({StatusField(0x04), WarnField({0x10})}), 16, 20},
        {"warning 11 before ready", BinaryReply({StatusField(0x04), WarnField({0x11})}), 17, 20},
        {"warning 12", BinaryReply({StatusField(0x03), WarnField({0x12})}), 18, 20},
        {"warning 13", BinaryReply({StatusField(0x02), WarnField({0x13})}), 19, 20},
        {"warning 14", BinaryReply({StatusField(0x07), WarnField({0x14})}), 20, 20},
        {"warning 15", BinaryReply({StatusField(0x04), WarnField({0x15})}), 21, 20},
        {"warning 16", BinaryReply({StatusField(0x04), WarnField({0x16})}), 22, 20},
        {"warnings 10 and 20 select 20", BinaryReply({StatusField(0x04), WarnField({0x10, 0x20})}), 23, 32},
        {"status 02", BinaryReply({StatusField(0x02)}), 24, 11},
        {"status 03", BinaryReply({StatusField(0x03), ErrorField(0x05)}), 25, 11},
        {"status 04", BinaryReply({StatusField(0x04)}), 26, 1},
        {"warning 17 has no row", BinaryReply({StatusField(0x04), WarnField({0x17})}), 26, 1},
        {"warning 30 chosen over 10", BinaryReply({StatusField(0x04), WarnField({0x10, 0x30})}), 26, 1},
        {"status 07", BinaryReply({StatusField(0x07)}), 27, 10},
        {"status 05", BinaryReply({StatusField(0x05)}), 28, 21},
        {"status 01 as text", AsciiReply("ST:01;"), 28, 21},
        {"ink out as text", AsciiReply("ST:00;ER:05;IQ:3200;"), 7, 2},
    };
    const CStatusInfo info(std::make_shared<StatusSession>());
    std::set<int> reached;
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        StatusBuff buff{};
        ASSERT_TRUE(CStatusInfo::ConvertStatusInfo(buff, c.reply.data(), c.reply.size()));
        EXPECT_EQ(info.FindStatusCodeRow(buff), c.iRow);
        EXPECT_EQ(info.GetStatusNo(buff), c.iStatusNo);
        reached.insert(info.FindStatusCodeRow(buff));
    }
    // Every row must be hit by at least one case; a row added to the table needs a case here, or
    // this count fails.
    EXPECT_EQ(static_cast<int>(reached.size()), g_nStatusCodeRows);
}

// The same reply with the fifth ink at 0: a five-ink model sees that ink and gives ink out (2),
// while a four-ink model ignores it and gives the other-error number 9.
TEST(StatusCodeTable, ModelInkCountDecidesWhichInksCount) {
    const Bytes reply = BinaryReply({StatusField(0x00), ErrorField(0x05), Inks({50, 40, 30, 20, 0})});
    StatusBuff buff{};
    ASSERT_TRUE(CStatusInfo::ConvertStatusInfo(buff, reply.data(), reply.size()));
    auto session = std::make_shared<StatusSession>();
    session->iInkColorNum = 5;
    EXPECT_EQ(CStatusInfo(session).GetStatusNo(buff), 2);
    session->iInkColorNum = 4;
    EXPECT_EQ(CStatusInfo(session).GetStatusNo(buff), 9);
}

// SelectWarning does not simply take the first or last warning: 0x13 wins over 0x50 and 0x60, but
// with only 0x50 and 0x60 the first is kept. GetWarnBits sets bits per known warning: 0x10 gives
// 0x1 and 0x30 gives 0x2, so {0x10, 0x30} gives 0x3, while 0x50 and 0x60 set none.
TEST(StatusCodeTable, SelectedWarningAndWarningBits) {
    struct Case {
        Bytes warnings;
        std::uint8_t bySelected;
        std::uint32_t dwWarnBits;
    } cases[] = {
        {{0x10, 0x20}, 0x20, 0x1},
        {{0x11, 0x31, 0x41}, 0x41, 0x30},
        {{0x12, 0x37}, 0x37, 0x2000'0100},
        {{0x50, 0x13, 0x60}, 0x13, 0x1000},
        {{0x50, 0x60}, 0x50, 0},
        {{0x17, 0x18, 0x38}, 0x38, 0x1000'0000},
        {{0x10, 0x30}, 0x30, 0x3},
    };
    for (const Case& c : cases) {
        StatusBuff buff{};
        // InitStatusBuff gives every field its initial value first, so only the warnings filled in
        // next differ between cases.
        CStatusInfo::InitStatusBuff(buff);
        buff.byWarnCount = static_cast<std::uint8_t>(c.warnings.size());
        for (std::size_t i = 0; i < c.warnings.size(); ++i) buff.byWarn[i] = c.warnings[i];
        EXPECT_EQ(CStatusInfo::SelectWarning(buff), c.bySelected) << std::hex << int(c.warnings[0]);
        EXPECT_EQ(CStatusInfo::GetWarnBits(buff), c.dwWarnBits) << std::hex << int(c.warnings[0]);
    }
}

// Each ink takes four bits, with ink i at bits 4i to 4i+3: level 0 sets 0x1, 0xFE sets 0x2, 0xFF
// sets 0x4 and 0xFD sets 0x8, so {0, 0xFE, 0xFF, 0xFD} gives 0x8421. Only the model's count of
// inks is read, and model inks the reply lacks count as level 0, so {50, 0, 100} with four inks
// gives 0x10 plus 0x1000 for the fourth.
TEST(StatusCodeTable, InkBits) {
    struct Case {
        std::vector<std::uint8_t> levels;
        int nModelInks;
        std::uint32_t dwInkBits;
    } cases[] = {
        {{0, 0xFE, 0xFF, 0xFD}, 4, 0x8421},
        {{50, 0, 100}, 4, 0x1010},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 10, 0x1111'1111},  // at most eight inks fit
        {{0xFD, 0xFD}, 1, 0x8},
        {{}, 4, 0x1111},  // inks the reply does not report count as empty
    };
    for (const Case& c : cases) {
        StatusBuff buff{};
        CStatusInfo::InitStatusBuff(buff);
        buff.byInkCount = static_cast<std::uint8_t>(c.levels.size());
        for (std::size_t i = 0; i < c.levels.size(); ++i) buff.Ink[i] = c.levels[i];
        EXPECT_EQ(CStatusInfo::GetInkBits(buff, c.nModelInks), c.dwInkBits) << std::hex << c.dwInkBits;
    }
}

}  // namespace
}  // namespace vqr
