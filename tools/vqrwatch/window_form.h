#pragma once
// Which form the status window (template 102) shows, told apart by the controls its panels show;
// shared by the tools that follow the window.
#include <string>
#include <vector>

#include "platform/ui/automation.h"

namespace vqr::tools::vqrwatch {

// "progress", "detail" or "popup"; "other" when none of their controls shows, "hidden" when the
// window does not show.
std::string window_form(const platform::ui::automation::WindowInfo& window,
                        const std::vector<platform::ui::automation::ControlInfo>& controls);

}  // namespace vqr::tools::vqrwatch
