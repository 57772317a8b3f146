// The package pop-up on the virtual driver package: its state texts, colours, ink table and the
// picture's place on the page; when it shows and what its check box stores; and printing the
// picture, a one-page PDF job the virtual printer prints, read back with a real PDF tool.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "alerts/ink_monitor/ink_monitor.h"
#include "foundation/config/default_settings.h"
#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/clock.h"
#include "platform/kernel/named_mutex.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/automation.h"
#include "platform/ui/types.h"
#include "session/library_state.h"
#include "sim/progress/job_model.h"
#include "status_window/package_popup/main_frame.h"
#include "status_window/package_popup/package_popup.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

namespace vqr {
namespace {

namespace am = platform::ui::automation;

constexpr const char* kPrinter = "VQR Inkjet 1";
constexpr const char* kPort = "USB001";
constexpr const char* kModel = "VQR-IJ100";
constexpr int kWaitMs = 30000;

TEST(PackagePopUpParts, StateTextsColoursAndPicturePlace) {
    struct StateCase {
        const char* status;
        bool version2;
        const char* text;
    };
    for (const StateCase& c :
         {StateCase{"L", true, "Low"}, StateCase{"LH", true, "Low2"}, StateCase{"LH", false, "End"},
          StateCase{"l", true, "End"}, StateCase{"E", false, "End"}})
        EXPECT_EQ(PackageStateText(c.status, c.version2), c.text) << c.status << " " << c.version2;

    EXPECT_EQ(FindPackageColor("OR").iBitmapId, FindPackageColor("BL").iBitmapId);
    EXPECT_EQ(FindPackageColor("OR").iInkNumber, FindPackageColor("BL").iInkNumber);
    EXPECT_EQ(FindPackageColor("CL").iInkNumber, 99);
    EXPECT_EQ(FindPackageColor("XX").iBitmapId, 31200);
    EXPECT_EQ(FindPackageColor("XX").pszColor, nullptr);

    // A 300 x 200 picture drawn at 96 dots per inch, printed at 360: 1125 x 750 dots, centred in
    // the 80 x 100 mm card (the halved remainders 4.43 and 333.66 cut to whole dots).
    const platform::ui::Rect rc = PlacePackagePicture(300, 200, 96, 360);
    EXPECT_EQ(rc.left, 4);
    EXPECT_EQ(rc.top, 333);
    EXPECT_EQ(rc.width(), 1125);
    EXPECT_EQ(rc.height(), 750);
    // Larger than the card: it starts at the paper's corner.
    EXPECT_EQ(PlacePackagePicture(2000, 2000, 96, 360).left, 0);
}

TEST(PackagePopUpParts, InkTableSelection) {
    // Records (ink number, picture, text), 16-bit little-endian, ended by ink number 0xFFFF.
    const std::vector<std::uint8_t> table = {3,    0,    0x10, 0, 0x20, 0, 7, 0, 0x11, 0, 0x21, 0,
                                             0xFF, 0xFF, 0,    0, 0,    0, 9, 0, 0x12, 0, 0x22, 0};
    int index = -1;
    std::optional<INKTABLEROW> row = SelectInkTableRow(table, 7, &index);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->wBmpId, 0x11);
    EXPECT_EQ(index, 1);
    // Not in the table (the record after the end does not count): its first record.
    row = SelectInkTableRow(table, 9, &index);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->wInkNo, 3);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(SelectInkTableRow(std::vector<std::uint8_t>{0xFF, 0xFF, 0, 0, 0, 0, 1}, 0, nullptr));
}

class PackagePopUp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::install());
        ASSERT_EQ(EnsureTargetKey(kPrinter, kPort, kModel, m_strKey, nullptr), ENSURE_TARGET_OK);
        GetLibraryState();
        SetTraceEnabled(true);
        // The status window copies the driver's ink monitor settings for the user, and names each ink.
        ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, m_strKey + "\\IC_JP", true).writeDword("Disable", 0));
        ASSERT_TRUE(InkKey().writeString("Color", "C"));
    }

    RegistryKey InkKey() const { return RegistryKey(HKEY_CURRENT_USER, m_strKey + "\\IC_JP\\PopupInk01", true); }
    static PACKAGECALL Call(const char* pszStatus) {
        return PACKAGECALL{kPrinter, test::kDriver, kPort, kModel, "01", pszStatus};
    }
    static void EnableShop() {
        ASSERT_TRUE(RegistryKey(HKEY_LOCAL_MACHINE, "software\\KALMO\\VENDIX_JP", true).writeString("SiteNo", "81"));
    }

    // Runs the call on this thread while `act` works the pop-up of `templateId` from another;
    // false when none came up. The pop-up holds the ink's mutex while it is up, so the worker asks
    // for windows (which this thread's message loop answers) only once there is one.
    static bool WithPopup(const PACKAGECALL& call, int templateId, const std::function<void(am::WindowInfo)>& act) {
        std::atomic<bool> bShown{false};
        std::atomic<bool> bReturned{false};
        std::thread worker([&] {
            const std::string strMutex = InkMonitorMutexName(call.strPrinter, call.strInkNumber);
            test::wait_until([&] { return bReturned || platform::NamedMutex::exists(strMutex); }, kWaitMs);
            std::optional<am::WindowInfo> window;
            test::wait_until(
                [&] {
                    return bReturned ||
                           ((window = am::find_window(platform::current_process_id(), templateId)) && window->visible);
                },
                kWaitMs);
            if (bReturned || !window) return;
            bShown = true;
            act(*window);
        });
        CallPackagePopUp(call);
        bReturned = true;
        worker.join();
        return bShown;
    }
    static am::ControlInfo Control(const am::WindowInfo& window, int id) {
        return am::control(window.hwnd, id).value_or(am::ControlInfo{});
    }

    std::string m_strKey;
};

