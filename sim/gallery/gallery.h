#pragma once
// The window gallery: each shot puts the virtual printer into a state, has the product open a
// window the way a user or host program gets it, does what the user does in it and saves the
// window (or menu) on screen as a PNG.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace vqr::sim::gallery {

// The fixture: the virtual driver package's first printer.
inline constexpr const char* kPrinter = "VQR Inkjet 1";
inline constexpr const char* kDriver = "VQR Inkjet Series";
inline constexpr const char* kModel = "VQR-IJ100";
// The package's model with the ink-shop options.
inline constexpr const char* kShopModel = "VQR-IJ200";
// Every shot starts from the printer's default state with four cartridges at telling levels, in
// the order the window lists them.
inline constexpr const char* kInks = "inks 5:0:50 1:1:30 6:2:60 7:3:80";

// How the window comes up.
enum class Opening {
    detail_form,          // the runner with the printer: PrStartView's detail form
    progress_form,        // a print job, and the runner with "/J" following it
    popup_form,           // the same: the form pops up when the printer meets an error during the job
    print_queue,          // print jobs, and a host calling PrDisplaySpoolJob
    document_properties,  // a host calling PrDocumentProperties
    entry_icon_question,  // the runner with "/TD": whether the printer gets a tray icon
    preferences,          // the runner with "/E": the monitoring preferences
    preferences_shop,     // the same for the model with the ink-shop options (page two)
    // A host calling PrCheckGenuineCartridgeW, the user's location unknown (the fallback warning)
    // or in a region of kind 1, 2 or 3 (a debug location, and the region check switched on).
    genuine_query,
    genuine_region1,
    genuine_region2,
    genuine_region3,
    // A print job that waits for the user at its first page (double-sided turn-over, CD/DVD tray,
    // paper feeder tray, scrape reduction), and the runner with "/J" following it.
    job_double_sided,
    job_cd_tray,
    job_feeder_tray,
    job_scrape,
    // The ink monitor program's pop-up for the black ink, low or out, started with its command
    // file as the status window starts it.
    ink_monitor_low,
    ink_monitor_end,
    // The driver's ink-order program started as the status window starts it for an offer at the
    // second border: its ink-order pop-up; and the same for the model whose pop-up has the
    // shut-off layout.
    ink_order,
    ink_order_shut_off,
    // A host calling PrPackagePopUp for the cyan ink: the first version, and the second one with
    // the shop button (the shop's site number set).
    package_popup,
    package_popup2,
    // The tray program of the printer: the shot is its icon's menu.
    tray_menu,
};

// What the user does in the opened window before the shot.
enum class Step {
    none,
    system_menu,      // opens the system menu: the shot is the menu
    version_dialog,   // chooses the window's own item of its system menu
    trouble_viewer,   // presses the trouble-shooting button
    agent_wait,       // switches shared-printer monitoring on and presses OK: the agent's wait dialog
    ktag_wait,        // waits for the cartridge check's wait window
    ktag_warning,     // waits for the cartridge warning of the opening's region
    job_alert,        // waits for the alert that answers the opening's wait
    ink_info,         // presses the ink information button: the chips of every cartridge read
    package_confirm,  // presses the package pop-up's print button: the question before printing
};

struct Shot {
    const char* name;     // the PNG file's name without ".png"
    const char* locale;   // the user's language the window opens in, a locale name ("de_DE.UTF-8")
    const char* printer;  // then this state: `vqrsim printer` commands, ';' between
    Opening opening;
    Step step;
};

// Every shot, in the order they are taken.
std::span<const Shot> shots();

// Takes one shot into `folder`; false with a message on stderr when the window did not come up
// as expected or could not be saved. Whatever it opened is closed again.
bool take_shot(const Shot& shot, const std::filesystem::path& folder);

// Sets the root up for the shots once the package is installed: the status window polls every
// second, so the windows follow the printer briskly. False when the driver's key is missing.
bool prepare_root();

// Calls an export of the printer's monitor library that opens a window (PrDisplaySpoolJob,
// PrDocumentProperties), as a host program does: the export's result, or nullopt with a message
// on stderr when the library does not load or the name is no such export.
std::optional<int> call_export(const std::string& name, const std::string& printer);

}  // namespace vqr::sim::gallery
