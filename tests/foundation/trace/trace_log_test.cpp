// The library trace log: record layout, nesting, dumps, the switch and where the file lives.
#include <gtest/gtest.h>

#include <string>

#include "foundation/config/registry_key.h"
#include "foundation/trace/log_common.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/file.h"
#include "tests/foundation/trace/trace_fixture.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

using TraceLog = LogTest;

// Each scope writes three records: an empty line, "---" and its name. These are indented two
// spaces per level already open on its counter, and its own records sit one level deeper. Channel
// 5 shares channel 0's counter, while channel 1 starts at zero indentation.
TEST_F(TraceLog, ScopesNestRecordsOnTheirChannel) {
    SetTraceEnabled(true);
    {
        TraceScope outer("CDetail::OnTimer", 5);  // channel 5 counts on channel 0
        EXPECT_EQ(outer.Channel(), 0u);
        TraceWrite(outer, "status %d\n", 16);
        {
            TraceScope inner("CTwApi::Open");
            // Without a line end, the next record's prefix follows on the same line, as the
            // expected text shows.
            TraceWrite(inner, "open %s", "ok");  // no line end: runs on into the next record
            TraceWrite(inner, "\n");
            TraceScope other("Other", 1);  // channel 1 has its own counter
            TraceWrite(other, "\xC3\xA9t\xC3\xA9\n");
        }
        TraceWrite(outer, "back\n");
    }
    // Both scopes have closed, so "Next" returns to no indentation.
    TraceScope after("Next");
    const std::string p = Prefix();
    EXPECT_EQ(TraceText(), p + "\n" + p + "---\n" + p + "CDetail::OnTimer\n" +  //
                               p + "  status 16\n" +                             //
                               p + "  \n" + p + "  ---\n" + p + "  CTwApi::Open\n" + p + "    open ok" + p + "    \n" +
                               p + "\n" + p + "---\n" + p + "Other\n" + p + "  \xC3\xA9t\xC3\xA9\n" +  //
                               p + "  back\n" +                                                        //
                               p + "\n" + p + "---\n" + p + "Next\n");
}

// The mark is written whenever a record finds the file new or empty. When the file is emptied
// after the scope opens, its header records are lost and the text no longer starts with an empty
// record, yet the mark still appears once.
TEST_F(TraceLog, ByteOrderMarkOnlyBeforeTheFirstRecord) {
    for (const bool bFileExistsEmpty : {false, true}) {
        platform::delete_file(TraceFile());
        SetTraceEnabled(true);
        TraceScope scope("First");
        if (bFileExistsEmpty) {
            ASSERT_TRUE(platform::write_file(TraceFile(), ""));
        }
        TraceWrite(scope, "one\n");
        TraceWrite(scope, "two\n");
        const std::string bytes = platform::read_file(TraceFile()).value_or("");
        ASSERT_TRUE(bytes.starts_with("\xFF\xFE"));
        EXPECT_EQ(bytes.find("\xFF\xFE", 2), std::string::npos);
        const std::string text = TraceText();
        EXPECT_TRUE(text.ends_with(Prefix() + "  two\n")) << text;
        EXPECT_EQ(text.starts_with(Prefix() + "\n"), !bFileExistsEmpty);
    }
}

// Minutes are never folded into hours: 4294967295 ms is 71582 minutes and 47.295 seconds, which
// still fits the field.
TEST_F(TraceLog, TimeFieldKeepsMinutesWhole) {
    struct Case {
        std::uint32_t tick;
        const char* field;
    };
    const Case cases[] = {
        {0, "    0:00.000; "},
        {59999, "    0:59.999; "},
        {3723456, "   62:03.456; "},
        {4294967295u, "71582:47.295; "},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatLogTime(c.tick), c.field) << c.tick;
}

// A dump writes the label as plain text, then uppercase hex pairs separated by spaces. A zero
// length, an empty or null label, or null data writes nothing.
TEST_F(TraceLog, DumpWritesHexPairsAfterTheLabel) {
    struct Case {
        const char* what;
        std::string bytes;
        std::uint32_t length;
        const char* label;
        const char* expected;  // null: nothing written
    };
    const Case cases[] = {
        {"two bytes", "\x1B\x40", 2, "Binary_Data:", "Binary_Data:1B 40\n"},
        {"one byte", std::string(1, '\0'), 1, "send command data:", "send command data:00\n"},
        {"every nibble", "\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8, "Binary Status Reply:",
         "Binary Status Reply:01 23 45 67 89 AB CD EF\n"},
        {"label with a percent sign", "\xFF", 1, "100%s:", "100%s:FF\n"},
        {"length 0", "\x1B", 0, "Binary_Data:", nullptr},
        {"empty label", "\x1B", 1, "", nullptr},
        {"null label", "\x1B", 1, nullptr, nullptr},
    };
    SetTraceEnabled(true);
    for (const Case& c : cases) {
        platform::delete_file(TraceFile());
        {
            TraceScope scope("CTwCmdChnl::Send");
            // Deleted after the scope's header records, so the file exists afterwards only if a
            // dump wrote to it.
            platform::delete_file(TraceFile());
            TraceDump(scope, c.bytes.data(), c.length, c.label);
            TraceDump(scope, nullptr, 4, "Binary_Data:");
        }
        if (c.expected) {
            EXPECT_EQ(TraceText(), Prefix() + "  " + c.expected) << c.what;
        } else {
            EXPECT_FALSE(platform::file_exists(TraceFile())) << c.what;
        }
    }
}

