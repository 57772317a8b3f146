#pragma once
// Client side of one association: connects on the first call, binds the interface with the NDR
// transfer syntax and keeps the connection (context handles live as long as it does).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/unique_fd.h"
#include "platform/rpc/binding.h"
#include "platform/rpc/uuid.h"

namespace vqr::platform::rpc {

class Client {
public:
    Client(Binding binding, SyntaxId interfaceId, int timeoutMs = 30000);

    // The response's stub data; nullopt when the server cannot be reached, the association
    // breaks or the server answers a fault (status() tells which). A broken association is
    // not reopened: its context handles are gone.
    std::optional<std::string> call(std::uint16_t opnum, std::string_view stub);
    // RPC_S_* of the last failure, or the fault status the server sent; 0 after a success.
    std::uint32_t status() const { return status_; }

private:
    bool connect();
    // Records a failure; the association is dropped unless the server only faulted this call.
    std::optional<std::string> fail(std::uint32_t status, bool associationLives = false);

    Binding binding_;
    SyntaxId interface_;
    int timeoutMs_;
    UniqueFd fd_;
    bool broken_ = false;
    std::uint32_t callId_ = 1;
    std::uint32_t status_ = 0;
};

}  // namespace vqr::platform::rpc
