// PrDocumentProperties: the printer driver's document properties dialog for one printer, one
// caller per printer at a time across processes.
#include <optional>
#include <string>

#include "foundation/config/target_keys.h"
#include "foundation/trace/trace_log.h"
#include "session/driver_addin.h"
#include "monitor_api/vqrmon.h"
#include "session/export_args.h"
#include "foundation/guards/export_guard.h"
#include "platform/core/sysinfo.h"
#include "platform/core/text.h"
#include "platform/kernel/named_mutex.h"
#include "platform/spooler/spooler.h"

namespace vqr {

namespace {

// The add-in's document properties entry (ordinal 6): IDOK, IDCANCEL or -1.
constexpr unsigned ADDIN_DOCUMENT_PROPERTIES = 6;
using DocumentPropertiesFn = long(std::uint32_t hOwner, const char16_t* pszPrinter);

// Shows the properties of one of this system's target printers (a monitored printer); others and
// an empty name are left alone.
void ShowDocumentProperties(const TraceScope& cTrace, const std::string& strPrinter) {
    if (strPrinter.empty() || !FindTargetKey(strPrinter, TARGET_KLL)) {
        TraceWrite(cTrace, "not a target printer\n");
        return;
    }
    const platform::OsVersion os = platform::os_version();
    if (!os.ntFamily || os.major < 5) return;
    const std::shared_ptr<platform::spool::Spooler> pSpooler = platform::spool::spooler();
    platform::spool::PrinterHandle hPrinter;
    platform::spool::PrinterInfo info;
    if (pSpooler == nullptr || pSpooler->open_printer(strPrinter, hPrinter) != platform::spool::ERROR_SUCCESS ||
        hPrinter.get_printer(info) != platform::spool::ERROR_SUCCESS) {
        TraceWrite(cTrace, "error : the printer cannot be opened\n");
        return;
    }
    const platform::Module* pAddin = GetDriverAddin();
    DocumentPropertiesFn* pfnProperties =
        pAddin == nullptr ? nullptr : pAddin->function_by_ordinal<DocumentPropertiesFn>(ADDIN_DOCUMENT_PROPERTIES);
    if (pfnProperties == nullptr) {
        TraceWrite(cTrace, "error : the add-in module shows no document properties\n");
        return;
    }
    // The spooler's own spelling of the name is what the driver keeps its settings under.
    const std::u16string strName = platform::utf8_to_utf16(info.printerName);
    long lResult = -99;
    try {
        lResult = pfnProperties(0, strName.c_str());
    } catch (...) {
    }
    TraceWrite(cTrace, "DocumentProperties : %ld\n", lResult);
}

int DocumentProperties(const std::string& strPrinter) {
    TraceScope cTrace("PrDocumentProperties()");
    TraceWrite(cTrace, "Printer = %s\n", strPrinter.c_str());
    BindDriverAddinOfPrinter(strPrinter);
    bool bExisted = false;
    std::optional<platform::NamedMutex> hMutex =
        platform::NamedMutex::create("VQR3 CallDocumentProperties /DP_" + strPrinter, &bExisted, true);
    if (hMutex && bExisted) {
        TraceWrite(cTrace, "PrDocumentProperties : already running\n");
        return 0;
    }
    ShowDocumentProperties(cTrace, strPrinter);
    if (hMutex) hMutex->unlock();
    return 1;
}

}  // namespace

}  // namespace vqr

int PrDocumentProperties(const char16_t* pszPrinter) {
    return vqr::GuardExport(0, [&] { return vqr::DocumentProperties(vqr::ArgText(pszPrinter)); });
}
