/*
 * Keeps a bounded log under one mutex: record appends and drops the oldest entry once more than
 * kKeep are held, and entries copies them out, oldest first.
 */
#include "platform/core/request_log.h"

namespace vqr::platform {

void RequestLog::record(std::string_view entry) {
    std::lock_guard lock(mu_);
    entries_.emplace_back(entry);
    if (entries_.size() > kKeep) entries_.pop_front();
}

std::vector<std::string> RequestLog::entries() const {
    std::lock_guard lock(mu_);
    return {entries_.begin(), entries_.end()};
}

}  // namespace vqr::platform
