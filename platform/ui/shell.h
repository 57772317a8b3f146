#pragma once
// Opening files, addresses and help pages through the desktop, never through a shell.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::platform::ui {

// The shell's "open" verb. An absolute path to an executable program starts it with
// `parameters` (a Windows-style argument text); another absolute path (a document, a folder) or
// an address such as "https://..." or "mailto:..." is handed to the desktop's opener
// (`xdg-open`, found in the absolute folders of PATH), which takes no parameters. A relative
// name is refused: nothing is ever opened from the working folder. False when nothing could be
// started.
// Every call is logged first (see shell_open_requests).
bool shell_open(std::string_view file, std::string_view parameters);
// What this process asked shell_open to open, oldest first.
std::vector<std::string> shell_open_requests();

// Help pages are HTML: opens `page` (an HTML file, or a folder holding index.html) in the
// browser, at the anchor "topic<N>" when a topic is given. False when the page does not exist
// or the opener cannot be started.
bool open_html_help(const std::filesystem::path& page, std::optional<int> topic);

}  // namespace vqr::platform::ui
