// Any bytes a network printer sends back must parse or be refused without reading past them;
// an accepted response's bindings lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "link/snmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto response = vqr::ParseSnmpResponse(data, size);
    if (!response) return 0;
    std::size_t total = 0;
    for (const vqr::SnmpBinding& binding : response->m_aBindings) {
        total += binding.m_vecObjectId.size() + binding.m_vecValue.size();
    }
    if (total > size) std::abort();
    return 0;
}
