/*
 * Drives one RPC association over a transport connection. connect() opens it lazily and exchanges
 * bind and bind answer; call() then sends the request in fragments and gathers the response
 * fragments. Each bind and each call takes the next id from callId_, so the first bind uses 1 and
 * the first call 2. fail() records the status and, except after a server fault, closes the
 * connection and sets broken_, after which connect() refuses for good.
 */
#include "platform/rpc/client.h"

#include "platform/rpc/pdu.h"
#include "platform/rpc/transport.h"

namespace vqr::platform::rpc {
namespace {

// Request fragment header (16) and request fields (8).
constexpr std::size_t kMaxRequestStub = kMaxFrag - kHeaderSize - 8;
// A response larger than this is refused rather than buffered.
constexpr std::size_t kMaxResponse = 1 << 20;

}  // namespace

Client::Client(Binding binding, SyntaxId interfaceId, int timeoutMs)
    : binding_(std::move(binding)), interface_(interfaceId), timeoutMs_(timeoutMs) {}

std::optional<std::string> Client::fail(std::uint32_t status, bool associationLives) {
    status_ = status;
    if (!associationLives) {
        broken_ = true;
        fd_.reset();
    }
    return std::nullopt;
}

bool Client::connect() {
    if (fd_) return true;
    if (broken_) return false;
    if (binding_.protseq == "ncalrpc") {
        // An ncalrpc binding without an endpoint connects to the text form of the interface UUID.
        const std::string endpoint = binding_.endpoint.empty() ? interface_.uuid.to_string() : binding_.endpoint;
        fd_ = connect_local(endpoint, timeoutMs_);
    } else {
        fd_ = connect_pipe(binding_.address, binding_.endpoint, timeoutMs_);
    }
    if (!fd_) {
        // An unreachable server also marks the association broken, so later calls fail at once
        // without retrying.
        fail(RPC_S_SERVER_UNAVAILABLE);
        return false;
    }
    const std::uint32_t id = callId_++;
    const auto answer = write_all(fd_.get(), encode(Bind{id, 0, interface_, ndr_syntax()}))
                            ? read_pdu(fd_.get(), deadline_in(timeoutMs_))
                            : std::nullopt;
    const auto ack = answer ? decode_bind_answer(*answer) : std::nullopt;
    // A bind_nak, or a bind_ack that did not choose NDR, both arrive as not accepted and are
    // reported as an unknown interface.
    if (!ack || ack->callId != id) {
        fail(RPC_S_PROTOCOL_ERROR);
        return false;
    }
    if (!ack->accepted) {
        fail(RPC_S_UNKNOWN_IF);
        return false;
    }
    return true;
}

std::optional<std::string> Client::call(std::uint16_t opnum, std::string_view stub) {
    if (!connect()) return std::nullopt;
    const std::uint32_t id = callId_++;
    std::size_t offset = 0;
    // The do-while sends at least one fragment, so an empty stub goes out as one fragment flagged
    // both first and last; a stub 2.5 times kMaxRequestStub goes out as three.
    do {
        Request r;
        r.callId = id;
        r.opnum = opnum;
        r.stub = std::string(stub.substr(offset, kMaxRequestStub));
        r.flags = (offset == 0 ? kFirstFrag : 0) | (offset + r.stub.size() >= stub.size() ? kLastFrag : 0);
        offset += r.stub.size();
        if (!write_all(fd_.get(), encode(r))) return fail(RPC_S_CALL_FAILED);
    } while (offset < stub.size());

    std::string result;
    for (bool first = true;; first = false) {
        const auto pdu = read_pdu(fd_.get(), deadline_in(timeoutMs_));
        if (!pdu) return fail(RPC_S_CALL_FAILED);
        if (const auto fault = decode_fault(*pdu)) {
            if (fault->callId != id) return fail(RPC_S_PROTOCOL_ERROR);
            // A fault for this call keeps the association and reports the server's status; a fault
            // naming another id drops the association.
            return fail(fault->status, true);
        }
        const auto response = decode_response(*pdu);
        // Only the first response fragment may carry kFirstFrag, and the running total may not
        // pass kMaxResponse.
        if (!response || response->callId != id || first != ((response->flags & kFirstFrag) != 0) ||
            result.size() + response->stub.size() > kMaxResponse)
            return fail(RPC_S_PROTOCOL_ERROR);
        result += response->stub;
        if (response->flags & kLastFrag) break;
    }
    status_ = RPC_S_OK;
    return result;
}

}  // namespace vqr::platform::rpc
