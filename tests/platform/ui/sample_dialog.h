#pragma once
// A dialog template with one control of every class, used by the tests and by ui_peer.
#include <string>

#include "platform/resource/templates.h"
#include "platform/ui/painter.h"

namespace vqr::test::sample {

enum : int {
    kTemplateId = 300,
    kPictureId = 7001,  // resource id of the picture
    kText = 101,
    kPicture = 102,
    kCheck = 103,
    kGroup = 104,
    kProgress = 105,
    kMultiLine = 106,
    kRich = 107,
    kList = 108,
    kGauge = 109,     // a registered class: fills itself with kGaugeColour
    kOwnerDraw = 110,
    kHidden = 111,    // a button without WS_VISIBLE
    kDisabled = 112,  // a check box with WS_DISABLED
    kManualCheck = 113,
};

constexpr platform::ui::ColorRef kGaugeColour = platform::ui::rgb(0x20, 0xC0, 0x40);
constexpr platform::ui::ColorRef kOwnerDrawColour = platform::ui::rgb(0xE0, 0x30, 0x30);
constexpr platform::ui::ColorRef kPictureColour = platform::ui::rgb(0x30, 0x40, 0xE0);
inline constexpr char kGaugeClass[] = "VqrTestGauge";

platform::res::DialogTemplate dialog_template();

// Registers kGaugeClass (once per process).
void register_gauge_class();

// PNG bytes of a plain picture of the given size and colour.
std::string png_of(int width, int height, platform::ui::ColorRef colour);

}  // namespace vqr::test::sample
