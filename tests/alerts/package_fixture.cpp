/*
 * Sets up the shared package fixture for the alert tests. Each test first installs the simulated
 * package into the test root with the vqrsim tool, then makes sure the package printer's target
 * key exists, then loads the English resource module and makes it current. TearDown clears that
 * module again. Helpers derive the printer's user key and profile path, and close the ink monitor
 * processes that sim::inkmonitor reports as running.
 */
#include "tests/alerts/package_fixture.h"

#include "foundation/config/default_settings.h"
#include "foundation/config/target_keys.h"
#include "foundation/dialog/dialog_base.h"
#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "platform/kernel/named_mutex.h"
#include "platform/ui/automation.h"
#include "sim/inkmonitor/pid_files.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr::test {

bool CloseInkMonitors() {
    namespace am = platform::ui::automation;
    // A program may still be on its way to its window, so its windows are closed as they come.
    return wait_until(
        [] {
            // Only processes that sim::inkmonitor lists as running are visited, and their list is
            // read again after closing.
            for (const std::uint32_t pid : sim::inkmonitor::running()) {
                for (const am::WindowInfo& w : am::top_level_windows(pid)) {
                    // Hidden windows are skipped; a process still on its way to a visible window
                    // is caught on a later pass within the 20 seconds.
                    if (w.visible) am::close_window(w.hwnd);
                }
            }
            return sim::inkmonitor::running().empty();
        },
        20000);
}

void PackageTest::SetUp() {
    // The package is installed fresh into the test root for every test, and the install must exit
    // with 0 within 60 seconds.
    ChildProcess install({(bin_dir() / "vqrsim").string(), "--root", test_root().string(), "install"});
    ASSERT_EQ(install.wait_exit(60000), 0);
    SetTraceEnabled(true);
    std::string strTarget;
    // Creates or finds the target key for the package printer and port; later helpers such as
    // UserKey rely on it.
    ASSERT_EQ(EnsureTargetKey(kPackagePrinter, kPackagePort, kPackageModel, strTarget, nullptr), ENSURE_TARGET_OK);
    m_module = std::make_unique<platform::res::ResourceModule>(lib_dir() / "libvqrres_en.so");
    ASSERT_TRUE(m_module->is_loaded());
    // Made current for the test; tests that need the module object itself use m_module.
    SetResourceModule(m_module.get());
}

void PackageTest::TearDown() { SetResourceModule(nullptr); }

// Gives an empty string when no target key is found for the printer and port.
std::string PackageTest::UserKey() { return FindTargetKey(TargetNameOf(kPackagePrinter, kPackagePort)).value_or(""); }

std::string PackageTest::InfoFile() {
    std::string strPath;
    // The path comes from the installed driver and model profile for the package printer.
    GetProfilePath(kPackageDriver, kPackageModel, kPackagePrinter, strPath);
    return strPath;
}

}  // namespace vqr::test
