/*
 * Checks how CStatusInfo::ConvertStatusInfo decodes a printer reply into a StatusBuff, in the
 * binary form and the text form, and how ReadShortStatus finds the status number in the short
 * form. Replies are built with the helpers from the replies support header. Each table case gives
 * a reply, whether decoding should succeed, and an optional check that runs on the filled buffer.
 * The cases fix the header and length rules, the limits on counts of inks, warnings and
 * identifiers, and the value a field keeps when the reply does not carry it. The last test turns
 * tracing on and looks for the decoder's lines, in order, in the log file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/trace/log_common.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "status/status_info.h"
#include "tests/status/support/replies.h"

namespace vqr {
namespace {

using test::AsciiReply;
using test::BinaryReply;
using test::Bytes;
using test::ErrorField;
using test::Field;
using test::InkField;
using test::ShortReply;
using test::StatusField;
using test::WarnField;

// iExpected is compared only as zero or nonzero, and check, when set, runs on the buffer even
// after a failed decode.
struct DecodeCase {
    const char* pszName;
    Bytes reply;
    int iExpected;
    std::function<void(const StatusBuff&)> check;
};

// Each case starts from a zeroed buffer, and SCOPED_TRACE adds the case name to any failure inside
// it, including failures inside check.
void RunCases(const std::vector<DecodeCase>& cases) {
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        StatusBuff buff{};
        EXPECT_EQ(CStatusInfo::ConvertStatusInfo(buff, c.reply.data(), c.reply.size()) != 0, c.iExpected != 0);
        if (c.check) c.check(buff);
    }
}

// Repeats an item n times, to build lists at a count limit and just past it.
std::string Items(const std::string& item, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += item;
    return s;
}

// Filling the buffer with 0x5A first shows that decoding sets every field, not only those the
// reply carries: with just a status field, the error, RC, serial and ink-extra bytes start at
// 0xFF, the logo flags and cartridge mask at all ones, and counts, ids, levels and the job at 0.
TEST(StatusDecode, InitialValuesOfEveryField) {
    StatusBuff buff;
    std::memset(&buff, 0x5A, sizeof buff);
    const Bytes reply = BinaryReply({StatusField(0x04)});
    ASSERT_EQ(CStatusInfo::ConvertStatusInfo(buff, reply.data(), reply.size()), 1);
    EXPECT_EQ(buff.byStatus, 0x04);
    // 0xFF marks an absent error field, which keeps it apart from error 00.
    EXPECT_EQ(buff.byError, 0xFF);
    EXPECT_EQ(buff.byInkCount, 0);
    EXPECT_EQ(buff.Ink[9], 0);
    EXPECT_EQ(buff.wInkId[0], 0);
    EXPECT_EQ(buff.wInkId[9], 0);
    EXPECT_EQ(buff.byWarnCount, 0);
    EXPECT_EQ(buff.byRC, 0xFF);
    EXPECT_EQ(buff.bCancel, 0u);
    EXPECT_EQ(buff.dwJobID, 0u);
    EXPECT_EQ(buff.JobName[32], 0);
    EXPECT_EQ(buff.dwLogoFlags, 0xFFFFFFFFu);
    EXPECT_EQ(buff.dwCartridgeMask, 0xFFFFFFFFu);
    EXPECT_EQ(buff.dwSerialLen, 0u);
    EXPECT_EQ(buff.bySerial[19], 0xFF);
    EXPECT_EQ(buff.byInkExtra[0], 0xFF);
    EXPECT_EQ(buff.dwInkBits, 0u);
    EXPECT_EQ(buff.dwWarnBits, 0u);
}

// The second argument of BinaryReply sets the declared length apart from the real one, and a
// Field's optional third value does the same for its length byte; both make data that claims more
// bytes than were received.
TEST(StatusDecode, HeadersAndSizes) {
    Bytes twelveZero = BinaryReply({}, 0);
    ASSERT_EQ(twelveZero.size(), 12u);
    Bytes headerOnly = BinaryReply({});
    headerOnly.resize(11);
    Bytes statusThenShort = BinaryReply({StatusField(0x04)}, 40);
    Bytes wrongHeader = BinaryReply({StatusField(0x04)});
    // Byte 5 is changed so the reply matches neither the binary nor the text header.
    wrongHeader[5] = 'X';
    // Decoding needs a status field, and the status, error and cancel fields must be one byte
    // long. With declared length 3, only the three-byte status field is read, so the error field
    // after it is ignored and byError stays 0xFF. An unknown tag such as 0x30 is skipped by its
    // length byte.
    RunCases({
        {"12 bytes with length 0", twelveZero, 0, {}},
        {"11 bytes", headerOnly, 0, {}},
        {"length beyond the received end", statusThenShort, 0, {}},
        {"neither header", wrongHeader, 0, {}},
        {"empty", Bytes{}, 0, {}},
        {"only an error field", BinaryReply({ErrorField(0x05)}), 0, {}},
        {"status field of two bytes", BinaryReply({{0x01, {0x04, 0x00}}}), 0, {}},
        {"error field of two bytes", BinaryReply({StatusField(0x04), {0x02, {0x00, 0x00}}}), 0, {}},
        {"cancel field of two bytes", BinaryReply({StatusField(0x04), {0x13, {0x81, 0x00}}}), 0, {}},
        {"fields after the length are not read",
         BinaryReply({StatusField(0x04), {0x02, {0x05}, 9}}, 3), 1,
         [](const StatusBuff& b) { EXPECT_EQ(b.byError, 0xFF); }},
        {"status field cut by the received end", BinaryReply({{0x01, {}, 1}}), 0, {}},
        {"length byte missing", [] { Bytes r = BinaryReply({StatusField(4), {0x02, {}}}); r.pop_back(); return r; }(), 0, {}},
        {"unknown field skipped",
         BinaryReply({{0x30, {1, 2, 3}}, StatusField(0x02), ErrorField(0x06)}), 1,
         [](const StatusBuff& b) {
             EXPECT_EQ(b.byStatus, 0x02);
             EXPECT_EQ(b.byError, 0x06);
         }},
    });
}

// Entries are code, colour and remaining amount; the id goes to wInkId[i] and the colour to
// wInkId[10 + i]. Code 0x02 with colour 0x01 is stored as id 0x03, code 0x05 with colour 0x00 as
// 0x05, and code 0x02 with colour 0x09 fails the decode.
TEST(StatusDecode, BinaryInkField) {
    RunCases({
        {"ink code accepted through the colour list",
         BinaryReply({StatusField(0x04), InkField({{0x02, 0x01, 50}, {0x05, 0x00, 40}})}), 1,
         [](const StatusBuff& b) {
             EXPECT_EQ(b.byInkCount, 2);
             EXPECT_EQ(b.byInkIdCount, 2);
             EXPECT_EQ(b.wInkId[0], 0x03);
             EXPECT_EQ(b.wInkId[10], 0x01);
             EXPECT_EQ(b.wInkId[1], 0x05);
             EXPECT_EQ(b.wInkId[11], 0x00);
             EXPECT_EQ(b.Ink[0], 50);
             EXPECT_EQ(b.Ink[1], 40);
             EXPECT_EQ(b.byInkExtra[0], 0xFF);
         }},
        {"unknown ink and colour", BinaryReply({StatusField(0x04), InkField({{0x02, 0x09, 50}})}), 0, {}},
        {"remaining amounts",
         BinaryReply({StatusField(0x04),
                      InkField({{1, 0, 0x65}, {1, 0, 0x69}, {1, 0, 0x6E}, {1, 0, 0x72}, {1, 0, 0x77}, {1, 0, 100}, {1, 0, 0}})}),
         1,
         [](const StatusBuff& b) {
             // Amounts from 0 to 100 are kept as they are; 0x65 becomes 100, 0x69 becomes 0xFD,
             // 0x6E becomes 0xFF, and 0x72 and 0x77 become 0xFE.
             const std::uint8_t expected[] = {100, 0xFD, 0xFF, 0xFE, 0xFE, 100, 0};
             ASSERT_EQ(b.byInkCount, 7);
             for (int i = 0; i < 7; ++i) EXPECT_EQ(b.Ink[i], expected[i]) << i;
             EXPECT_EQ(b.Ink[7], 0);
         }},
        {"four-byte entries",
         BinaryReply({StatusField(0x04), InkField({{5, 3, 30, 0xA1}, {1, 0, 20, 0xA2}}, 4)}), 1,
         [](const StatusBuff& b) {
             // With entry size 4 the fourth byte goes to byInkExtra[i]; slots that no entry
             // reaches keep 0xFF.
             EXPECT_EQ(b.byInkCount, 2);
             EXPECT_EQ(b.byInkExtra[0], 0xA1);
             EXPECT_EQ(b.byInkExtra[1], 0xA2);
             EXPECT_EQ(b.byInkExtra[2], 0xFF);
             EXPECT_EQ(b.Ink[1], 20);
         }},
        {"ten inks", BinaryReply({StatusField(0x04), InkField({{1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}, {1, 0, 5},
                                                                {1, 0, 6}, {1, 0, 7}, {1, 0, 8}, {1, 0, 9}, {1, 0, 10}})}),
         1, [](const StatusBuff& b) { EXPECT_EQ(b.Ink[9], 10); }},
        {"eleven inks", BinaryReply({StatusField(0x04), InkField({{1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}, {1, 0, 5},
                                                                   {1, 0, 6}, {1, 0, 7}, {1, 0, 8}, {1, 0, 9}, {1, 0, 10},
                                                                   {1, 0, 11}})}),
         0, {}},
        {"entry cut by the field's end", BinaryReply({InkField({{1, 0}}), StatusField(0x04)}), 0, {}},
        {"entry cut by the received end",
         [] {
             // Dropping the last byte cuts the final entry, which fails the decode just as an
             // entry cut by its field's end does.
             Bytes r = BinaryReply({StatusField(0x04), InkField({{1, 0, 5}})});
             r.pop_back();
             return r;
         }(),
         0, {}},
        {"a second ink field continues the first",
         BinaryReply({StatusField(0x04), InkField({{1, 0, 10}, {3, 1, 20}}), InkField({{4, 2, 30}})}), 1,
         [](const StatusBuff& b) {
             // A second ink field continues the counts of the first, so the ten-ink limit covers
             // the whole reply: six plus five fails just as eleven in one field does.
             EXPECT_EQ(b.byInkCount, 3);
             EXPECT_EQ(b.byInkIdCount, 3);
             EXPECT_EQ(b.Ink[2], 30);
             EXPECT_EQ(b.wInkId[2], 4);
             EXPECT_EQ(b.wInkId[12], 2);
         }},
        {"ink fields of more than ten inks together",
         BinaryReply({StatusField(0x04), InkField({{1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}, {1, 0, 5}, {1, 0, 6}}),
                      InkField({{1, 0, 1}, {1, 0, 2}, {1, 0, 3}, {1, 0, 4}, {1, 0, 5}})}),
         0, {}},
        {"entry-size byte missing", BinaryReply({StatusField(0x04), {0x0F, {}, 1}}), 0, {}},
    });
}

// Builds a job field with kind 0x00, id bytes 78 56 34 12 and a 40-letter name, plus 35 warnings
// and a 25-byte serial, each past a limit that the cases check.
TEST(StatusDecode, BinaryOtherFields) {
    Bytes longName{0x00, 0x78, 0x56, 0x34, 0x12};
    for (int i = 0; i < 40; ++i) longName.push_back(static_cast<std::uint8_t>('A' + i % 26));
    Bytes warnings;
    for (int i = 0; i < 35; ++i) warnings.push_back(static_cast<std::uint8_t>(0x40 + i));
    Bytes serial;
    for (int i = 0; i < 25; ++i) serial.push_back(static_cast<std::uint8_t>(i));
    RunCases({
        {"job with a name longer than 32 bytes", BinaryReply({StatusField(0x03), {0x19, longName}}), 1,
         [](const StatusBuff& b) {
             // The id is read low byte first, so 78 56 34 12 gives 0x12345678, and the name is cut
             // to its first 32 bytes.
             EXPECT_EQ(b.dwJobID, 0x12345678u);
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.JobName)), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
         }},
        {"job of another kind", BinaryReply({StatusField(0x03), {0x19, {0x04, 1, 2, 3, 4, 'N'}}}), 1,
         [](const StatusBuff& b) {
             // A job field of another kind leaves the id and the name at 0.
             EXPECT_EQ(b.dwJobID, 0u);
             EXPECT_EQ(b.JobName[0], 0);
         }},
        {"job field beyond the received end", BinaryReply({StatusField(0x03), {0x19, {0x00, 1, 2}, 9}}), 0, {}},
        {"more than 30 warnings", BinaryReply({StatusField(0x04), WarnField(warnings)}), 1,
         [](const StatusBuff& b) {
             // The binary form keeps the first 30 warnings and drops the rest instead of failing.
             EXPECT_EQ(b.byWarnCount, 30);
             EXPECT_EQ(b.byWarn[29], 0x40 + 29);
             EXPECT_EQ(b.byRC, 0xFF);  // the field after the warnings is untouched
         }},
        {"serial of 25 bytes", BinaryReply({StatusField(0x04), {0x1F, serial}}), 1,
         [](const StatusBuff& b) {
             // dwSerialLen records all 25 bytes of the field.
             EXPECT_EQ(b.dwSerialLen, 25u);
             EXPECT_EQ(b.bySerial[19], 19);
         }},
        {"logo, cartridge, path and cancel fields",
         BinaryReply({StatusField(0x04), {0x24, {0x00, 0x00, 0x01, 0x3F}}, {0x0E, {0x2A}}, {0x06, {0x02, 0x00}},
                      {0x13, {0x81}}}),
         1,
         [](const StatusBuff& b) {
             // The logo field is read high byte first, so 00 00 01 3F gives 0x13F; the cartridge
             // byte becomes the mask; path byte 0x02 sets bPath2 and 0x01 sets bPath1; cancel 0x81
             // gives 1 and 0x80 gives 0.
             EXPECT_EQ(b.dwLogoFlags, 0x13Fu);
             EXPECT_EQ(b.dwCartridgeMask, 0x2Au);
             EXPECT_EQ(b.bPath2, 1u);
             EXPECT_EQ(b.bPath1, 0u);
             EXPECT_EQ(b.bCancel, 1u);
         }},
        {"empty cartridge field and path 1", BinaryReply({StatusField(0x04), {0x0E, {}}, {0x06, {0x01}}, {0x13, {0x80}}}), 1,
         [](const StatusBuff& b) {
             // An empty cartridge field sets the mask to 0, not to the all-ones initial value.
             EXPECT_EQ(b.dwCartridgeMask, 0u);
             EXPECT_EQ(b.bPath1, 1u);
             EXPECT_EQ(b.bCancel, 0u);
         }},
        {"logo field beyond the received end", BinaryReply({StatusField(0x04), {0x24, {0x01}, 4}}), 0, {}},
    });
}

// Fields are NAME:value; with hexadecimal digits of either case. IQ takes two characters per ink,
// so "NA2964" gives 0xFF, 0x29 and 0x64. The reply must end in its terminator byte (0 is refused,
// 0xFF is accepted). Ten IQ items, thirty warnings and twenty INK identifiers decode, and one more
// of any of them fails.
TEST(StatusDecode, TextForm) {
    RunCases({
        {"status and three inks", AsciiReply("ST:04;IQ:NA2964;"), 1,
         [](const StatusBuff& b) {
             EXPECT_EQ(b.byStatus, 0x04);
             EXPECT_EQ(b.byInkCount, 3);
             EXPECT_EQ(b.Ink[0], 0xFF);
             EXPECT_EQ(b.Ink[1], 0x29);
             EXPECT_EQ(b.Ink[2], 0x64);
         }},
        {"no terminator", AsciiReply("ST:04;IQ:NA2964;", 0), 0, {}},
        {"terminator 0xFF", AsciiReply("ST:00;ER:05;", 0xFF), 1,
         [](const StatusBuff& b) { EXPECT_EQ(b.byError, 0x05); }},
        {"no status field", AsciiReply("ER:05;"), 0, {}},
        {"every field",
         AsciiReply("ST:0a;ER:1F;WR:10,21,30;RC:02;INK:0105,0203;CA:81;IQ:RECIWE65;"), 1,
         [](const StatusBuff& b) {
             EXPECT_EQ(b.byStatus, 0x0A);
             EXPECT_EQ(b.byError, 0x1F);
             EXPECT_EQ(b.byWarnCount, 3);
             EXPECT_EQ(b.byWarn[1], 0x21);
             EXPECT_EQ(b.byRC, 0x02);
             EXPECT_EQ(b.byInkIdCount, 2);
             EXPECT_EQ(b.wInkId[0], 0x0105);
             EXPECT_EQ(b.wInkId[1], 0x0203);
             EXPECT_EQ(b.bCancel, 1u);
             // RE, CI and WE become 0xFE, 0xFD and 0xFE, and 65 becomes 100, as in the binary
             // form.
             const std::uint8_t ink[] = {0xFE, 0xFD, 0xFE, 100};
             for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Ink[i], ink[i]);
         }},
        {"unknown names skipped", AsciiReply("XY:12;ST:02;ZZ;"), 1,
         [](const StatusBuff& b) { EXPECT_EQ(b.byStatus, 0x02); }},
        {"bad hexadecimal digit", AsciiReply("ST:0G;"), 0, {}},
        {"missing semicolon", AsciiReply("ST:04ER:00;"), 0, {}},
        {"eleven ink items", AsciiReply("ST:04;IQ:0102030405060708090A0B;"), 0, {}},
        {"ten ink items", AsciiReply("ST:04;IQ:0102030405060708090A;"), 1,
         [](const StatusBuff& b) { EXPECT_EQ(b.byInkCount, 10); }},
        {"thirty warnings", AsciiReply("ST:04;WR:" + Items("3F,", 30) + ";"), 1,
         [](const StatusBuff& b) {
             EXPECT_EQ(b.byWarnCount, 30);
             EXPECT_EQ(b.byWarn[29], 0x3F);
         }},
        {"thirty-one warnings", AsciiReply("ST:04;WR:" + Items("10", 31) + ";"), 0, {}},
        {"twenty ink identifiers", AsciiReply("ST:04;INK:" + Items("0A01,", 20) + ";"), 1,
         [](const StatusBuff& b) {
             EXPECT_EQ(b.byInkIdCount, 20);
             EXPECT_EQ(b.wInkId[19], 0x0A01);
         }},
        {"twenty-one ink identifiers", AsciiReply("ST:04;INK:" + Items("0001", 21) + ";"), 0, {}},
        {"field running past the end", AsciiReply("ST:04;IQ:2", 0), 0, {}},
        {"header only", AsciiReply("", 0), 0, {}},
    });
}

// The short form is a header followed by records of tag, length and data. ReadShortStatus skips
// records by their length until it reaches a 0xFE record, whose first data byte is the status
// number; a 0xFF tag ends the search, and a 0xFE record with no data, or cut short, is not found.
TEST(StatusDecode, ShortForm) {
    struct Case {
        const char* pszName;
        Bytes reply;
        bool bFound;
        std::uint8_t byStatusNo;
    } cases[] = {
        {"status record first", ShortReply({0xFE, 0x01, 0x07}), true, 0x07},
        {"records before the status", ShortReply({0x10, 0x02, 0xAA, 0xBB, 0xFE, 0x03, 0x16, 0x99, 0x98}), true, 0x16},
        {"end tag first", ShortReply({0xFF, 0x00, 0xFE, 0x01, 0x07}), false, 0},
        {"no status record", ShortReply({0x10, 0x01, 0xFE}), false, 0},
        {"status record without data", ShortReply({0xFE, 0x00}), false, 0},
        {"status record cut short", ShortReply({0xFE, 0x01}), false, 0},
        {"length byte missing", ShortReply({0x10}), false, 0},
        {"without the tag", Bytes{'h', 'b', 'x', 0xFE, 0x01, 0x07}, false, 0},
        {"too short", Bytes{'h', 'b'}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::uint8_t byStatusNo = 0;
        EXPECT_EQ(CStatusInfo::ReadShortStatus(c.reply.data(), c.reply.size(), byStatusNo), c.bFound);
        // The status number is checked only when a record is found.
        if (c.bFound) {
            EXPECT_EQ(byStatusNo, c.byStatusNo);
        }
    }
}

// Tracing is on only around the two decodes, and each expected line is searched for from where the
// previous one was found, so their order in the log is checked too. iBuffSize 24 is the 12-byte
// header, the three-byte status field and the nine-byte ink field. Indexes count from the end of
// the header, so the first ink code sits at 6, after status bytes 0 to 2, ink tag 3, length 4 and
// entry size 5.
TEST(StatusDecode, TraceLines) {
    SetTraceEnabled(true);
    const Bytes binary = BinaryReply({StatusField(0x04), InkField({{0x05, 0x03, 0x32}, {0x02, 0x01, 0x6E}})});
    const Bytes text = AsciiReply("ST:04;CA:81;");
    StatusBuff buff{};
    EXPECT_EQ(CStatusInfo::ConvertStatusInfo(buff, binary.data(), binary.size()), 1);
    EXPECT_EQ(CStatusInfo::ConvertStatusInfo(buff, text.data(), text.size()), 1);
    SetTraceEnabled(false);

    const auto bytes = platform::read_file(LogFilePath("VQR4.LOG"));
    ASSERT_TRUE(bytes && bytes->size() > 2);
    std::u16string wide;
    // The first two bytes are skipped, and each following pair is joined low byte first into one
    // UTF-16 unit before conversion to UTF-8.
    for (std::size_t i = 2; i + 1 < bytes->size(); i += 2)
        wide.push_back(static_cast<char16_t>(static_cast<std::uint8_t>((*bytes)[i]) |
                                             static_cast<std::uint8_t>((*bytes)[i + 1]) << 8));
    const std::string log = platform::utf16_to_utf8(wide);
    std::size_t at = 0;
    // Remaining amounts are logged as received, so 0x6E shows as 110(6Eh) rather than as its
    // decoded value.
    for (const char* pszLine : {"CStatusInfo::ConvertStatusInfo", "CStatusInfo::ConvertBinaryStatus",
                                "iBuffSize = 24\n", "Buffer = 40 42 44 43 20 53 54 32",
                                "iInkCount = 0, index = 6, ink code = 05\n", "m1Idx = 0\n", "ink remain = 50(32h)\n",
                                "iInkCount = 1, index = 9, ink code = 02\n", "iInkCount = 1, index = 9, ink color = 01\n",
                                "m2Idx = 5\n", "ink remain = 110(6Eh)\n", "CStatusInfo::ConvertAsciiStatus",
                                "byCancel = 81\n"}) {
        const std::size_t found = log.find(pszLine, at);
        ASSERT_NE(found, std::string::npos) << pszLine << "\n" << log;
        at = found;
    }
}

}  // namespace
}  // namespace vqr
