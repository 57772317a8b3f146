// The add-in stand-in's document properties dialog: paper size, orientation and print quality of
// one printer, kept as the user's device mode of that printer.
#include <cstring>
#include <optional>
#include <string>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "platform/resource/templates.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "sim/addin/addin_abi.h"

#define ADDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace ui = vqr::platform::ui;
namespace res = vqr::platform::res;
namespace reg = vqr::platform::reg;
using namespace vqr::sim::addin;

// One radio button: its control id, the DevMode field it sets through a member pointer, the value
// it stands for, and its label.
struct Choice {
    int id;
    std::int16_t DevMode::*field;
    std::int16_t value;
    const char* text;
};

// The radio buttons; those of one field form a group.
constexpr Choice kChoices[] = {
    {kIdPaperA4, &DevMode::paperSize, kPaperA4, "A4"},
    {kIdPaperLetter, &DevMode::paperSize, kPaperLetter, "Letter"},
    {kIdPortrait, &DevMode::orientation, kOrientPortrait, "Portrait"},
    {kIdLandscape, &DevMode::orientation, kOrientLandscape, "Landscape"},
    {kIdDraft, &DevMode::printQuality, kQualityDraft, "Draft"},
    {kIdNormal, &DevMode::printQuality, kQualityMedium, "Normal"},
    {kIdHigh, &DevMode::printQuality, kQualityHigh, "High"},
};

// The stored device mode, or nullopt when the printer has none (or an unreadable one).
std::optional<DevMode> read_dev_mode(const std::string& printer) {
    reg::Key key;
    std::uint32_t type = 0;
    std::string bytes;
    // Only a REG_BINARY value of exactly 6 bytes counts. Anything else makes the dialog start from
    // DevMode's defaults: A4, portrait, medium quality.
    if (reg::Key::open(reg::Hive::CurrentUser, kDevModeKey, reg::KEY_READ, key) != reg::ERROR_SUCCESS ||
        key.query_value(printer, &type, &bytes) != reg::ERROR_SUCCESS || type != reg::REG_BINARY ||
        bytes.size() != 6) {
        return std::nullopt;
    }
    // Each field is a little-endian 16-bit number, so bytes FD FF read as -3, medium quality.
    const auto field = [&](std::size_t at) {
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                         (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
    };
    return DevMode{field(0), field(2), field(4)};
}

bool write_dev_mode(const std::string& printer, const DevMode& mode) {
    std::string bytes;
    // Writes the three fields in read_dev_mode's order, low byte first; -4 becomes FC FF.
    for (const std::int16_t v : {mode.paperSize, mode.orientation, mode.printQuality}) {
        bytes.push_back(static_cast<char>(static_cast<std::uint16_t>(v) & 0xFF));
        bytes.push_back(static_cast<char>(static_cast<std::uint16_t>(v) >> 8));
    }
    reg::Key key;
    // The key is created when it is missing so that a first save succeeds. The result is false
    // when either the create or the write fails.
    return reg::Key::create(reg::Hive::CurrentUser, kDevModeKey, reg::KEY_ALL_ACCESS, key) == reg::ERROR_SUCCESS &&
           key.set_value(printer, reg::REG_BINARY, bytes) == reg::ERROR_SUCCESS;
}

res::DialogTemplate properties_template(const std::string& printer) {
    res::DialogTemplate t = res::modal_dialog(printer + " Document Properties", 240, 120,
                                              {res::child_control(-1, "BUTTON", "Paper size", 7, 5, 72, 85, res::BS_GROUPBOX),
                                               res::child_control(-1, "BUTTON", "Orientation", 84, 5, 72, 85, res::BS_GROUPBOX),
                                               res::child_control(-1, "BUTTON", "Quality", 161, 5, 72, 85, res::BS_GROUPBOX)});
    // Left edges of the three radio columns, each 6 units inside its group box at 7, 84 and 161.
    const int left[] = {13, 90, 167};
    int column = -1, row = 0;
    const std::int16_t DevMode::*last = nullptr;
    for (const Choice& c : kChoices) {
        // A new column starts whenever the field changes, which needs kChoices to list each
        // field's choices together. Landscape, for example, lands in column 1, row 1, at y = 18 +
        // 14 = 32.
        if (c.field != last) {
            last = c.field;
            ++column;
            row = 0;
        }
        t.controls.push_back(res::child_control(c.id, "BUTTON", c.text, left[column], 18 + 14 * row++, 62, 12,
                                     res::BS_RADIOBUTTON | res::WS_TABSTOP));
    }
    t.controls.push_back(res::child_control(ui::IDOK, "BUTTON", "OK", 129, 99, 50, 14, res::BS_DEFPUSHBUTTON | res::WS_TABSTOP));
    t.controls.push_back(res::child_control(ui::IDCANCEL, "BUTTON", "Cancel", 183, 99, 50, 14, res::BS_PUSHBUTTON | res::WS_TABSTOP));
    return t;
}

// Checks the choice `id` and clears the others of its group.
void choose(ui::Hwnd dialog, int id) {
    const Choice* chosen = nullptr;
    for (const Choice& c : kChoices) {
        if (c.id == id) chosen = &c;
    }
    // Ids that belong to no choice, such as OK or Cancel, change nothing.
    if (chosen == nullptr) return;
    for (const Choice& c : kChoices) {
        // The buttons are plain BS_RADIOBUTTON, so their group is kept exclusive here by hand.
        if (c.field == chosen->field) ui::check_dlg_button(dialog, c.id, c.id == id ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    }
}

long document_properties(std::uint32_t owner, const std::string& printer) {
    DevMode mode = read_dev_mode(printer).value_or(DevMode{});
    ui::DialogParams params;
    params.owner = owner;
    // The procedure captures mode by reference. On OK it overwrites only the fields whose buttons
    // are checked, so a group with nothing checked keeps its stored value.
    params.proc = [&](ui::Hwnd dialog, ui::Uint message, ui::WParam wParam, ui::LParam) -> ui::LResult {
        if (message == ui::WM_INITDIALOG) {
            for (const Choice& c : kChoices) {
                // A stored value that matches no choice leaves its group with no button checked.
                if (mode.*c.field == c.value) choose(dialog, c.id);
            }
            return 1;
        }
        if (message != ui::WM_COMMAND) return 0;
        const int id = ui::loword(wParam);
        if (id == ui::IDOK) {
            for (const Choice& c : kChoices) {
                if (ui::is_dlg_button_checked(dialog, c.id) == ui::BST_CHECKED) mode.*c.field = c.value;
            }
            // Settings that cannot be kept are not reported as taken.
            ui::end_dialog(dialog, write_dev_mode(printer, mode) ? ui::IDOK : ui::IDCANCEL);
        } else if (id == ui::IDCANCEL) {
            ui::end_dialog(dialog, ui::IDCANCEL);
        } else {
            // Any other command, such as a click on a radio button, checks that button and clears
            // the rest of its group.
            choose(dialog, id);
        }
        return 1;
    };
    const ui::LResult result = ui::dialog_box(properties_template(printer), params);
    // Any result other than OK or Cancel, such as a dialog that could not be created, is reported
    // as -1.
    return result == ui::IDOK || result == ui::IDCANCEL ? static_cast<long>(result) : -1;
}

}  // namespace

ADDIN_EXPORT long vqr_ordinal_6(std::uint32_t owner, const char16_t* printer) {
    try {
        // A null or empty printer name answers -1 before any dialog is built.
        if (printer == nullptr || *printer == u'\0') return -1;
        return document_properties(owner, vqr::platform::utf16_to_utf8(printer));
    } catch (...) {
        return -1;
    }
}
