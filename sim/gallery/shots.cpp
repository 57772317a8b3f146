// The gallery's shots: one row per window, and per language for the status window's forms. A new
// window gets its row here (and, when no existing opening or step reaches it, one in gallery.cpp).
#include "sim/gallery/gallery.h"

namespace vqr::sim::gallery {
namespace {

constexpr const char* kEnglish = "en_US.UTF-8";
constexpr const char* kGerman = "de_DE.UTF-8";
constexpr const char* kHebrew = "he_IL.UTF-8";

constexpr const char* kReady = "status 4";
constexpr const char* kInkLow = "status 4; warnings 0x11; inks 5:0:48 1:1:8 6:2:58 7:3:78";
constexpr const char* kPrinting = "status 3";
constexpr const char* kOutOfPaper = "status 0; error 6";
constexpr const char* kPaperJam = "status 0; error 4";
// Six cartridges, two of them (light cyan and magenta) with a logo that is not accepted.
constexpr const char* kForeignInk = "inks 5:0:50 1:1:30 6:2:60 7:3:80 4:4:70 3:5:40; logo-flags 0x14";
// The same, with a slow status read that keeps the check's wait window up.
constexpr const char* kForeignInkSlow =
    "inks 5:0:50 1:1:30 6:2:60 7:3:80 4:4:70 3:5:40; logo-flags 0x14; fault TWGetStatus delay 8000";

constexpr Shot kShots[] = {
    // The question comes first: closing it switches the printer's tray icon off, so the status
    // windows of the later shots no longer ask it in a process of their own.
    {"entry-icon", kEnglish, kReady, Opening::entry_icon_question, Step::none},
    {"entry-icon-de", kGerman, kReady, Opening::entry_icon_question, Step::none},
    {"status-detail", kEnglish, kInkLow, Opening::detail_form, Step::none},
    {"status-popup", kEnglish, kOutOfPaper, Opening::popup_form, Step::none},
    {"status-progress", kEnglish, kPrinting, Opening::progress_form, Step::none},
    {"status-detail-de", kGerman, kInkLow, Opening::detail_form, Step::none},
    {"status-popup-de", kGerman, kOutOfPaper, Opening::popup_form, Step::none},
    {"status-progress-de", kGerman, kPrinting, Opening::progress_form, Step::none},
    {"status-detail-he", kHebrew, kInkLow, Opening::detail_form, Step::none},
    {"status-menu", kEnglish, kReady, Opening::detail_form, Step::system_menu},
    {"version", kEnglish, kReady, Opening::detail_form, Step::version_dialog},
    {"trouble-viewer", kEnglish, kPaperJam, Opening::detail_form, Step::trouble_viewer},
    {"print-queue", kEnglish, kPrinting, Opening::print_queue, Step::none},
    {"document-properties", kEnglish, kReady, Opening::document_properties, Step::none},
    {"preferences", kEnglish, kReady, Opening::preferences, Step::none},
    {"preferences-de", kGerman, kReady, Opening::preferences, Step::none},
    {"preferences-shop", kEnglish, kReady, Opening::preferences_shop, Step::none},
    {"preferences-shop-de", kGerman, kReady, Opening::preferences_shop, Step::none},
    // The cartridge check: its wait window and the warning of each region.
    {"ktag-wait", kEnglish, kForeignInkSlow, Opening::genuine_query, Step::ktag_wait},
    {"ktag-warning", kEnglish, kForeignInk, Opening::genuine_query, Step::ktag_warning},
    {"ktag-warning-de", kGerman, kForeignInk, Opening::genuine_query, Step::ktag_warning},
    {"ktag-warning-region1", kEnglish, kForeignInk, Opening::genuine_region1, Step::ktag_warning},
    {"ktag-warning-region2", kEnglish, kForeignInk, Opening::genuine_region2, Step::ktag_warning},
    {"ktag-warning-region3", kEnglish, kForeignInk, Opening::genuine_region3, Step::ktag_warning},
    // The alerts of a waiting job; the CD/DVD and feeder tray alerts show while the printer reports
    // the tray in its paper path.
    {"job-double-sided", kEnglish, kPrinting, Opening::job_double_sided, Step::job_alert},
    {"job-cd-tray", kEnglish, "status 3; paper-path 2", Opening::job_cd_tray, Step::job_alert},
    {"job-feeder-tray", kEnglish, "status 3; paper-path 1", Opening::job_feeder_tray, Step::job_alert},
    {"job-scrape", kEnglish, kPrinting, Opening::job_scrape, Step::job_alert},
    {"job-double-sided-he", kHebrew, kPrinting, Opening::job_double_sided, Step::job_alert},
    // The cartridges' chips, and the ink monitor program's pop-ups.
    {"ink-info", kEnglish, kReady, Opening::detail_form, Step::ink_info},
    {"ink-info-de", kGerman, kReady, Opening::detail_form, Step::ink_info},
    {"ink-monitor-low", kEnglish, kInkLow, Opening::ink_monitor_low, Step::none},
    {"ink-monitor-end", kEnglish, kReady, Opening::ink_monitor_end, Step::none},
    {"ink-order", kEnglish, kReady, Opening::ink_order, Step::none},
    {"ink-order-de", kGerman, kReady, Opening::ink_order, Step::none},
    {"ink-order-shut-off", kEnglish, kReady, Opening::ink_order_shut_off, Step::none},
    {"package-popup", kEnglish, kReady, Opening::package_popup, Step::none},
    {"package-popup2", kEnglish, kReady, Opening::package_popup2, Step::none},
    {"package-popup2-de", kGerman, kReady, Opening::package_popup2, Step::none},
    {"package-confirm", kEnglish, kReady, Opening::package_popup2, Step::package_confirm},
    // It leaves the status agent switched on.
    {"agent-wait", kEnglish, kReady, Opening::preferences, Step::agent_wait},
    // The tray icon's menu, laid out right to left in Hebrew.
    {"tray-menu", kEnglish, kReady, Opening::tray_menu, Step::none},
    {"tray-menu-de", kGerman, kReady, Opening::tray_menu, Step::none},
    {"tray-menu-he", kHebrew, kReady, Opening::tray_menu, Step::none},
};

}  // namespace

std::span<const Shot> shots() { return kShots; }

}  // namespace vqr::sim::gallery