TEST_F(PackagePopUp, ShownUnlessSwitchedOffAndItsCheckBoxStopsIt) {
    // Without a shop site the first version shows; an ink that is out cannot print its package.
    bool bPrintEnabled = true;
    std::string strTitle;
    EXPECT_TRUE(WithPopup(Call("E"), IDD_PACKAGE_POPUP, [&](am::WindowInfo window) {
        bPrintEnabled = Control(window, IDC_PKG_PRINT).enabled;
        strTitle = window.caption;
        am::click(window.hwnd, IDC_PKG_CLOSE);
    }));
    EXPECT_FALSE(bPrintEnabled);
    EXPECT_EQ(strTitle, "Ink Cartridge Package");
    EXPECT_EQ(InkKey().readDword("IsPopup", 0), 0u) << "closed with the box clear: nothing stored";

    EXPECT_TRUE(WithPopup(Call("L"), IDD_PACKAGE_POPUP, [&](am::WindowInfo window) {
        bPrintEnabled = Control(window, IDC_PKG_PRINT).enabled;
        am::click(window.hwnd, IDC_PKG_NO_MORE);
        am::close_window(window.hwnd);
    }));
    EXPECT_TRUE(bPrintEnabled);
    EXPECT_EQ(InkKey().readDword("IsPopup", 0), 1u);

    // Switched off for the printer's inks: nothing shows.
    ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, m_strKey + "\\IC_JP", true).writeDword("Disable", 1));
    EXPECT_FALSE(WithPopup(Call("L"), IDD_PACKAGE_POPUP, [](am::WindowInfo) {}));
}

TEST_F(PackagePopUp, PrintingMakesAOnePagePdfJobThatThePrinterPrints) {
    EnableShop();
    std::optional<std::uint32_t> job;
    std::vector<std::string> opened;
    const std::uint32_t pid = platform::current_process_id();
    EXPECT_TRUE(WithPopup(Call("LH"), IDD_PACKAGE_POPUP2, [&](am::WindowInfo window) {
        // The second level of low ink still prints; the shop button opens the cartridge's page.
        ASSERT_TRUE(am::click(window.hwnd, IDC_PKG_SHOP));
        ASSERT_TRUE(test::wait_until([&] { return !(opened = am::opened_addresses(pid)).empty(); }, kWaitMs));
        ASSERT_TRUE(am::click(window.hwnd, IDC_PKG_PRINT));
        std::optional<am::WindowInfo> confirm;
        ASSERT_TRUE(test::wait_until(
            [&] { return (confirm = am::find_window(pid, IDD_PACKAGE_CONFIRM)) && confirm->visible; }, kWaitMs));
        EXPECT_FALSE(Control(window, IDC_PKG_CLOSE).enabled) << "the buttons wait for the answer";
        ASSERT_TRUE(am::click(confirm->hwnd, IDC_CONFIRM_PRINT));
        ASSERT_TRUE(test::wait_until([&] { return Control(window, IDC_PKG_CLOSE).enabled; }, kWaitMs));
        platform::spool::PrinterHandle printer;
        std::vector<platform::spool::JobInfo> jobs;
        ASSERT_EQ(platform::spool::spooler()->open_printer(kPrinter, printer), 0);
        ASSERT_EQ(printer.enum_jobs(0, 10, 2, jobs), 0);
        ASSERT_EQ(jobs.size(), 1u);
        job = jobs[0].jobId;
        EXPECT_EQ(jobs[0].document, "Ink Cartridge Package");
        EXPECT_EQ(jobs[0].totalPages, 1u);
        am::click(window.hwnd, IDC_PKG_CLOSE);
    }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://shop.example/package/VQR-IJ100/KT-44C?site=81");
    ASSERT_TRUE(job);

    // The job's data: one A4 page at 360 dots per inch holding the 150 x 200 picture.
    const std::filesystem::path data = platform::spool::spooler()->spool_file(*job);
    ASSERT_FALSE(data.empty());
    const test::ChildProcess::Result info = test::run_program("/usr/bin/pdfinfo", {data.string()});
    ASSERT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
    const test::ChildProcess::Result images = test::run_program("/usr/bin/pdfimages", {"-list", data.string()});
    ASSERT_EQ(images.exit_code, 0) << images.err;
    // Page 1, image 0: 150 x 200 pixels, printed at the screen's size (96 pixels an inch).
    EXPECT_TRUE(std::regex_search(images.out, std::regex(R"(\n\s*1\s+0\s+image\s+150\s+200\s.*\s96\s+96\s)")))
        << images.out;

    // The virtual printer prints it like any other job: it leaves the queue, and its file with it.
    EXPECT_TRUE(test::wait_until(
        [&] {
            const std::vector<sim::progress::Job> jobs = sim::progress::current_jobs();
            platform::spool::PrinterHandle printer;
            platform::spool::JobInfo info;
            return platform::spool::spooler()->open_printer(kPrinter, printer) == 0 &&
                   printer.get_job(*job, 1, info) != 0;
        },
        kWaitMs));
    EXPECT_TRUE(platform::spool::spooler()->spool_file(*job).empty());
}

}  // namespace
}  // namespace vqr
