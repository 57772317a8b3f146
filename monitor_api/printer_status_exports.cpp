// The one-shot status query exports: PrGetPrinterStatus (narrow name), PrGetPrinterStatus2 (wide
// name, on a worker thread joined before it returns) and PrReleasePrinterStatus.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "foundation/trace/trace_log.h"
#include "link/narrow_name.h"
#include "monitor_api/vqrmon.h"
#include "foundation/guards/export_guard.h"
#include "alerts/genuine/check_genuine_cartridge.h"
#include "link/get_printer_status.h"

namespace vqr {

namespace {

// A null or empty name returns GPS_ERR_NO_PRINTER without querying. Otherwise the name is
// converted to a narrow string, and a failed conversion gives GPS_ERR_NO_MEMORY. Any other result
// is whatever ProcMain returns.
int ExGetStatus2(const char16_t* pszPrinter, std::uint8_t** ppBuffer) {
    TraceScope cTrace("Enter : ExGetStatus2");
    int iResult = GPS_ERR_NO_PRINTER;
    if (pszPrinter != nullptr && *pszPrinter != u'\0') {
        std::string strPrinter;
        iResult = ConvertToNarrowName(pszPrinter, strPrinter, nullptr) ? CGetPrinterStatus().ProcMain(strPrinter, ppBuffer)
                                                                       : GPS_ERR_NO_MEMORY;
    }
    TraceWrite(cTrace, "leave ExGetStatus2\n");
    return iResult;
}

// The genuine-cartridge answer: 0 when the query fails, else 1 when a cartridge's logo is not
// accepted, 2 when all are. Asked as a driver asks: the size first, then the record.
std::uint8_t GenuineAnswer(const char16_t* pszPrinter) {
    // Only the first element is read for the verdict, after both calls succeed.
    std::int32_t aiAnswer[2] = {0, 0};
    VQR_GENUINE_RECORD record{};
    std::uint32_t dwSize = 0;
    // The first call, with dwSize at 0, must answer GENUINE_ERR_BUFFSIZE and fill in dwSize. Any
    // other answer, success included, ends the query with 0.
    if (PrCheckGenuineCartridgeW(pszPrinter, aiAnswer, &record, &dwSize) != GENUINE_ERR_BUFFSIZE) return 0;
    // The second call reuses the size from the first call, so both calls must share dwSize.
    if (PrCheckGenuineCartridgeW(pszPrinter, aiAnswer, &record, &dwSize) != GENUINE_OK) return 0;
    return aiAnswer[0] != 0 ? 1 : 2;
}

int GetPrinterStatus2(const char16_t* pszPrinter, std::uint8_t** ppBuffer, std::uint8_t* pbyGenuine) {
    TraceScope cTrace("PrGetPrinterStatus2()");
    TraceWrite(cTrace, "PrGetPrinterStatus2 : Start");
    int iResult = GPS_ERR_NO_THREAD;
    try {
        // The worker writes iResult through the reference, so it is read only after join.
        // GuardExport wraps the call inside the thread because an exception that leaves a thread's
        // function would call std::terminate.
        std::thread worker([&] { iResult = GuardExport(TW_ERR_EXCEPTION, [&] { return ExGetStatus2(pszPrinter, ppBuffer); }); });
        TraceWrite(cTrace, "Enter WaitForSingleObject(hThread)\n");
        worker.join();
        TraceWrite(cTrace, "Leave WaitForSingleObject(hThread)\n");
    } catch (const std::system_error&) {
        TraceWrite(cTrace, "Error _beginthreadex\n");
        return GPS_ERR_NO_THREAD;
    }
    // The genuine query runs on the caller's thread after the join, whatever iResult the status
    // query gave.
    if (pbyGenuine != nullptr) *pbyGenuine = GenuineAnswer(pszPrinter);
    TraceWrite(cTrace, "PrGetPrinterStatus2 : end\n");
    return iResult;
}

}  // namespace

}  // namespace vqr

int PrGetPrinterStatus(const char* pszPrinter, std::uint8_t** ppBuffer) {
    return vqr::GuardExport(vqr::TW_ERR_EXCEPTION, [&] {
        vqr::TraceScope cTrace("PrGetPrinterStatus()");
        vqr::TraceWrite(cTrace, "PrGetPrinterStatus : Start");
        // A null name is queried as an empty string rather than passed on as a null pointer.
        const int iResult = vqr::CGetPrinterStatus().ProcMain(pszPrinter == nullptr ? std::string() : pszPrinter, ppBuffer);
        vqr::TraceWrite(cTrace, "PrGetPrinterStatus : end\n");
        return iResult;
    });
}

int PrGetPrinterStatus2(const char16_t* pszPrinter, std::uint8_t** ppBuffer, std::uint8_t* pbyGenuine) {
    return vqr::GuardExport(vqr::TW_ERR_EXCEPTION, [&] { return vqr::GetPrinterStatus2(pszPrinter, ppBuffer, pbyGenuine); });
}

// The reply buffer from ProcMain is released with std::free, and std::free does nothing for a null
// pointer.
void PrReleasePrinterStatus(std::uint8_t* pBuffer) { std::free(pBuffer); }
