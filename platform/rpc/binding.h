#pragma once
// String bindings and binding handles, with the Windows RPC run time's status numbers.
// Protocol sequences: "ncalrpc" (this machine; an empty endpoint is resolved from the interface)
// and "ncacn_np" (a named pipe of a named server, see transport.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vqr::platform::rpc {

enum : std::uint32_t {
    RPC_S_OK = 0,
    RPC_S_INVALID_STRING_BINDING = 1700,
    RPC_S_PROTSEQ_NOT_SUPPORTED = 1703,
    RPC_S_SERVER_UNAVAILABLE = 1722,
    RPC_S_CALL_FAILED = 1726,
    RPC_S_PROTOCOL_ERROR = 1728,
    RPC_S_UNKNOWN_IF = 1717,
};

// "protseq:address[endpoint]" (the brackets only with an endpoint), as RpcStringBindingCompose.
std::string compose_string_binding(std::string_view protseq, std::string_view address, std::string_view endpoint);

struct Binding {
    std::string protseq;
    std::string address;
    std::string endpoint;

    // Parses a string binding; RPC_S_INVALID_STRING_BINDING for bad syntax,
    // RPC_S_PROTSEQ_NOT_SUPPORTED for another protocol sequence.
    static std::uint32_t from_string(std::string_view text, Binding& out);
};

// This machine's name as Windows reports it: the first label of the host name, upper case,
// at most 15 characters.
std::string computer_name();

}  // namespace vqr::platform::rpc
