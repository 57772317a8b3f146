/*
 * Hands out and publishes handle slots through files under the root. acquire walks slot numbers
 * from 1 upward, takes a non-blocking exclusive flock on each lock file, and keeps the first one
 * it gets; the lease then rewrites the slot's list file with its pid, its counter and its live
 * handles. A handle carries the slot number above kSlotShift and a 20-bit counter below it, which
 * allocate advances and never sets to zero. Other processes use slot_alive to test the lock, and
 * read a list through slot_state and slot_of_process only while the lock is held. The destructor
 * publishes an empty list while the lock fd is still open.
 */
#include "platform/ui/backend/slot_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/core/local_socket.h"
#include "platform/core/root.h"

namespace vqr::platform::ui::backend {
namespace fs = std::filesystem;
namespace {

// chmod runs even when mkdir finds the directory already there, so both ui and ui/leaf end up 0700
// whatever mode they had before.
fs::path private_ui_dir(const fs::path& root, const char* leaf) {
    fs::path dir = root / "ui";
    for (const fs::path& d : {dir, dir / leaf}) {
        ::mkdir(d.c_str(), 0700);
        ::chmod(d.c_str(), 0700);
    }
    return dir / leaf;
}

// For slot 7 and "lock" this gives <root>/ui/slots/0007.lock; %04u fits every slot up to kMaxSlot
// (4095).
fs::path slot_file(const fs::path& root, std::uint32_t slot, const char* ext) {
    return private_ui_dir(root, "slots") / format("%04u.%s", slot, ext);
}

// These defaults (pid 0, next 1) are what a missing or empty list reads as.
struct ListFile {
    std::uint32_t pid = 0;
    std::uint32_t next = 1;
    std::vector<Hwnd> windows;
};

// The whole text must be consumed, so "12x", "" and values too large for 32 bits all give nullopt.
std::optional<std::uint32_t> parse_number(std::string_view text, int base) {
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Lines that do not parse are skipped: a list is only ever replaced whole, so a bad line
// means a foreign file, and nothing in it may count as a window.
ListFile read_list(const fs::path& root, std::uint32_t slot) {
    ListFile list;
    const auto bytes = read_file(slot_file(root, slot, "list"));
    if (!bytes) return list;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        // A bad pid reads as 0 and a bad next as 1. A hex line counts only if its slot bits match
        // this slot: for slot 3, 300005 is kept and 400005 is skipped.
        if (line.starts_with("pid ")) {
            list.pid = parse_number(line.substr(4), 10).value_or(0);
        } else if (line.starts_with("next ")) {
            list.next = parse_number(line.substr(5), 10).value_or(1);
        } else if (const auto h = parse_number(line, 16); h && slot_of(*h) == slot) {
            list.windows.push_back(*h);
        }
    }
    return list;
}


// The counter runs 1..kCounterMask and never hits 0: 5 gives 6, and 0xFFFFF gives 1.
std::uint32_t counter_step(std::uint32_t c) { return (c & kCounterMask) == kCounterMask ? 1 : c + 1; }

}  // namespace

SlotLease::SlotLease(UniqueFd lock, std::uint32_t slot, std::uint32_t next, fs::path root)
    : lock_(std::move(lock)), slot_(slot), next_(next), root_(std::move(root)) {}

// Failing to open a lock file ends the search with null. A slot locked by someone else is skipped
// because of LOCK_NB. The new owner masks the old list's counter and maps 0 to 1. It publishes an
// empty list at once, so handles of the previous owner stop being listed.
std::unique_ptr<SlotLease> SlotLease::acquire() {
    const fs::path root = root_dir();
    for (std::uint32_t slot = 1; slot <= kMaxSlot; ++slot) {
        UniqueFd fd(::open(slot_file(root, slot, "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) return nullptr;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        const std::uint32_t next = read_list(root, slot).next & kCounterMask;
        std::unique_ptr<SlotLease> lease(new SlotLease(std::move(fd), slot, next == 0 ? 1 : next, root));
        lease->publish({});
        return lease;
    }
    return nullptr;
}

SlotLease::~SlotLease() { publish({}); }

Hwnd SlotLease::allocate(const std::function<bool(Hwnd)>& in_use) {
    // The loop is bounded by kCounterMask tries, one for each nonzero counter value, and gives 0
    // if all are in use. With slot 2 and next_ 5 the handle is 0x200005.
    for (std::uint32_t tries = 0; tries < kCounterMask; ++tries) {
        const Hwnd h = (slot_ << kSlotShift) | next_;
        next_ = counter_step(next_);
        if (!in_use(h)) return h;
    }
    return 0;
}

// next_ is the counter after the last allocation, so a later owner that reads this list starts
// where this one stopped.
void SlotLease::publish(const std::vector<Hwnd>& live) {
    std::string text = format("pid %u\nnext %u\n", current_process_id(), next_);
    for (Hwnd h : live) text += format("%08x\n", h);
    write_file(slot_file(root_, slot_, "list"), text);
}

// A shared non-blocking lock succeeds only when nobody holds the exclusive one; that lock goes
// away when fd closes. EWOULDBLOCK means it is held; any other error, or a missing file, reads as
// not alive.
bool slot_alive(std::uint32_t slot) {
    if (slot == 0 || slot > kMaxSlot) return false;
    UniqueFd fd(::open(slot_file(root_dir(), slot, "lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return false;
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) return false;  // nobody holds it
    return errno == EWOULDBLOCK;
}

std::optional<SlotState> slot_state(std::uint32_t slot) {
    if (!slot_alive(slot)) return std::nullopt;
    ListFile list = read_list(root_dir(), slot);
    return SlotState{list.pid, std::move(list.windows)};
}

// acquire creates lock files in order from slot 1 up to the one it takes, so the first missing
// file ends the scan.
std::optional<std::uint32_t> slot_of_process(std::uint32_t pid) {
    const fs::path root = root_dir();
    for (std::uint32_t slot = 1; slot <= kMaxSlot; ++slot) {
        if (!file_exists(slot_file(root, slot, "lock"))) return std::nullopt;
        if (const auto state = slot_state(slot); state && state->pid == pid) return slot;
    }
    return std::nullopt;
}

// Slot 7 gives the socket "ui"/"0007" of the root.
std::string slot_socket_name(std::uint32_t slot) { return local_socket_name("ui", format("%04u", slot)); }

}  // namespace vqr::platform::ui::backend
