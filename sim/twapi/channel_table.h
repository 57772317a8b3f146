#pragma once
// The open channels of the virtual link library in this process: handle, printer, channel and
// the replies waiting to be received.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/printer/printer_state.h"

namespace vqr::sim::twapi {

struct OpenChannel {
    int name_kind = 0;
    std::string name;
    printer::Channel channel;
    std::deque<std::string> pending_replies;  // received in order
};

class ChannelTable {
public:
    int open(OpenChannel channel);
    bool close(int handle);
    void close_all();
    std::optional<OpenChannel> find(int handle) const;
    // Replaces the waiting replies; false when the handle is not open.
    bool set_replies(int handle, const std::vector<std::string>& replies);
    // Drops the first waiting reply.
    void pop_reply(int handle);

private:
    mutable std::mutex mutex_;
    std::unordered_map<int, OpenChannel> channels_;
    int next_handle_ = 1;
};

}  // namespace vqr::sim::twapi
