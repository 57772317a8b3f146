#pragma once
// The desktop's autostart folder (freedesktop "Desktop Application Autostart"): the session
// starts the program of every entry in it at log-in. Entries are desktop entry files written
// here with their values escaped, so any printer name or path survives the round trip.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vqr::platform {

// With $VQR_ROOT set, <root>/autostart: a private root (a test, a demo) never reaches the
// desktop session's folder. Otherwise $XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart;
// empty when none of them is known.
std::filesystem::path autostart_dir();

struct AutostartEntry {
    std::string name;               // "Name" (control characters show as blanks)
    std::string comment;            // "Comment" (likewise)
    std::vector<std::string> exec;  // the program and its arguments ("Exec")
    // Further keys ("X-..."), whose values come back exactly through read_autostart_value.
    std::vector<std::pair<std::string, std::string>> extra;
};

// Writes <autostart_dir()>/<id>.desktop, making the folder when missing. False when the folder
// is unknown, `id` is not a plain file name, an argument holds a control character an "Exec"
// value cannot carry, or the file cannot be written.
bool write_autostart_entry(std::string_view id, const AutostartEntry& entry);

// Removes <id>.desktop; true when it is gone (also when there was none).
bool remove_autostart_entry(std::string_view id);

// The ids (file names without ".desktop") of the entries whose id starts with `prefix`.
std::vector<std::string> autostart_entry_ids(std::string_view prefix);

// A value written through AutostartEntry::extra, exactly as given; nullopt when missing.
std::optional<std::string> read_autostart_value(std::string_view id, std::string_view key);

// The "Exec" value for a program and its arguments: arguments with reserved characters quoted,
// '%' doubled, then escaped as a string value; nullopt for an argument with a control character
// other than tab, line feed and carriage return.
std::optional<std::string> desktop_exec_value(const std::vector<std::string>& args);

}  // namespace vqr::platform
