#pragma once
// The open channels of the virtual link library in this process: handle, printer, channel and
// the reply waiting to be received.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "sim/printer/printer_state.h"

namespace vqr::sim::twapi {

struct OpenChannel {
    int name_kind = 0;
    std::string name;
    printer::Channel channel;
    std::optional<std::string> pending_reply;
};

class ChannelTable {
public:
    int open(OpenChannel channel);
    bool close(int handle);
    void close_all();
    std::optional<OpenChannel> find(int handle) const;
    // False when the handle is not open.
    bool set_reply(int handle, std::optional<std::string> reply);

private:
    mutable std::mutex mutex_;
    std::unordered_map<int, OpenChannel> channels_;
    int next_handle_ = 1;
};

}  // namespace vqr::sim::twapi
