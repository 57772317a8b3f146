#include "tray_registration/entry_icon_mutex.h"

#include "foundation/trace/trace_log.h"
#include "platform/kernel/named_mutex.h"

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

}  // namespace vqr
