#pragma once
// Whole status windows of the virtual printer: each test installs the virtual driver package in
// its own root, runs CDetail in detail_host processes and reads the window through automation,
// the registry, the spooler and the trace log.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/registry_key.h"
#include "platform/resource/module.h"
#include "platform/ui/automation.h"
#include "sim/printer/printer_state.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/child_process.h"

namespace vqr::test {

inline constexpr const char* kDetailPrinter = "VQR Inkjet 1";
inline constexpr const char* kDetailPort = "USB001";
// Generous: conditions are waited for, never timed.
inline constexpr int kDetailWaitMs = 20000;

class DetailWindow : public ::testing::Test {
protected:
    // Installs the package, turns the trace log on and polls every second instead of every ten.
    void SetUp() override;
    // A failed test shows the end of the trace log: most failures are a line that never came.
    void TearDown() override;

    // Changes the printer's state; fails the test when it cannot be saved.
    static void ChangePrinter(const std::function<void(sim::printer::PrinterState&)>& change);
    static void SetPrinter(std::uint8_t status, std::uint8_t error);
    // The local polling period of windows started from now on (SetUp makes it one second).
    static void SetPollSeconds(int seconds);

    // A status window of the printer in the first form `type`; with a job, the job-data record
    // names it (option 1).
    static std::unique_ptr<ChildProcess> Start(int type, std::optional<std::uint32_t> job = std::nullopt);
    // The status window of the process once it is shown.
    static std::optional<platform::ui::automation::WindowInfo> Shown(const ChildProcess& host);
    static std::optional<platform::ui::automation::WindowInfo> Window(const ChildProcess& host);

    static std::string ControlText(platform::ui::Hwnd hwnd, int id);
    // Waits until control `id` shows `text`.
    static bool ShowsControlText(platform::ui::Hwnd hwnd, int id, const std::string& text);
    static std::string StatusText(platform::ui::Hwnd hwnd);
    // Waits until the window shows the text of status row `textId`.
    bool ShowsText(platform::ui::Hwnd hwnd, int textId) const;
    // Waits until control `id` is shown and can be pressed.
    static bool Pressable(platform::ui::Hwnd hwnd, int id);

    static std::string Trace();
    static std::size_t Count(const std::string& text, const std::string& needle);
    // Waits until the trace holds `line` at least `count` times. The trace drops a record whose
    // writer meets another writer, so a line written once may never come: wait for it only where
    // it repeats, or where another writer is unlikely, and count it no higher than it must be.
    static bool TraceReaches(const std::string& line, std::size_t count = 1);
    // Waits until `threads` command-channel threads have each finished a pass and wait for a
    // command (which they trace): each has opened its channel by then.
    static bool CommandThreadsWaiting(std::size_t threads);

    // The printer's per-user key, made first when bCreate.
    static RegistryKey MonitorKey(bool bCreate);

    // Spools a job on the virtual printer with `vqrsim job PRINTER add --document DOCUMENT ARGS`
    // (the progress interface follows it); its spooler job id. Documents name the test's jobs.
    static std::uint32_t PrintJob(const std::string& document, const std::vector<std::string>& args);
    // Spools a job only the spooler knows of: nothing prints it.
    static std::uint32_t SpoolJob(const std::string& document);
    // The spooler's job ids of the printer, in queue order.
    static std::vector<std::uint32_t> SpooledJobs();
    // Hands a job to the window's progress meter, as a host's job-data request does.
    static void AddMeterJob(platform::ui::Hwnd hwnd, std::uint32_t job);

    // Saves the window as <build>/screenshots/<name>.png for people to look at.
    static void Screenshot(platform::ui::Hwnd hwnd, const std::string& name);

    std::unique_ptr<platform::res::ResourceModule> module_;
};

}  // namespace vqr::test
