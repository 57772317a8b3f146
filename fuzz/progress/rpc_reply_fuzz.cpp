// Feeds arbitrary bytes to what a progress client reads from a server: the PDU decoders and the
// NDR reader of a KLMA_GetJobInfo answer (context handle, buffer, needed size, result).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rpc/ndr.h"
#include "platform/rpc/pdu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vqr::platform::rpc;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    parse_header(bytes);
    decode_bind(bytes);
    decode_bind_answer(bytes);
    decode_request(bytes);
    decode_fault(bytes);
    const auto response = decode_response(bytes);
    NdrReader reader(response ? std::string_view(response->stub) : bytes);
    reader.context();
    reader.byte_array(130);
    reader.u32();
    reader.wide_string(260);
    reader.u32();
    reader.at_end();
    return 0;
}
