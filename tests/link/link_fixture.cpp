/*
 * Sets up a fresh driver fixture for each test whose install data writes the driver's registry
 * values, so Configure can switch the link library's name, version, agent type and agent module
 * between checks. SetUp must build the fixture first, since Configure and InstallLinkLibrary both
 * place files in its directories. TraceText decodes the trace log as UTF-16 little-endian text,
 * and TraceCount counts a line in it.
 */
#include "tests/link/link_fixture.h"

#include "foundation/trace/log_common.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "sim/printer/state_store.h"

namespace vqr::test {

void LinkTest::SetUp() {
    m_fixture.emplace();
    Configure({});
    InstallLinkLibrary();
    SetTraceEnabled(true);
}

void LinkTest::Configure(const LinkConfig& config) {
    const std::string install = m_fixture->install_dir().string();
    std::string text = std::string("[Install]\n") +
                       "REGPATH=DRV,\"HKEY_LOCAL_MACHINE\\Software\\KALMO\\VQR3\\Driver\\" + kDriver + "\"\n" +
                       "REGENTER=DRV,\"InstallPath\",\"" + install + "\"\n" + "REGENTER=DRV,\"ModelID\",\"" + kModel +
                       "\"\n";
    // An empty name writes no TWAPI32 value, and each optional field adds its line only when set.
    if (!config.twapi32.empty()) text += "REGENTER=DRV,\"TWAPI32\",\"" + config.twapi32 + "\"\n";
    if (config.twapiVersion) text += platform::format("REGENTER=DRV,\"TWAPI_VERSION\",%u\n", *config.twapiVersion);
    if (config.sagentType) text += platform::format("REGENTER=DRV,\"SAgentType\",%u\n", *config.sagentType);
    if (config.agentModule) {
        text += "REGENTER=DRV,\"SAgentControlDll\",DRIVERDIR+\"/VQRSAGNT.DLL\"\n";
        DriverFixture::copy_built_module("libvqrsim_sagent.so", m_fixture->driver_dir() / "VQRSAGNT.DLL");
    }
    m_fixture->write_install_data(text);
}

void LinkTest::InstallLinkLibrary(const std::string& name) {
    DriverFixture::copy_built_module("TWAPI.DLL", m_fixture->install_dir() / name);
}

void LinkTest::SetPrinter(const std::string& name, const std::function<void(sim::printer::PrinterState&)>& change) {
    ASSERT_TRUE(sim::printer::update_printer(name, [&](sim::printer::PrinterState& s) {
        change(s);
        return true;
    }));
}

std::string LinkTest::TraceText() {
    const auto bytes = platform::read_file(LogFilePath("VQR4.LOG"));
    if (!bytes) return {};
    std::u16string units;
    // Starting at 2 skips the two-byte byte-order mark; a trailing odd byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes->size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>((*bytes)[i]) |
                                       (static_cast<unsigned char>((*bytes)[i + 1]) << 8));
    }
    return platform::utf16_to_utf8(units);
}

int LinkTest::TraceCount(const std::string& line) {
    const std::string text = TraceText();
    int count = 0;
    // Searching on after the end of each match counts only occurrences that do not overlap.
    for (auto pos = text.find(line); pos != std::string::npos; pos = text.find(line, pos + line.size())) ++count;
    return count;
}

}  // namespace vqr::test
