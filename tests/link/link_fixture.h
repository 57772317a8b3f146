#pragma once
// A driver whose configuration binds the virtual printer link library, and helpers to set the
// virtual printers' states and read the trace log.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "link/tw_api.h"
#include "sim/printer/printer_state.h"
#include "tests/foundation/driver_fixture/driver_fixture.h"

namespace vqr::test {

struct LinkConfig {
    std::string twapi32 = "TWAPI.DLL";            // empty: no value
    std::optional<std::uint32_t> twapiVersion;    // TWAPI_VERSION
    std::optional<std::uint32_t> sagentType;      // SAgentType
    bool agentModule = false;                     // SAgentControlDll names the stand-in module
};

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Rewrites the driver's install data with these link values.
    void Configure(const LinkConfig& config);
    // Copies the built virtual link library into the install directory under `name`.
    void InstallLinkLibrary(const std::string& name = "TWAPI.DLL");
    // Changes a virtual printer's stored state.
    static void SetPrinter(const std::string& name, const std::function<void(sim::printer::PrinterState&)>& change);
    // The trace log's text so far (UTF-8), and how often `line` occurs in it.
    static std::string TraceText();
    static int TraceCount(const std::string& line);

    std::optional<DriverFixture> m_fixture;
};

inline const std::u16string kPrinterW = u"VQR Test 1";

// A binding of its own for the fixture's printer, so no test touches the process-wide one.
class BoundLinkTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        m_base.SetPrinterIdentity(kPrinter, kDriver, kModel);
    }
    CTwApiBase m_base{false};
};

}  // namespace vqr::test
