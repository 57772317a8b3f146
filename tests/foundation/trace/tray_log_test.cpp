// The tray program log: its switch, line forms and answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "foundation/trace/tray_log.h"
#include "platform/core/clock.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/registry/registry.h"
#include "tests/foundation/trace/trace_fixture.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

using TrayLogTest = LogTest;
using namespace std::string_literals;

// The tray switch is K_SIC. Data of at most four bytes with any nonzero byte turns it on, whatever
// the value type. Zero, empty data, more than four bytes, a missing value or a missing key leaves
// it off. TrayLog answers 1, and the file appears, only when the switch is on.
TEST_F(TrayLogTest, SwitchIsFourBytesOfAnyType) {
    struct Case {
        const char* what;
        std::uint32_t type;  // REG_NONE with empty data: key without the value; no key at all for "key absent"
        std::string data;
        bool bOn;
    };
    using namespace platform::reg;
    const Case cases[] = {
        {"key absent", REG_NONE, "", false},
        {"value absent", REG_NONE, "", false},
        {"zero", REG_DWORD, "\0\0\0\0"s, false},
        {"one", REG_DWORD, "\x01\0\0\0"s, true},
        {"high byte", REG_DWORD, "\0\0\0\x80"s, true},
        {"text \"1\"", REG_SZ, "1\0\0\0"s, true},
        {"two bytes", REG_BINARY, "\x01\0"s, true},
        {"more than four bytes", REG_BINARY, "\x01\0\0\0\0\0\0\0"s, false},
        {"empty data", REG_BINARY, "", false},
    };
    for (const Case& c : cases) {
        platform::delete_file(TrayFile());
        const bool bKeyAbsent = std::string(c.what) == "key absent";
        // Another value creates the key without K_SIC. Nothing removes the key between cases, so
        // "key absent" must stay first.
        if (!bKeyAbsent && c.type == REG_NONE) SetSwitch("other", REG_DWORD, "\x01\0\0\0"s);
        if (c.type != REG_NONE) SetSwitch("K_SIC", c.type, c.data);
        TrayLogOpen();
        EXPECT_EQ(TrayLog("probe"), c.bOn ? 1 : 0) << c.what;
        EXPECT_EQ(platform::file_exists(TrayFile()), c.bOn) << c.what;
        TrayLogClose();
    }
}

// Lines carry only the process id and the fixed time, end in CR LF, and join label and text or
// number with " : ". A null text or label answers 0 and writes nothing, as does any call after
// close.
TEST_F(TrayLogTest, LineForms) {
    SetSwitch("K_SIC", platform::reg::REG_DWORD, "\x01\0\0\0"s);
    TrayLogOpen();
    EXPECT_EQ(TrayLogStart(), 1);
    EXPECT_EQ(TrayLog("text alone"), 1);
    EXPECT_EQ(TrayLog("label", "text"), 1);
    EXPECT_EQ(TrayLog("number", -5), 1);
    // A percent sign in the label is written as it stands.
    EXPECT_EQ(TrayLog("\xC3\xA9t\xC3\xA9 %s", 0), 1);  // texts are data, never formats
    EXPECT_EQ(TrayLog(nullptr), 0);
    EXPECT_EQ(TrayLog(nullptr, "text"), 0);
    EXPECT_EQ(TrayLog("label", nullptr), 0);
    EXPECT_EQ(TrayLog(nullptr, 1), 0);
    EXPECT_EQ(TrayLogEnd(), 1);
    TrayLogClose();
    EXPECT_EQ(TrayLog("after close"), 0);
    const std::string p = platform::format("%04X;", platform::current_process_id()) + kFixedTime;
    EXPECT_EQ(platform::read_file(TrayFile()).value_or(""),
              p + "***** LOG START ******\r\n" + p + "text alone\r\n" + p + "label : text\r\n" + p +
                  "number : -5\r\n" + p + "\xC3\xA9t\xC3\xA9 %s : 0\r\n" + p + "***** LOG END ******\r\n");
}

// VQR_ROOT points the root at a folder over 300 characters deep, so the log path passes 260 and
// logging stays off despite the switch.
TEST_F(TrayLogTest, OffWhenThePathIsTooLong) {
    // A root deep enough that the log path passes 260 characters.
    const auto deep = test_root() / std::string(150, 'a') / std::string(150, 'b');
    std::filesystem::create_directories(deep);
    ASSERT_EQ(::setenv("VQR_ROOT", deep.c_str(), 1), 0);
    SetSwitch("K_SIC", platform::reg::REG_DWORD, "\x01\0\0\0"s);
    TrayLogOpen();
    EXPECT_EQ(TrayLog("too long"), 0);
    EXPECT_FALSE(platform::file_exists(deep / "ProgramData" / "KALMO" / "VQR3" / "VQRTRAY.LOG"));
}

TEST_F(TrayLogTest, FileThatCannotBeOpenedAnswersZero) {
    SetSwitch("K_SIC", platform::reg::REG_DWORD, "\x01\0\0\0"s);
    TrayLogOpen();
    // A folder at the file's path makes the open fail, so the call answers 0.
    std::filesystem::create_directories(TrayFile());  // a folder where the file should be
    EXPECT_EQ(TrayLog("lost"), 0);
}

}  // namespace
}  // namespace vqr::test
