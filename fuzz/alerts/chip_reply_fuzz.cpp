// libFuzzer target for a chip reply ("@BDC PS\r\nII:..."): the input is the whole reply, parsed into
// a record of a slot chosen by its first byte. A parsed record's logo must come from the reply.
#include <cstddef>
#include <cstdint>

#include "alerts/chip/ktag_data.h"
#include "alerts/chip/logo_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 0x10000) return 0;
    const int iSlot = data[0] % 8 - 1;  // -1 and 6 are refused slots
    vqr::KTAGINFO aRecords[vqr::KTAG_CARTRIDGES];
    const int iResult = vqr::AnalyzeInfomationData(data + 1, static_cast<int>(size - 1), aRecords, iSlot);
    if (iResult != 1 && iResult != -1) __builtin_trap();
    if (iResult == 1) {
        if (aRecords[iSlot].strLogo.size() >= size) __builtin_trap();
        const int aiRead[vqr::KTAG_CARTRIDGES] = {1, 1, 1, 1, 1, 1};
        int aiFlags[vqr::KTAG_CARTRIDGES];
        vqr::CheckLOGOstringErr(aRecords, aiRead, 0, aiFlags);
    }
    return 0;
}
