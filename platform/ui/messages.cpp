/*
 * Delivers messages to windows by handle. A window of this process is called directly on its UI
 * thread; one in another process is reached through that process's slot with an encoded request.
 * Posting queues the message and returns, while sending waits for the window procedure's result.
 */
#include "platform/ui/messages.h"

#include <algorithm>

#include "platform/ui/backend/core.h"
#include "platform/ui/backend/remote.h"
#include "platform/ui/backend/slot_files.h"
#include "platform/ui/backend/windows.h"

namespace vqr::platform::ui {
namespace {

using namespace backend;

// How long the peer's endpoint thread may take to accept a posted message.
constexpr int kPostAcceptTimeoutMs = 5000;

// A handle is remote when it has a slot and that slot is not this core's; with no core running,
// any slotted handle counts as remote.
bool remote_slot(Hwnd hwnd) {
    const Core* core = Core::get();
    return slot_of(hwnd) != 0 && (core == nullptr || slot_of(hwnd) != core->slot());
}

std::optional<LResult> send(Hwnd hwnd, Uint message, WParam wParam, LParam lParam, int timeout_ms) {
    if (const RecordPtr record = local_record(hwnd)) {
        Core* core = Core::get();
        LResult result = 0;
        // If the call does not run within the timeout, the send answers nullopt.
        if (!run_on_ui_thread(*core, [&] { result = core->call(record, message, wParam, lParam); }, timeout_ms)) {
            return std::nullopt;
        }
        return result;
    }
    if (!remote_slot(hwnd) || !crosses_processes(message, lParam, false)) return std::nullopt;
    const CopyData* copy = message == WM_COPYDATA ? reinterpret_cast<const CopyData*>(lParam) : nullptr;
    // WM_COPYDATA is refused without a CopyData, or with a non-zero size but no data.
    if (message == WM_COPYDATA && (copy == nullptr || (copy->cbData != 0 && copy->lpData == nullptr))) return std::nullopt;
    WireWriter w;
    w.u8(static_cast<std::uint8_t>(RequestKind::send)).u32(hwnd).u32(message).u64(wParam);
    // Request layout: kind, hwnd, message, wParam, lParam (0 for copy data), copy flag, dwData,
    // payload bytes.
    if (copy) {
        w.i64(0).u8(1).u64(copy->dwData).bytes(std::string_view(static_cast<const char*>(copy->lpData), copy->cbData));
    } else {
        w.i64(lParam).u8(0).u64(0).bytes({});
    }
    const auto answer = remote_call(slot_of(hwnd), w.data(), timeout_ms);
    if (!answer) return std::nullopt;
    WireReader r(*answer);
    // The reply is a handled byte and then the result; a short reply or an unhandled message gives
    // nullopt.
    const bool handled = r.u8() != 0;
    const LResult result = r.i64();
    if (!r.ok() || !handled) return std::nullopt;
    return result;
}

}  // namespace

bool post_message(Hwnd hwnd, Uint message, WParam wParam, LParam lParam) {
    if (message == WM_COPYDATA) return false;
    if (local_record(hwnd)) {
        Core::get()->post(Msg{hwnd, message, wParam, lParam});
        return true;
    }
    if (!remote_slot(hwnd) || !crosses_processes(message, lParam, true)) return false;
    WireWriter w;
    w.u8(static_cast<std::uint8_t>(RequestKind::post)).u32(hwnd).u32(message).u64(wParam).i64(lParam);
    const auto answer = remote_call(slot_of(hwnd), w.data(), kPostAcceptTimeoutMs);
    // Posting succeeds only when the peer's first reply byte is 1.
    return answer && WireReader(*answer).u8() == 1;
}

LResult send_message(Hwnd hwnd, Uint message, WParam wParam, LParam lParam) {
    return send(hwnd, message, wParam, lParam, -1).value_or(0);
}

std::optional<LResult> send_message_timeout(Hwnd hwnd, Uint message, WParam wParam, LParam lParam, Uint timeout_ms) {
    // The timeout is clamped so it still fits a non-negative int; 0xFFFFFFFF becomes 2147483647.
    return send(hwnd, message, wParam, lParam, static_cast<int>(std::min<Uint>(timeout_ms, 0x7FFFFFFF)));
}

}  // namespace vqr::platform::ui
