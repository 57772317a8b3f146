#pragma once
// Handle slots. A process that owns windows holds one slot of the root:
//   <root>/ui/slots/NNNN.lock   locked exclusively (flock) by the owner while it lives;
//   <root>/ui/slots/NNNN.list   "pid P", "next N", then the owner's live handles in hex;
// and the owner's message socket is the local socket "ui/NNNN" of the root.
// The kernel drops the lock when the owner dies, so an unlocked slot has no windows whatever
// its list says. A new owner continues the counter of the list, so a slot never hands out a
// handle of a previous owner until the 20-bit counter wraps.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/unique_fd.h"
#include "platform/ui/types.h"

namespace vqr::platform::ui::backend {

constexpr unsigned kSlotShift = 20;
constexpr std::uint32_t kCounterMask = (1u << kSlotShift) - 1;
constexpr std::uint32_t kMaxSlot = 4095;

constexpr std::uint32_t slot_of(Hwnd h) { return h >> kSlotShift; }

class SlotLease {
public:
    // Takes the lowest free slot of the current root; null when all are taken.
    static std::unique_ptr<SlotLease> acquire();
    ~SlotLease();
    SlotLease(const SlotLease&) = delete;
    SlotLease& operator=(const SlotLease&) = delete;

    std::uint32_t slot() const { return slot_; }
    const std::filesystem::path& root() const { return root_; }

    // A fresh handle of this slot for which `in_use` is false.
    Hwnd allocate(const std::function<bool(Hwnd)>& in_use);

    // Rewrites the list with the live handles.
    void publish(const std::vector<Hwnd>& live);

private:
    SlotLease(UniqueFd lock, std::uint32_t slot, std::uint32_t next, std::filesystem::path root);

    UniqueFd lock_;
    std::uint32_t slot_;
    std::uint32_t next_;
    std::filesystem::path root_;
};

// True while a process holds the slot.
bool slot_alive(std::uint32_t slot);

// The owner's process id and live handles; nullopt when the slot is not held.
struct SlotState {
    std::uint32_t pid = 0;
    std::vector<Hwnd> windows;
};
std::optional<SlotState> slot_state(std::uint32_t slot);

// The slot held by process `pid`, if it owns windows.
std::optional<std::uint32_t> slot_of_process(std::uint32_t pid);

// The name of the message socket of a slot of the current root (platform/core/local_socket.h).
std::string slot_socket_name(std::uint32_t slot);

}  // namespace vqr::platform::ui::backend
