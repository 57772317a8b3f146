/*
 * Serves one slot's socket on its own thread: open() leases a slot, listens at that slot's socket
 * name and makes an eventfd, then the constructor starts serve(), which hands each request frame
 * and its connection to the handler. The destructor signals the eventfd and joins the thread.
 */
#include "platform/ui/backend/endpoint.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/local_socket.h"
#include "platform/ui/backend/socket_io.h"

namespace vqr::platform::ui::backend {
namespace {

// A peer gets this long to deliver its request once connected.
constexpr int kRequestTimeoutMs = 2000;
constexpr int kBacklog = 64;

}  // namespace

Endpoint::Endpoint(std::unique_ptr<SlotLease> lease, UniqueFd listener, UniqueFd wake, Handler handler)
    : lease_(std::move(lease)), listener_(std::move(listener)), wake_(std::move(wake)), handler_(std::move(handler)) {
    // The thread starts in the body, after every other member is set, because serve() reads them
    // at once.
    thread_ = std::thread([this] { serve(); });
}

std::unique_ptr<Endpoint> Endpoint::open(Handler handler) {
    auto lease = SlotLease::acquire();
    if (!lease) return nullptr;
    UniqueFd listener = listen_local_socket(slot_socket_name(lease->slot()), kBacklog);
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC));
    if (!listener || !wake) return nullptr;
    return std::unique_ptr<Endpoint>(new Endpoint(std::move(lease), std::move(listener), std::move(wake), std::move(handler)));
}

Endpoint::~Endpoint() {
    const std::uint64_t one = 1;
    // The write makes the eventfd readable, which ends serve()'s poll; join then also waits for
    // any handler that is still running.
    [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof(one));
    thread_.join();
}

// Connections are served one at a time, so requests from one sender arrive in the order sent.
void Endpoint::serve() {
    for (;;) {
        pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Shutdown is checked before the listener, so a waiting connection is not accepted once
        // shutdown was asked for.
        if (fds[1].revents != 0) return;
        UniqueFd conn = accept_local_client(listener_.get());
        if (!conn) continue;
        auto body = read_frame(conn.get(), kRequestTimeoutMs);
        if (body) handler_(std::move(conn), std::move(*body));
    }
}

}  // namespace vqr::platform::ui::backend
