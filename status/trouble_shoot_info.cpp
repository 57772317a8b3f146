// The trouble-shooting help of a status: a maintenance utility of the printer's utility module
// when the model has one for the situation, else the viewer's data resource of the row's group.
#include <optional>
#include <string>

#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/module/module.h"
#include "status/local_printer.h"
#include "status/status_info.h"
#include "status/utility_module.h"

namespace vqr {

namespace {

// Same status number as the status code row for byte 0x08.
constexpr int STATUS_NO_SETUP = 19;
// Same status number as the error 0x04 row.
constexpr int STATUS_NO_PAPER_JAM = 6;

// Outside code: a throwing call answers -99 like every guarded call.
int GuardedSupportCall(PFN_UtIsSupportTypeW* pfn, const std::u16string& strPrinter, const std::u16string& strDriver,
                       int iType) {
    try {
        return pfn(strPrinter.c_str(), strDriver.c_str(), iType);
    } catch (...) {
        // -99 is nonzero, so at both call sites a throwing query counts as supported.
        return -99;
    }
}

}  // namespace

// Each route also needs its export in the module; without it info keeps its reset type and the
// result is false, sending the caller to the resource help. The module is loaded per call, and
// info keeps only type and mode.
bool CStatusInfo::SetUtilityInfo(const TraceScope& scope, TroubleShootInfo& info, const StatusInfoRow& row) const {
    const StatusSession& session = *m_pSession;
    const bool bLocal = IsLocalPrinter(session);
    if (session.strUtilityModule.empty()) return false;
    const std::optional<platform::Module> module = platform::Module::load(session.strUtilityModule);
    if (!module) return false;

    const auto has = [&](const char* pszName) { return module->symbol(pszName) != nullptr; };
    const auto choose = [&](std::uint32_t dwType, std::int16_t wMode) {
        info.dwType = dwType;
        info.wMode = wMode;
    };
    auto* pfnSupport = module->function<PFN_UtIsSupportTypeW>("UtIsSupportTypeW");
    const std::u16string strPrinter = platform::utf8_to_utf16(session.strPrinterName);
    const std::u16string strDriver = platform::utf8_to_utf16(session.strDriverName);
    const auto ink_window = [&] {
        TraceWrite(scope, "Ink Replacement Window\n");
        if (has("WndInkReplacementW")) choose(TROUBLESHOOT_TYPE_WINDOW, static_cast<std::int16_t>(row.iMode));
    };

    if (bLocal && row.iStatusNo == STATUS_NO_SETUP && session.iSetupUtility != 0) {
        TraceWrite(scope, "Setup Utility\n");
        if (has("UtSetupfromVqrW")) choose(TROUBLESHOOT_TYPE_SETUP, 0);
    } else if (row.iStatusNo == STATUS_NO_PAPER_JAM) {
        if (pfnSupport != nullptr &&
            GuardedSupportCall(pfnSupport, strPrinter, strDriver, UTILITY_SUPPORT_PAPER_JAM) != 0) {
            TraceWrite(scope, "Paper Jam Window\n");
            if (has("WndMethodPaperJamW")) choose(TROUBLESHOOT_TYPE_PAPERJAM, 0);
        }
    } else if (bLocal) {
        // A module without UtIsSupportTypeW gets the utility; a query answering 0 gets the window.
        if (pfnSupport == nullptr ||
            GuardedSupportCall(pfnSupport, strPrinter, strDriver, UTILITY_SUPPORT_INK_REPLACEMENT) != 0) {
            TraceWrite(scope, "Ink Replacement Utility\n");
            if (has("UtInkReplacementW")) choose(TROUBLESHOOT_TYPE_UTILITY, 0);
        } else {
            ink_window();
        }
    } else {
        ink_window();
    }
    return info.dwType != TROUBLESHOOT_TYPE_NONE;
}

void CStatusInfo::SetTroubleDialogInfo(TroubleShootInfo& info, const StatusInfoRow& row) const {
    TraceScope scope("CStatusInfo::SetTroubleDialogInfo");
    info = TroubleShootInfo{};
    // Example: group 2 gives the key "TSS002"; a missing key reads as 0, which means no help.
    const std::string strKey = platform::format("TSS%03d", row.iTssGroup);
    if (ReadLanguageInt(m_pSession->strDataFile, strKey, 0) == 0) {
        TraceWrite(scope, "CStatusInfo::SetTroubleDialogInfo GetCurLangInt() == 0\n");
        return;
    }
    // Rows with mode -1 in their low 16 bits skip the utility route.
    if (static_cast<std::int16_t>(row.iMode) != -1 && SetUtilityInfo(scope, info, row)) return;

    const int iResourceId = IDR_TROUBLESHOOT_BASE + row.iTssGroup;
    const platform::res::ResourceModule* pResource = m_pSession->pResource.get();
    // Without a resource module there is no data, and the type stays none.
    const auto data = pResource != nullptr ? pResource->data(platform::res::ResourceType::RcData, iResourceId)
                                           : std::nullopt;
    if (!data) {
        TraceWrite(scope, "CStatusInfo::SetTroubleDialogInfo pTsInfo->dwType = 0 return\n");
        return;
    }
    info.dwType = TROUBLESHOOT_TYPE_RESOURCE;
    info.iResourceId = iResourceId;
    info.svResource = *data;
}

}  // namespace vqr
