// libFuzzer target for what the progress service reads from a client: the RPC server's pipe
// preamble, PDU framing, binds, requests and their fragments, and the service's unmarshalling of
// every procedure's arguments. The real server with the service's dispatcher runs in this process
// under a root in the working directory; each input is one connection, its first byte choosing
// how the rest reaches the server:
//   0  ncalrpc: the bytes sent after connecting (PDUs);
//   1  ncacn_np: the client proves the pipe secret, then sends the bytes (pipe open, then PDUs);
//   2  ncacn_np: the bytes sent in place of the client's proof.
// Whatever the input, the server answers only whole PDUs of the answer types.
// Context handles are random per association, so calls on a handle end at the handle check,
// after all their arguments have been read.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_root.h"
#include "platform/core/unique_fd.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/pipe_auth.h"
#include "platform/rpc/server.h"
#include "platform/rpc/transport.h"
#include "progress/klma.h"
#include "sim/progress/service_dispatcher.h"

namespace {

using namespace vqr::platform;

constexpr int kProofTimeoutMs = 10000;
// Larger inputs could fill both socket buffers before the answers are read.
constexpr std::size_t kMaxInput = 64 * 1024;

const rpc::SyntaxId& interface_id() {
    static const rpc::SyntaxId id{*rpc::Uuid::parse(vqr::klma_rpc::kInterfaceUuid), 1, 0};
    return id;
}

struct Service {
    Service() : server(interface_id(), vqr::klma_rpc::kProcedureCount, dispatcher) {
        if (!server.listen_local("")) std::abort();
        port = server.listen_pipe("\\pipe\\FUZZ", "127.0.0.1", 0);
        const auto key = rpc::pipe_secret();
        if (port == 0 || !key) std::abort();
        secret = *key;
    }
    vqr::sim::progress::ServiceDispatcher dispatcher;
    rpc::Server server;
    std::uint16_t port = 0;
    std::string secret;
};

// Made once and kept: the server serves every input until the process ends.
Service* g_service = nullptr;

UniqueFd connect_pipe_port(std::uint16_t port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!fd || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) std::abort();
    return fd;
}

std::string read_to_end(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return out;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

void check_answers(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto header = rpc::parse_header(bytes);
        if (!header || header->fragLength > bytes.size()) std::abort();
        const std::string_view pdu = bytes.substr(0, header->fragLength);
        if (!rpc::decode_bind_answer(pdu) && !rpc::decode_response(pdu) && !rpc::decode_fault(pdu)) std::abort();
        bytes.remove_prefix(header->fragLength);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqr::fuzz::use_root_in_working_directory();
    g_service = new Service;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    const int mode = data[0] % 3;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Local clients without an endpoint find the server under the interface's UUID.
    UniqueFd fd =
        mode == 0 ? rpc::connect_local(interface_id().uuid.to_string(), 0) : connect_pipe_port(g_service->port);
    if (!fd) std::abort();
    if (mode == 1 && !rpc::prove_to_server(fd.get(), g_service->secret, rpc::deadline_in(kProofTimeoutMs)))
        std::abort();
    rpc::write_all(fd.get(), rest);
    ::shutdown(fd.get(), SHUT_WR);
    const std::string answer = read_to_end(fd.get());
    // The pipe open is answered with a 32-bit status, the PDUs after it.
    if (mode == 0) check_answers(answer);
    if (mode == 1 && answer.size() >= 4) check_answers(std::string_view(answer).substr(4));
    return 0;
}
