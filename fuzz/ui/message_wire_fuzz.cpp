// libFuzzer target for what a process that owns windows reads from other processes on its
// message socket "ui/NNNN": the frame, then the request it holds (post, send with or without
// WM_COPYDATA, automation). The process here owns one hidden window (handle 0x00100001, the first
// of slot 1 of a fresh root) and keeps its loop turning until the request's connection closes.
// The first byte of an input chooses what the rest is:
//   even  the request body, framed here;
//   odd   the bytes sent on the connection, frame prefix included.
// Whatever the request, the answer is at most one whole frame.
// Automation requests to save a screenshot name any path, and opening the system menu waits
// for a person; those two kinds are left out.
#include <poll.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_root.h"
#include "platform/core/local_socket.h"
#include "platform/core/unique_fd.h"
#include "platform/ui/backend/slot_files.h"
#include "platform/ui/backend/socket_io.h"
#include "platform/ui/loop.h"
#include "platform/ui/window.h"

namespace {

using namespace vqr::platform;

constexpr std::uint8_t kAutomationRequest = 3;
// Automation operations left out: screenshot, menu screenshot, open the system menu.
constexpr std::uint8_t kSkippedOperations[] = {6, 12, 16};
constexpr int kPumpMs = 1;

ui::Hwnd g_window = 0;

// Reads what a WM_COPYDATA carries, so a payload that is not where it claims to be is caught.
ui::LResult window_proc(ui::Hwnd, ui::Uint message, ui::WParam, ui::LParam lParam) {
    if (message != ui::WM_COPYDATA) return 0;
    const auto* copy = reinterpret_cast<const ui::CopyData*>(lParam);
    const auto* bytes = static_cast<const unsigned char*>(copy->lpData);
    unsigned sum = 0;
    for (std::uint32_t i = 0; i < copy->cbData; ++i) sum += bytes[i];
    return static_cast<ui::LResult>(sum);
}

void dispatch_waiting_messages() {
    ui::Msg msg;
    while (ui::peek_message(msg, true)) ui::dispatch_message(msg);
}

// The request body as the receiving end will take it from the bytes sent.
std::string_view body_of(std::string_view sent) {
    if (sent.size() < 4) return {};
    const std::size_t n = static_cast<unsigned char>(sent[0]) | static_cast<unsigned char>(sent[1]) << 8 |
                          static_cast<std::size_t>(static_cast<unsigned char>(sent[2])) << 16 |
                          static_cast<std::size_t>(static_cast<unsigned char>(sent[3])) << 24;
    return sent.substr(4, n);
}

bool skipped(std::string_view body) {
    if (body.size() < 2 || static_cast<std::uint8_t>(body[0]) != kAutomationRequest) return false;
    for (const std::uint8_t op : kSkippedOperations)
        if (static_cast<std::uint8_t>(body[1]) == op) return true;
    return false;
}

// Everything the peer answers, handling this process's messages until it closes the connection.
std::string answer_of(int fd) {
    std::string out;
    for (;;) {
        dispatch_waiting_messages();
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPumpMs) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return out;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqr::fuzz::use_root_in_working_directory();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::WindowParams params;
    params.caption = "fuzz";
    params.proc = window_proc;
    g_window = ui::create_window(params);
    if (g_window == 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool framed = data[0] % 2 == 0;
    if (skipped(framed ? rest : body_of(rest))) return 0;

    UniqueFd fd = connect_local_socket(ui::backend::slot_socket_name(ui::backend::slot_of(g_window)), 0);
    if (!fd) std::abort();
    if (framed) {
        ui::backend::write_frame(fd.get(), rest);
    } else {
        std::string_view left = rest;
        while (!left.empty()) {
            const ssize_t sent = ::send(fd.get(), left.data(), left.size(), MSG_NOSIGNAL);
            if (sent <= 0) break;
            left.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
    ::shutdown(fd.get(), SHUT_WR);
    const std::string answer = answer_of(fd.get());
    if (!answer.empty() && body_of(answer).size() + 4 != answer.size()) std::abort();
    dispatch_waiting_messages();
    return 0;
}
