/*
 * Implements LogTest's shared set-up: a fixed tick source for every test, a teardown that turns
 * both logs off and restores the tick source, and helpers that locate and decode the log files.
 */
#include "tests/foundation/trace/trace_fixture.h"

#include "foundation/config/registry_key.h"
#include "foundation/trace/log_common.h"
#include "foundation/trace/trace_log.h"
#include "foundation/trace/tray_log.h"
#include "platform/core/clock.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "tests/support/test_env.h"

namespace vqr::test {

void LogTest::SetUp() {
    // Every time field becomes kFixedTime, so tests can compare whole lines.
    SetLogTickSource([] { return kFixedTick; });
}

void LogTest::TearDown() {
    // Logging state outlives a test, so it is reset here for the next one to start with logging
    // off.
    SetTraceEnabled(false);
    TrayLogClose();
    SetLogTickSource(nullptr);
}

std::filesystem::path LogTest::TraceFile() { return test_root() / "ProgramData" / "KALMO" / "VQR3" / "VQR4.LOG"; }
std::filesystem::path LogTest::TrayFile() { return test_root() / "ProgramData" / "KALMO" / "VQR3" / "VQRTRAY.LOG"; }

std::string LogTest::TraceText() {
    const std::string bytes = platform::read_file(TraceFile()).value_or("");
    EXPECT_TRUE(bytes.starts_with("\xFF\xFE")) << "no byte-order mark";
    std::u16string wide;
    // Decodes little-endian UTF-16 pairs after the two-byte mark; a trailing odd byte is skipped
    // and reported by the check below.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    EXPECT_EQ(bytes.size() % 2, 0u) << "odd number of bytes";
    return platform::utf16_to_utf8(wide);
}

std::string LogTest::Prefix() {
    return platform::format("%04X;%04X;", platform::current_process_id(), platform::current_thread_id()) + kFixedTime;
}

void LogTest::SetSwitch(const char* name, std::uint32_t type, const std::string& bytes) {
    // ASSERT in a void helper returns only from this helper, so the calling test goes on after a
    // failure here.
    const RegistryKey key(HKEY_CURRENT_USER, "Software\\Kalmo\\VQR3", true);
    ASSERT_TRUE(key.isOpen());
    ASSERT_EQ(key.handle().set_value(name, type, bytes), platform::reg::ERROR_SUCCESS);
}

}  // namespace vqr::test
