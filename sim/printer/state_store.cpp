/*
 * Keeps one printer state per file in the printers folder. A read decodes the file, or gives the
 * installed default when there is no file. Each change or reset runs under an exclusive flock on
 * the folder's .lock file. update_printer reads the state, lets the caller edit it and writes the
 * encoded result back, while reset_printer deletes the file. stored_printers decodes every
 * .printer file it can read, and load_printer either reads a state by name or searches the stored
 * states by port.
 */
#include "sim/printer/state_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/core/unique_fd.h"
#include "sim/printer/state_codec.h"

namespace vqr::sim::printer {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".printer";

// The printers folder under the root; printers_dir() also makes it.
fs::path printers_path() { return platform::root_dir() / "sim" / "printers"; }

std::string state_file_name(std::string_view name) { return platform::object_file_name(name) + std::string(kSuffix); }

// Exclusive lock of the whole store for one read-modify-write.
class StoreLock {
public:
    // The lock file lives inside the folder, and printers_dir() creates the folder first. If open
    // or flock fails, locked() stays false and callers give up without touching the file.
    StoreLock() : fd_(::open((printers_dir() / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_) locked_ = ::flock(fd_.get(), LOCK_EX) == 0;
    }
    ~StoreLock() {
        if (locked_) ::flock(fd_.get(), LOCK_UN);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool locked() const { return locked_; }

private:
    platform::UniqueFd fd_;
    bool locked_ = false;
};

// nullopt: malformed or unreadable; a missing file gives the default.
std::optional<PrinterState> read_state(std::string_view name) {
    // Every link library call reads the state: a reader leaves the folder as it is.
    const fs::path path = printers_path() / state_file_name(name);
    std::error_code ec;
    // A failed existence check also counts as no file and gives the default state.
    if (!fs::exists(path, ec)) return default_state(std::string(name));
    const auto text = platform::read_file(path);
    if (!text) return std::nullopt;
    return decode_state(*text);
}

}  // namespace

fs::path printers_dir() {
    platform::root_subdir("sim");  // made private to the user, as every folder of the root
    fs::path dir = printers_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::permissions(dir, fs::perms::owner_all, ec);
    return dir;
}

fs::path state_path(std::string_view name) { return printers_dir() / state_file_name(name); }

std::optional<PrinterState> load_printer(int nameKind, std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (nameKind == 1) return read_state(name);
    if (nameKind != 0) return std::nullopt;
    // The stored list is in name order, so when several printers share a port the one with the
    // smallest name wins. The list is a local copy, so moving out of it is allowed.
    for (PrinterState& s : stored_printers()) {
        if (platform::equals_nocase(s.port, name)) return std::move(s);
    }
    PrinterState s = default_state({});
    s.port = std::string(name);
    return s;
}

bool update_printer(std::string_view name, const std::function<bool(PrinterState&)>& change) {
    if (name.empty()) return false;
    StoreLock lock;
    if (!lock.locked()) return false;
    auto state = read_state(name);
    if (!state) return false;
    // A change that declines still counts as success: nothing is written and the file stays as it
    // was.
    if (!change(*state)) return true;
    return platform::write_file(state_path(name), encode_state(*state));
}

bool reset_printer(std::string_view name) {
    StoreLock lock;
    if (!lock.locked()) return false;
    std::error_code ec;
    fs::remove(state_path(name), ec);
    return !ec;
}

std::vector<PrinterState> stored_printers() {
    std::vector<PrinterState> list;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(printers_dir(), ec)) {
        const std::string file = entry.path().filename().string();
        // Skips the .lock file and any entry named only ".printer". Unreadable or malformed files
        // are left out of the list rather than failing it.
        if (file.size() <= kSuffix.size() || !file.ends_with(kSuffix)) continue;
        const auto text = platform::read_file(entry.path());
        if (!text) continue;
        if (auto s = decode_state(*text)) list.push_back(std::move(*s));
    }
    std::sort(list.begin(), list.end(), [](const PrinterState& a, const PrinterState& b) { return a.name < b.name; });
    return list;
}

}  // namespace vqr::sim::printer
