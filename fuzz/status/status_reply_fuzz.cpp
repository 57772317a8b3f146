// libFuzzer target for one status reply form: the input follows the form's header
// (STATUS_FUZZ_FORM 0 binary, 1 text, 2 short) and goes through decoding and classification.
// The record's bounds must hold whatever the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "status/status_info.h"

namespace {

constexpr struct {
    const char* pszHeader;
    std::uint32_t dwChannel;
} FORMS[] = {
    {"@BDC ST2\r\n", 0x10000005},
    {"@BDC ST\r\n", 0x10000005},
    {"hbm", 0x02000001},
};
constexpr auto& FORM = FORMS[STATUS_FUZZ_FORM];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> reply;
    for (const char* p = FORM.pszHeader; *p != '\0'; ++p) reply.push_back(static_cast<std::uint8_t>(*p));
    reply.insert(reply.end(), data, data + size);

    static const vqr::CStatusInfo info(std::make_shared<vqr::StatusSession>());
    const auto pStatus = info.CreateStatusObject(FORM.dwChannel, reply.data(), reply.size(), 0, false, 0);
    vqr::StatusBuff buff{};
    if (pStatus && pStatus->GetStatusBuff(&buff)) {
        if (buff.byWarnCount > vqr::STATUS_MAX_WARNINGS || buff.byInkIdCount > vqr::STATUS_MAX_INK_IDS ||
            buff.byInkCount > vqr::STATUS_MAX_INKS || buff.JobName[vqr::STATUS_JOB_NAME_BYTES] != 0)
            __builtin_trap();
        std::string strText;
        pStatus->GetStatusMessage(strText);
    }
    return 0;
}
