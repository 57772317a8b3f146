// The virtual printer link library: the twelve link entry points, answering from the printer
// states under the root (re-read on every call, so a change made with `vqrsim printer` is seen
// at the next call).
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "link/twapi_entry_points.h"
#include "sim/printer/exchange.h"
#include "sim/printer/state_store.h"
#include "sim/printer/status_render.h"
#include "sim/twapi/channel_table.h"

namespace {

using namespace vqr::sim;
using vqr::TW_ERR_MORE_DATA;
using vqr::TW_ERR_NO_DATA;

constexpr int kFailed = -1;

twapi::ChannelTable& channels() {
    static twapi::ChannelTable table;
    return table;
}

// Delays, throws or overrides the result as the printer's fault for this entry point says.
// `buffered`: the call was handed a buffer (faults marked buffered_only spare the other calls).
std::optional<int> apply_fault(const printer::PrinterState& s, const char* entry, bool buffered = true) {
    const auto it = s.faults.find(entry);
    if (it == s.faults.end()) return std::nullopt;
    const printer::Fault& f = it->second;
    if (f.buffered_only && !buffered) return std::nullopt;
    if (f.delay_ms) std::this_thread::sleep_for(std::chrono::milliseconds(f.delay_ms));
    if (f.raise) throw std::runtime_error(std::string("virtual printer fault in ") + entry);
    return f.result;
}

// Entry points without a printer take the first fault any stored printer sets for them.
std::optional<int> apply_library_fault(const char* entry) {
    for (const printer::PrinterState& s : printer::stored_printers()) {
        if (s.faults.count(entry)) return apply_fault(s, entry);
    }
    return std::nullopt;
}

// Copies `bytes` out in the two-call manner: -4 with the size when there is no room. A printer
// told to announce another size (fault "size") announces that one to a call without room for it.
int hand_out(const printer::PrinterState& s, const char* entry, const std::string& bytes, void* buffer, int* size,
             int result) {
    const auto fault = s.faults.find(entry);
    if (fault != s.faults.end() && fault->second.size && (buffer == nullptr || *size < *fault->second.size)) {
        *size = *fault->second.size;
        return TW_ERR_MORE_DATA;
    }
    const int length = static_cast<int>(bytes.size());
    if (buffer == nullptr || *size < length) {
        *size = length;
        return TW_ERR_MORE_DATA;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    // Text gets its terminator when the buffer has room for it.
    if (*size > length) static_cast<char*>(buffer)[length] = '\0';
    *size = length;
    return result;
}

struct Bound {
    twapi::OpenChannel channel;
    printer::PrinterState state;
};

std::optional<Bound> bound(int handle) {
    auto channel = channels().find(handle);
    if (!channel) return std::nullopt;
    auto state = printer::load_printer(channel->name_kind, channel->name);
    if (!state) return std::nullopt;
    return Bound{std::move(*channel), std::move(*state)};
}

// Every binding in the process shares this library; channels close with the last release,
// so one user's release never cuts another user's open channel.
std::atomic<int> g_initializations{0};

}  // namespace

extern "C" {

int TWInitialize() {
    if (auto r = apply_library_fault("TWInitialize")) return *r;
    ++g_initializations;
    return 0;
}

int TWRelease() {
    if (auto r = apply_library_fault("TWRelease")) return *r;
    int current = g_initializations.load();
    while (current > 0 && !g_initializations.compare_exchange_weak(current, current - 1)) {
    }
    if (current <= 1) channels().close_all();
    return 0;
}

int TWGetAvailableChannel(int nameKind, const char* name, void* buffer, int* size) {
    if (name == nullptr || size == nullptr) return kFailed;
    const auto state = printer::load_printer(nameKind, name);
    if (!state) return kFailed;
    if (auto r = apply_fault(*state, "TWGetAvailableChannel")) return *r;
    const auto list = printer::effective_channels(*state);
    std::string bytes;
    for (const printer::Channel& c : list) {
        const vqr::TWCHANNEL entry{c.id, c.mode, 0};
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    return hand_out(*state, "TWGetAvailableChannel", bytes, buffer, size, static_cast<int>(list.size()));
}

int TWGetDeviceID(int nameKind, const char* name, char* buffer, int* size) {
    if (name == nullptr || size == nullptr) return kFailed;
    const auto state = printer::load_printer(nameKind, name);
    if (!state) return kFailed;
    if (auto r = apply_fault(*state, "TWGetDeviceID")) return *r;
    const std::string id = printer::device_id(*state);
    return hand_out(*state, "TWGetDeviceID", id, buffer, size, static_cast<int>(id.size()));
}

int TWOpenChannel(int nameKind, const char* name, std::uint32_t channel) {
    if (name == nullptr) return kFailed;
    const auto state = printer::load_printer(nameKind, name);
    if (!state) return kFailed;
    if (auto r = apply_fault(*state, "TWOpenChannel")) return *r;
    for (const printer::Channel& c : printer::effective_channels(*state)) {
        if (c.id == channel) return channels().open({nameKind, name, c, {}});
    }
    return kFailed;
}

int TWCloseChannel(int handle) {
    if (auto b = bound(handle)) {
        if (auto r = apply_fault(b->state, "TWCloseChannel")) return *r;
    }
    return channels().close(handle) ? 0 : kFailed;
}

int TWSetOption(int handle, int, void*, int) {
    auto b = bound(handle);
    if (!b) return kFailed;
    if (auto r = apply_fault(b->state, "TWSetOption")) return *r;
    return kFailed;  // the virtual printer has no options
}

int TWGetOption(int handle, int, void*, int*) {
    auto b = bound(handle);
    if (!b) return kFailed;
    if (auto r = apply_fault(b->state, "TWGetOption")) return *r;
    return kFailed;  // the virtual printer has no options
}

int TWReceiveCancel(int handle) {
    auto b = bound(handle);
    if (!b) return kFailed;
    if (auto r = apply_fault(b->state, "TWReceiveCancel")) return *r;
    channels().set_replies(handle, {});
    return 0;
}

int TWGetStatus(int handle, void* buffer, int* size) {
    if (size == nullptr) return kFailed;
    auto b = bound(handle);
    if (!b || (b->channel.channel.mode & vqr::TW_MODE_STATUS) != vqr::TW_MODE_STATUS) return kFailed;
    if (auto r = apply_fault(b->state, "TWGetStatus", buffer != nullptr)) return *r;
    const std::string reply = printer::render_status(b->state, printer::reply_form(b->channel.channel));
    if (reply.empty()) {
        *size = 0;
        return 0;
    }
    return hand_out(b->state, "TWGetStatus", reply, buffer, size, static_cast<int>(reply.size()));
}

int TWSend(int handle, const void* bytes, int length) {
    if (bytes == nullptr || length < 0) return kFailed;
    auto b = bound(handle);
    if (!b || (b->channel.channel.mode & vqr::TW_MODE_COMMAND) != vqr::TW_MODE_COMMAND) return kFailed;
    if (auto r = apply_fault(b->state, "TWSend")) return *r;
    const std::string_view sent(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
    channels().set_replies(handle, printer::exchange(b->state, b->channel.channel.id, sent));
    return length;
}

int TWReceive(int handle, void* buffer, int* size, std::uint32_t) {
    if (size == nullptr) return kFailed;
    auto b = bound(handle);
    if (!b) return kFailed;
    if (auto r = apply_fault(b->state, "TWReceive")) return *r;
    // The printer answers at once, so with no reply waiting the time-out has nothing to wait for.
    if (b->channel.pending_replies.empty()) return TW_ERR_NO_DATA;
    const std::string& reply = b->channel.pending_replies.front();
    const int result = hand_out(b->state, "TWReceive", reply, buffer, size, static_cast<int>(reply.size()));
    if (result >= 0) channels().pop_reply(handle);
    return result;
}

}  // extern "C"
