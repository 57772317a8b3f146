/*
 * Keeps the open channels in a map from int handle to OpenChannel, guarded by one mutex that every
 * method takes. find hands back a copy, so callers read a channel without holding the lock. New
 * handles come from a counter, so a closed handle is not given out again until the counter wraps.
 */
#include "sim/twapi/channel_table.h"

namespace vqr::sim::twapi {

int ChannelTable::open(OpenChannel channel) {
    std::lock_guard lock(mutex_);
    const int handle = next_handle_++;
    // Handles stay positive: after wrapping, start again at 1.
    if (next_handle_ <= 0) next_handle_ = 1;
    channels_[handle] = std::move(channel);
    return handle;
}

bool ChannelTable::close(int handle) {
    std::lock_guard lock(mutex_);
    // False for a handle that is unknown or already closed.
    return channels_.erase(handle) > 0;
}

void ChannelTable::close_all() {
    std::lock_guard lock(mutex_);
    channels_.clear();
}

std::optional<OpenChannel> ChannelTable::find(int handle) const {
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(handle);
    if (it == channels_.end()) return std::nullopt;
    // A copy: changes to the returned value never reach the table.
    return it->second;
}

bool ChannelTable::set_replies(int handle, const std::vector<std::string>& replies) {
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(handle);
    if (it == channels_.end()) return false;
    // Replaces and does not append; an empty list drops every waiting reply.
    it->second.pending_replies.assign(replies.begin(), replies.end());
    return true;
}

void ChannelTable::pop_reply(int handle) {
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(handle);
    // Does nothing for an unknown handle or an empty queue.
    if (it != channels_.end() && !it->second.pending_replies.empty()) it->second.pending_replies.pop_front();
}

}  // namespace vqr::sim::twapi
