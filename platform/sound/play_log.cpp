#include "platform/sound/play_log.h"

#include <deque>
#include <mutex>

namespace vqr::platform::sound {
namespace {

// A program that runs for days keeps only its latest requests.
constexpr std::size_t kKeep = 1000;

struct Log {
    std::mutex mu;
    std::deque<std::string> labels;
};

Log& log() {
    static Log instance;
    return instance;
}

}  // namespace

void record_play_request(std::string_view label) {
    Log& l = log();
    std::lock_guard lock(l.mu);
    l.labels.emplace_back(label);
    if (l.labels.size() > kKeep) l.labels.pop_front();
}

std::vector<std::string> play_requests() {
    Log& l = log();
    std::lock_guard lock(l.mu);
    return {l.labels.begin(), l.labels.end()};
}

}  // namespace vqr::platform::sound
