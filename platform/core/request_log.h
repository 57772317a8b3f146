#pragma once
// A process's log of what it asked the desktop for (sounds played, addresses opened), oldest
// first, so the automation interface can show it whether or not a device or desktop answered.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vqr::platform {

class RequestLog {
public:
    void record(std::string_view entry);
    std::vector<std::string> entries() const;

private:
    // A program that runs for days keeps only its latest requests.
    static constexpr std::size_t kKeep = 1000;
    mutable std::mutex mu_;
    std::deque<std::string> entries_;
};

}  // namespace vqr::platform
