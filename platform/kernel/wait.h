#pragma once
// Timeouts of the kernel-object waits, in milliseconds as the system's callers give them.
#include <cstdint>
#include <functional>

namespace vqr::platform {

// A timeout that never ends.
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// Asks `ready` until it answers true (then true) or until `timeoutMs` has passed (then false).
// `ready` is asked at least once, also with a timeout of 0. The pause between questions grows
// from 1 ms to 10 ms, so short waits stay quick and long waits stay cheap.
bool poll_until(std::uint32_t timeoutMs, const std::function<bool()>& ready);

}  // namespace vqr::platform
