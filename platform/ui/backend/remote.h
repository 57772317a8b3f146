#pragma once
// Requests between processes: one connection per request, one frame each way.
//   post:       u8 1, u32 hwnd, u32 message, u64 wParam, i64 lParam  -> u8 accepted
//   send:       u8 2, u32 hwnd, u32 message, u64 wParam, i64 lParam, u8 has_copydata,
//               u64 dwData, bytes payload                            -> u8 handled, i64 result
//   automation: u8 3, then the automation request (automation.cpp)   -> its reply
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/backend/core.h"
#include "platform/ui/backend/wire.h"

namespace vqr::platform::ui::backend {

enum class RequestKind : std::uint8_t { post = 1, send = 2, automation = 3 };

// Whether a message may reach a window of another process. Messages whose parameters point into
// the sender's memory may not: the receiving procedure would take them for addresses of its own.
// WM_COPYDATA is the one such message the transport copies across, and only when sent.
bool crosses_processes(Uint message, LParam lParam, bool posted);

// Sends `body` to the process holding `slot` and returns its reply; `timeout_ms` < 0 waits
// as long as the peer lives. nullopt when the peer cannot be reached or does not answer.
// On the UI thread, messages sent to this process meanwhile are handled while waiting.
std::optional<std::string> remote_call(std::uint32_t slot, const std::string& body, int timeout_ms);

// Runs `fn` on the UI thread and waits for it: directly when called there, else as a sent
// task. With `timeout_ms` >= 0 a task not started by then is dropped (false); a task that
// started is always waited for, so `fn` may use the caller's stack.
bool run_on_ui_thread(Core& core, const std::function<void()>& fn, int timeout_ms);

// The answer to an automation request, computed on the UI thread (automation.cpp).
std::string execute_automation(WireReader& request);

}  // namespace vqr::platform::ui::backend
