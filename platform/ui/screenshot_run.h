#pragma once
// "--screenshot DIR" for our programs: once the program's windows have settled, each visible
// top-level window is saved as DIR/<name>.png ("dialog-<template id>", else the caption with
// characters outside [A-Za-z0-9._-] made '_', else "window-<handle>") and then sent WM_CLOSE,
// so the program ends the way a user would end it. For documentation and smoke tests.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace vqr::platform::ui {

// Takes "--screenshot DIR" out of `args`; the folder, or nullopt when the option is absent or
// has no value.
std::optional<std::filesystem::path> take_screenshot_option(std::vector<std::string>& args);

// Arms the run on the UI thread (starting the window layer if needed): `settle_ms` after the
// first top-level window is visible the shots are taken; the folder is created. False when the
// window layer cannot start here.
bool schedule_screenshots(const std::filesystem::path& dir, Uint settle_ms = 500);

// The file name (without folder) a window's shot gets.
std::string screenshot_name(Hwnd hwnd, int template_id, const std::string& caption);

}  // namespace vqr::platform::ui
