/*
 * Implements the SessionHost fixture. SetUp installs the virtual driver package, loads
 * libvqrmon.so by its install path and resolves every export into a function pointer, so tests can
 * call the exports directly. Start, Open and GetStatus wrap the exports with the fixed printer,
 * driver, port and model names. SetPrinter edits the virtual printer's stored state between calls.
 * Target opens the printer's target registry key, and the trace helpers write the log switch and
 * read the library's UTF-16 log back as UTF-8.
 */
#include "tests/monitor_api/session_host.h"

#include <cstring>
#include <fstream>
#include <string_view>

#include "foundation/config/target_keys.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "sim/printer/state_store.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {

namespace {

template <class Fn>
void Resolve(const platform::Module& module, const char* name, Fn*& out) {
    // Resolve looks each export up by its exported name.
    out = module.function<Fn>(name);
    // An ASSERT in this void helper returns only from the helper, so SetUp goes on resolving the
    // rest; gtest still marks the test as failed.
    ASSERT_NE(out, nullptr) << name;
}

}  // namespace

void SessionHost::SetUp() {
    ASSERT_NO_FATAL_FAILURE(install());
    // Loaded from the install directory by full path, so the library under test is the one just
    // installed.
    library_ = platform::Module::load((install_dir() / "libvqrmon.so").string());
    ASSERT_TRUE(library_.has_value());
    Resolve(*library_, "PrMonitoringStart", start_);
    Resolve(*library_, "PrGetChannel", getChannel_);
    Resolve(*library_, "PrCheckModelID", checkModel_);
    Resolve(*library_, "PrGetTimerValue", timer_);
    Resolve(*library_, "PrGetStatus", getStatus_);
    Resolve(*library_, "PrMonitoringEnd", end_);
    Resolve(*library_, "PrReleaseRegistry", release_);
    Resolve(*library_, "PrGetLastStatusText", lastText_);
    Resolve(*library_, "PrGetLastStatusInk", lastInk_);
    Resolve(*library_, "PrGetPrinterStatus", status1_);
    Resolve(*library_, "PrGetPrinterStatus2", status2_);
    Resolve(*library_, "PrReleasePrinterStatus", releaseStatus_);
}

void SessionHost::SetPrinter(const std::function<void(sim::printer::PrinterState&)>& change, const char* name) {
    // The wrapper returns true after each change; update_printer's own result must be true, or the
    // test stops here.
    ASSERT_TRUE(sim::printer::update_printer(name, [&](sim::printer::PrinterState& s) {
        change(s);
        return true;
    }));
}

int SessionHost::Start(const char* printer, const void* jobBlock) {
    // kPrinter2 runs on its own port kPort2; any other name gets kPort1.
    const char* port = std::string_view(printer) == kPrinter2 ? kPort2 : kPort1;
    // The converted strings live until the call returns, because only their c_str pointers are
    // passed.
    const std::u16string p = platform::utf8_to_utf16(printer), d = platform::utf8_to_utf16(kDriver),
                         o = platform::utf8_to_utf16(port), m = platform::utf8_to_utf16(kModel);
    return start_(0x1234, p.c_str(), d.c_str(), o.c_str(), m.c_str(), nullptr, nullptr, jobBlock);
}

StatusAnswer SessionHost::GetStatus(int enableGetStatusErr) {
    StatusAnswer a;
    // Outputs that the export does not write keep StatusAnswer's -2 defaults, which lets tests
    // tell untouched outputs apart from written ones.
    a.result = getStatus_(enableGetStatusErr, &a.popup, &a.sound, &a.printing, &a.real, &a.simple);
    return a;
}

std::uint32_t SessionHost::Open() {
    EXPECT_EQ(Start(), 0);
    // Starts at 0xFFFFFFFF, so a PrGetChannel call that writes nothing shows up in the returned
    // value.
    std::uint32_t channel = 0xFFFFFFFF;
    EXPECT_EQ(getChannel_(&channel), 0);
    return channel;
}

void SessionHost::SwitchTraceOn() {
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, "Software\\Kalmo\\VQR3", true).writeDword("log", 1));
}

std::string SessionHost::TraceLog() {
    const auto bytes = platform::read_file(test_root() / "ProgramData" / "KALMO" / "VQR3" / "VQR4.LOG");
    // The first two bytes are skipped before the UTF-16 text, so a missing file or one shorter
    // than that reads as an empty log.
    if (!bytes || bytes->size() < 2) return {};
    // Integer division drops a trailing odd byte: an 11-byte file gives (11 - 2) / 2 = 4
    // characters.
    std::u16string text((bytes->size() - 2) / 2, u'\0');
    std::memcpy(text.data(), bytes->data() + 2, text.size() * 2);
    return platform::utf16_to_utf8(text);
}

bool SessionHost::LinkLibraryLoaded() {
    const std::string path = std::filesystem::canonical(install_dir() / "TWAPI.DLL").string();
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // Each maps line ends with the path of the file it maps, so a canonical path matched at
        // the end of a line means the library is mapped.
        if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0) return true;
    }
    return false;
}

RegistryKey SessionHost::Target(const char* printer) {
    // If no target key is found, the path "-" is used instead, so the returned key refers to no
    // printer.
    return RegistryKey(HKEY_CURRENT_USER, FindTargetKey(printer, TARGET_KLL).value_or("-"), false, KEY_ALL_ACCESS);
}

}  // namespace vqr::test
