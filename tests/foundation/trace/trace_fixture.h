#pragma once
// Shared set-up of the log tests: a fixed tick count, logging reset after each test, and the
// log files read back as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace vqr::test {

inline constexpr std::uint32_t kFixedTick = 3723456;  // 62 minutes, 3 seconds, 456 ms
inline constexpr const char* kFixedTime = "   62:03.456; ";

class LogTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::filesystem::path TraceFile();  // <root>/ProgramData/KALMO/VQR3/VQR4.LOG
    static std::filesystem::path TrayFile();   // <root>/ProgramData/KALMO/VQR3/VQRTRAY.LOG
    // The trace file's text after its FF FE mark (fails the test when the mark is missing).
    static std::string TraceText();
    // "pid;tid;" + fixed time field for the calling thread.
    static std::string Prefix();
    // Sets HKEY_CURRENT_USER "Software\\Kalmo\\VQR3" `name` to `type` data `bytes`.
    static void SetSwitch(const char* name, std::uint32_t type, const std::string& bytes);
};

}  // namespace vqr::test
