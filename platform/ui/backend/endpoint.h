#pragma once
// The process's message socket: a slot lease, a listening socket at the slot's path and one
// thread that accepts connections from processes of the same user and hands each request
// frame, with its connection for the answer, to the handler.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/unique_fd.h"
#include "platform/ui/backend/slot_files.h"

namespace vqr::platform::ui::backend {

class Endpoint {
public:
    // Runs on the endpoint's thread; must not block for long.
    using Handler = std::function<void(UniqueFd connection, std::string body)>;

    // Null when no slot is free or the socket cannot be made.
    static std::unique_ptr<Endpoint> open(Handler handler);
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    SlotLease& lease() { return *lease_; }

private:
    Endpoint(std::unique_ptr<SlotLease> lease, UniqueFd listener, UniqueFd wake, Handler handler);
    void serve();

    std::unique_ptr<SlotLease> lease_;
    UniqueFd listener_;
    UniqueFd wake_;
    Handler handler_;
    std::thread thread_;
};

}  // namespace vqr::platform::ui::backend
