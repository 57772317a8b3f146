// What the status window reads from its command channels' replies.
#include <gtest/gtest.h>

#include <string>

#include "status_window/detail/command_replies.h"

namespace vqr::test {
namespace {

// Views the string's bytes as unsigned without copying them, so embedded bytes such as "\x0c"
// reach the parser unchanged; the pointer is only valid while the string lives, which here is the
// length of one call.
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(CartridgeRemainReply, LevelsOnlyFromAWholeWellFormedReply) {
    struct Case {
        const char* what;
        std::string reply;
        int iBlack;
        int iColour;
    };
    // Every "IR" case starts with this header; the "another header" case shows that the same item
    // under a different header yields no levels.
    const std::string head = "@BDC PS\r\n";
    // Each level is four hex digits, high byte first: "0032001E" gives black 0x0032 = 50 and
    // colour 0x001E = 30. A non-hex field (NAVL, BUSY, G), a missing ';', a cut reply or another
    // item name leaves both levels at -1. A byte after the ';' is accepted.
    const Case cases[] = {
        {"both levels, high byte first", head + "IR:0032001E;", 0x32, 0x1E},
        {"lower-case digits", head + "IR:00ff0a0b;\x0c", 0xFF, 0x0A0B},
        {"black not available", head + "IR:NAVL0010;", -1, -1},
        {"colour busy", head + "IR:0010BUSY;", -1, -1},
        {"no closing semicolon", head + "IR:00100020:", -1, -1},
        {"ends right after the digits", head + "IR:00100020", -1, -1},
        {"cut inside the digits", head + "IR:0010", -1, -1},
        {"another item", head + "XX:00100020;", -1, -1},
        {"another header", "@BDC ST\r\nIR:00100020;", -1, -1},
        {"header only", head, -1, -1},
        {"not a digit", head + "IR:00G00020;", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KTAGREMAIN r = ParseKtagRemain(Bytes(c.reply), c.reply.size());
        EXPECT_EQ(r.iBlack, c.iBlack);
        EXPECT_EQ(r.iColour, c.iColour);
    }
    // A null buffer of length zero reads as no reply: both levels stay -1.
    const KTAGREMAIN none = ParseKtagRemain(nullptr, 0);
    EXPECT_EQ(none.iBlack, -1);
    EXPECT_EQ(none.iColour, -1);
}

TEST(ResetReply, OkEndsRetriesNaAndBusyAskForThemEverythingElseIsOther) {
    struct Case {
        std::string reply;
        ResetReply kind;
    };
    // Only a semicolon-terminated "rj:" answer is classified; "rj:OK;" (a trailing byte allowed)
    // ends the retries, while NA and BUSY ask for one. The same words without ';', an NG answer,
    // another prefix or an empty reply are all Other.
    const Case cases[] = {
        {"rj:OK;", ResetReply::Ok},          {"rj:OK;\x0c", ResetReply::Ok},     {"rj:NA;", ResetReply::Retry},
        {"rj:BUSY;", ResetReply::Retry},     {"rj:BUSY", ResetReply::Other},    {"rj:OK", ResetReply::Other},
        {"rj:NG;", ResetReply::Other},       {"pe:01:", ResetReply::Other},     {"", ResetReply::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(ClassifyResetReply(Bytes(c.reply), c.reply.size()), c.kind);
    }
}

TEST(CommandReply, PaperAndInkRequestsTakenOnlyWithTheirAcceptPrefix) {
    // Only "pe:01:" and "pj:01:" count, and only with their closing colon. A different value
    // ("00"), a missing colon or another prefix ("rs") is refused.
    const std::pair<std::string, bool> cases[] = {
        {"pe:01:", true}, {"pj:01:\x0c", true}, {"pe:00:", false}, {"pj:01", false}, {"rs:01:", false}, {"", false},
    };
    for (const auto& [reply, accepted] : cases) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(IsCommandAccepted(Bytes(reply), reply.size()), accepted);
    }
}

}  // namespace
}  // namespace vqr::test
