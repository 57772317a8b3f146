#include "platform/kernel/wait.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vqr::platform {

bool poll_until(std::uint32_t timeoutMs, const std::function<bool()>& ready) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (ready()) return true;
        if (timeoutMs != kInfinite) {
            const auto now = clock::now();
            if (now >= deadline) return false;
            pause = std::min(pause, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                        std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
}

}  // namespace vqr::platform
