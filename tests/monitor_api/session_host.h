#pragma once
// A test host: the virtual driver package installed by `vqrsim install` into the test's root and
// libvqrmon.so loaded from its install directory by path, with the exports a host calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/config/registry_key.h"
#include "platform/module/module.h"
#include "sim/printer/printer_state.h"
#include "monitor_api/vqrmon.h"

namespace vqr::test {

inline constexpr const char* kPrinter1 = "VQR Inkjet 1";
inline constexpr const char* kPort1 = "USB001";
inline constexpr const char* kPrinter2 = "VQR Inkjet 2";
inline constexpr const char* kPort2 = "IP_192.168.0.20";
inline constexpr const char* kModel = "VQR-IJ100";

struct StatusAnswer {
    int result = -2;
    int popup = -2, sound = -2, printing = -2, real = -2, simple = -2;
};

class SessionHost : public ::testing::Test {
protected:
    void SetUp() override;

    // Changes the virtual printer between calls.
    static void SetPrinter(const std::function<void(sim::printer::PrinterState&)>& change,
                           const char* name = kPrinter1);

    // On the printer's own port (kPrinter1 or kPrinter2).
    int Start(const char* printer = kPrinter1, const void* jobBlock = nullptr);
    StatusAnswer GetStatus(int enableGetStatusErr = 1);
    // Start, PrGetChannel: the channel found.
    std::uint32_t Open();

    // The printer's target key, full access.
    static RegistryKey Target(const char* printer = kPrinter1);

    // The trace switch is read when the library's state is made, as the library loads: a test
    // that reads the trace log switches it on before SetUp (a library once loaded may never be
    // unloaded, e.g. under the address sanitizer).
    static void SwitchTraceOn();
    // The trace log "VQR4.LOG" of the test's root as UTF-8.
    static std::string TraceLog();
    // Whether the virtual link library of the install directory is mapped into this process.
    static bool LinkLibraryLoaded();

    std::optional<platform::Module> library_;
    PFN_PrMonitoringStart start_ = nullptr;
    PFN_PrGetChannel getChannel_ = nullptr;
    PFN_PrCheckModelID checkModel_ = nullptr;
    PFN_PrGetTimerValue timer_ = nullptr;
    PFN_PrGetStatus getStatus_ = nullptr;
    PFN_PrMonitoringEnd end_ = nullptr;
    PFN_PrReleaseRegistry release_ = nullptr;
    PFN_PrGetLastStatusText lastText_ = nullptr;
    PFN_PrGetLastStatusInk lastInk_ = nullptr;
    PFN_PrGetPrinterStatus status1_ = nullptr;
    PFN_PrGetPrinterStatus2 status2_ = nullptr;
    PFN_PrReleasePrinterStatus releaseStatus_ = nullptr;
};

}  // namespace vqr::test
