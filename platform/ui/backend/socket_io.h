#pragma once
// Length-prefixed frames on the local sockets between processes of one user
// (platform/core/local_socket.h): a 32-bit little-endian body length, then the body.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/unique_fd.h"

namespace vqr::platform::ui::backend {

// Largest body accepted; a longer length prefix is treated as a broken peer.
constexpr std::size_t kMaxFrameBytes = 16u << 20;

bool write_frame(int fd, std::string_view body);

// Reads one frame within `timeout_ms` (negative: no limit); nullopt on time-out, end of
// stream or an oversized length. While waiting, `on_wake` runs whenever `wake_fd` turns readable.
std::optional<std::string> read_frame(int fd, int timeout_ms, int wake_fd = -1, const std::function<void()>& on_wake = {});

}  // namespace vqr::platform::ui::backend
