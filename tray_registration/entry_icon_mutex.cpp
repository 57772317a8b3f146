/*
 * Builds the per-printer mutex name, tests whether that mutex exists, and creates it to mark an
 * entry icon dialog as open.
 */
#include "tray_registration/entry_icon_mutex.h"

#include "foundation/trace/trace_log.h"

namespace vqr {

std::string EntryIconMutexName(std::string_view strPrinter) {
    return std::string("ENTRY_ICON_DLG_MUOBJNAME_").append(strPrinter);
}

bool MultiEntryIconDlgCheck(std::string_view strPrinter) {
    TraceScope cTrace("CEntryIconDlg::MultiEntryIconDlgCheck");
    const std::string strName = EntryIconMutexName(strPrinter);
    TraceWrite(cTrace, "Mutex name = %s\n", strName.c_str());
    return platform::NamedMutex::exists(strName);
}

bool CreateEntryIconMutex(std::string_view strPrinter, std::optional<platform::NamedMutex>& hMutex) {
    if (MultiEntryIconDlgCheck(strPrinter)) return false;
    bool bExisted = false;
    hMutex = platform::NamedMutex::create(EntryIconMutexName(strPrinter), &bExisted, false);
    // The existence test and the create are separate steps, so another process may make the mutex
    // between them; bExisted catches that case, and the handle is dropped so the caller holds
    // nothing on false.
    if (!hMutex || bExisted) {
        hMutex.reset();
        return false;
    }
    return true;
}

}  // namespace vqr
