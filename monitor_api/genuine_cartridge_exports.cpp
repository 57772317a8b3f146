// PrCheckGenuineCartridgeA and PrCheckGenuineCartridgeW: the driver's genuine-cartridge query.
#include "alerts/genuine/check_genuine_cartridge.h"
#include "foundation/trace/trace_log.h"
#include "link/twapi_entry_points.h"
#include "foundation/guards/export_guard.h"
#include "monitor_api/vqrmon.h"
#include "session/export_args.h"

namespace vqr {
namespace {

// Both exports share this body: the trace scope is named after the calling export, and ProcMain's
// result is traced and returned unchanged.
int CheckGenuineCartridge(const char* pszScope, const std::string& strPrinter, std::int32_t* piAnswer,
                          VQR_GENUINE_RECORD* pRecord, std::uint32_t* pdwSize) {
    TraceScope cTrace(pszScope);
    // A fresh checker is made for each call, and the caller's output pointers are passed straight
    // through to ProcMain.
    const int iResult = CCheckGenuineCartridge().ProcMain(strPrinter, piAnswer, pRecord, pdwSize, true);
    TraceWrite(cTrace, "Result : %d\n", iResult);
    return iResult;
}

}  // namespace
}  // namespace vqr

// The narrow export takes the name as bytes already in the library's encoding and copies them as
// they are; a null name becomes the empty string, as in the wide form.
int PrCheckGenuineCartridgeA(const char* pszPrinter, int32_t* piAnswer, VQR_GENUINE_RECORD* pRecord,
                             uint32_t* pdwSize) {
    // TW_ERR_EXCEPTION is the value handed to GuardExport for this export, rather than the 0 or -1
    // used by the other exports.
    return vqr::GuardExport(vqr::TW_ERR_EXCEPTION, [&] {
        return vqr::CheckGenuineCartridge("PrCheckGenuineCartridgeA()",
                                          pszPrinter == nullptr ? std::string() : pszPrinter, piAnswer, pRecord,
                                          pdwSize);
    });
}

// The wide export converts the UTF-16 name to UTF-8 through ArgText before the shared body runs.
int PrCheckGenuineCartridgeW(const char16_t* pszPrinter, int32_t* piAnswer, VQR_GENUINE_RECORD* pRecord,
                             uint32_t* pdwSize) {
    return vqr::GuardExport(vqr::TW_ERR_EXCEPTION, [&] {
        return vqr::CheckGenuineCartridge("PrCheckGenuineCartridgeW()", vqr::ArgText(pszPrinter), piAnswer, pRecord,
                                          pdwSize);
    });
}
