#include "tools/vqrwatch/window_form.h"

#include "resources/include/window_ids.h"

namespace vqr::tools::vqrwatch {
namespace {

namespace automation = platform::ui::automation;

// Searched in order: the first row whose control is visible names the form.
struct FormSignature {
    const char* name;
    int shown_control;
};
constexpr FormSignature kForms[] = {
    {"progress", IDC_PROGRESS_BAR},
    {"detail", IDC_STATUS_HEADER},
    {"popup", IDC_STATUS_TEXT},
};

}  // namespace

std::string window_form(const automation::WindowInfo& window, const std::vector<automation::ControlInfo>& controls) {
    if (!window.visible) return "hidden";
    for (const FormSignature& f : kForms) {
        for (const automation::ControlInfo& c : controls) {
            if (c.id == f.shown_control && c.visible) return f.name;
        }
    }
    return "other";
}

}  // namespace vqr::tools::vqrwatch