// The "log" value under HKEY_CURRENT_USER Software\Kalmo\VQR3 decides. A missing key or value, or
// zero, turns logging off; any nonzero DWORD turns it on. When off, a scope has no path and
// neither the file nor its folder is created.
TEST_F(TraceLog, SwitchComesFromTheUserKey) {
    struct Case {
        const char* what;
        bool bMakeKey;
        std::uint32_t type;
        std::string data;  // empty with a key: no "log" value
        bool bOn;
    };
    const Case cases[] = {
        {"key absent", false, 0, "", false},
        {"value absent", true, 0, "", false},
        {"value 0", true, platform::reg::REG_DWORD, std::string(4, '\0'), false},
        {"value 1", true, platform::reg::REG_DWORD, std::string("\x01\0\0\0", 4), true},
        {"value 0x100", true, platform::reg::REG_DWORD, std::string("\0\x01\0\0", 4), true},
    };
    for (const Case& c : cases) {
        if (c.bMakeKey && !c.data.empty()) SetSwitch("log", c.type, c.data);
        if (c.bMakeKey && c.data.empty()) SetSwitch("other", platform::reg::REG_DWORD, std::string("\x01\0\0\0", 4));
        // Starting from the opposite state proves that ReadTraceSwitch sets the state rather than
        // leaving it.
        SetTraceEnabled(!c.bOn);  // the switch must decide either way
        ReadTraceSwitch();
        EXPECT_EQ(IsTraceEnabled(), c.bOn) << c.what;
        {
            TraceScope scope("PrGetStatus");
            TraceWrite(scope, "written\n");
            TraceDump(scope, "\x01", 1, "Binary_Data:");
            EXPECT_EQ(scope.Path().empty(), !c.bOn) << c.what;
        }
        EXPECT_EQ(platform::file_exists(TraceFile()), c.bOn) << c.what;
        if (!c.bOn) {
            EXPECT_FALSE(platform::directory_exists(TraceFile().parent_path())) << c.what;
        }
        platform::delete_file(TraceFile());
        // Removes the whole Kalmo key so the next case starts without it.
        const RegistryKey key(HKEY_CURRENT_USER, "Software", false, KEY_ALL_ACCESS);
        key.deleteTree("Kalmo");
    }
}

// A scope gives back a level only if it added one. Opening while off and then enabling must not
// remove a level; opening while on and then disabling still removes its own. So Probe ends up
// unindented.
TEST_F(TraceLog, AScopeUndoesOnlyTheLevelItOpened) {
    {
        TraceScope openedOff("OpenedWhileOff");
        SetTraceEnabled(true);
        TraceWrite(openedOff, "not written: the scope has no path\n");
    }  // must not take a level it never added
    {
        TraceScope openedOn("OpenedWhileOn");
        SetTraceEnabled(false);
    }  // must give back its level although logging is off by now
    SetTraceEnabled(true);
    TraceScope probe("Probe");
    TraceWrite(probe, "x\n");
    const std::string p = Prefix();
    EXPECT_EQ(TraceText(), p + "\n" + p + "---\n" + p + "OpenedWhileOn\n" + p + "\n" + p + "---\n" + p + "Probe\n" +
                               p + "  x\n");
}

// The scope's destructor runs during unwinding, so Probe is written with no indentation.
TEST_F(TraceLog, UnwindingEndsTheScope) {
    SetTraceEnabled(true);
    try {
        TraceScope scope("Throws");
        throw 1;
    } catch (int) {
    }
    TraceScope probe("Probe");
    EXPECT_TRUE(TraceText().ends_with(Prefix() + "Probe\n"));
}

// When the common application data folder cannot be had, the log file moves to the root.
TEST_F(TraceLog, FallsBackToTheRootWhenTheDataFolderIsMissing) {
    // A file where the common application data folder should be makes the folder unobtainable.
    ASSERT_TRUE(platform::write_file(test_root() / "ProgramData", "not a folder"));
    EXPECT_EQ(LogFilePath("VQR4.LOG"), test_root() / "VQR4.LOG");
    SetTraceEnabled(true);
    TraceScope scope("Fallback");
    EXPECT_EQ(scope.Path(), (test_root() / "VQR4.LOG").string());
    EXPECT_TRUE(platform::file_exists(test_root() / "VQR4.LOG"));
}

}  // namespace
}  // namespace vqr::test
