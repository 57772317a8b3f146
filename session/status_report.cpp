/*
 * Builds status reports and caches the classification context. GetStatusSession keeps one shared
 * StatusSession behind its own mutex. It rebuilds the session only when a field of the printer
 * record differs, loading the resource module and the data-file settings anew. MakeStatusReport
 * takes the texts from the classified status and, when a decoded reply is present, names each ink
 * through the session's resource module.
 */
#include "session/status_report.h"

#include <filesystem>
#include <mutex>

#include "platform/profile/profile.h"
#include "status/resource_text.h"

namespace vqr {

namespace {

// Cartridge names are cut like the status message cuts them.
constexpr std::size_t INK_NAME_MAX = 127;

std::string InkName(const platform::res::ResourceModule* pResource, std::uint16_t wCode) {
    if (pResource == nullptr) return {};
    for (const InkPositionRow& row : g_InkPositionTable) {
        // The first table row with the code wins; no matching row, or no module, gives an empty
        // name.
        if (row.wInkCode == wCode) return TruncateUtf16(pResource->string(row.iNameId), INK_NAME_MAX);
    }
    return {};
}

bool SameSource(const StatusSession& session, const CBaseInfo& cBaseInfo) {
    // The loaded module's path is compared as text with the record's entry; with no module loaded,
    // that text is empty.
    const std::string strResource =
        session.pResource != nullptr ? session.pResource->path().string() : std::string();
    return session.strPrinterName == cBaseInfo.GetPrinterName() &&
           session.strDriverName == cBaseInfo.GetDriverName() && session.strPortName == cBaseInfo.GetPortName() &&
           session.strModelID == cBaseInfo.GetModelID() && session.strDataFile == cBaseInfo.GetDataFileName() &&
           session.strUtilityModule == cBaseInfo.GetUtilityModule() && strResource == cBaseInfo.GetResourceModule();
}

}  // namespace

StatusReport MakeStatusReport(const CPrinterStatus& cStatus, const StatusSession& session) {
    StatusReport report;
    report.m_bValid = true;
    cStatus.GetStatusText(report.m_strText);
    cStatus.GetStatusMessage(report.m_strMessage);
    StatusBuff buff{};
    // Without a decoded reply the report is still valid and carries its texts, but it has no inks.
    if (cStatus.GetStatusBuff(&buff) == 0) return report;
    // Caps the count so the fixed arrays are not overrun; a count byte of 255 yields
    // STATUS_MAX_INKS entries.
    const int nInks = buff.byInkCount < STATUS_MAX_INKS ? buff.byInkCount : STATUS_MAX_INKS;
    for (int i = 0; i < nInks; ++i) {
        report.m_aInks.push_back({InkName(session.pResource.get(), buff.wInkId[i]), buff.wInkId[i], buff.Ink[i]});
    }
    return report;
}

std::shared_ptr<const StatusSession> GetStatusSession(const CBaseInfo& cBaseInfo) {
    // The exports and the status window's thread ask for it.
    static std::mutex s_csSession;
    static std::shared_ptr<const StatusSession> s_pSession;
    const std::lock_guard lock(s_csSession);
    // Callers still holding the earlier pointer keep that session alive after it is replaced,
    // because ownership is shared.
    if (s_pSession != nullptr && SameSource(*s_pSession, cBaseInfo)) return s_pSession;
    auto pSession = std::make_shared<StatusSession>();
    pSession->strPrinterName = cBaseInfo.GetPrinterName();
    pSession->strDriverName = cBaseInfo.GetDriverName();
    pSession->strPortName = cBaseInfo.GetPortName();
    pSession->strModelID = cBaseInfo.GetModelID();
    pSession->strDataFile = cBaseInfo.GetDataFileName();
    pSession->strUtilityModule = cBaseInfo.GetUtilityModule();
    const std::filesystem::path resource(cBaseInfo.GetResourceModule());
    // A relative path is not loaded and leaves pResource null.
    if (resource.is_absolute()) {
        auto pResource = std::make_shared<platform::res::ResourceModule>(resource);
        if (pResource->is_loaded()) pSession->pResource = std::move(pResource);
    }
    // Without a data file the two model settings are not read from any profile.
    if (!pSession->strDataFile.empty()) {
        pSession->iInkColorNum =
            platform::profile::read_int(pSession->strDataFile, pSession->strModelID, "INKCOLORNUM", 4);
        pSession->iSetupUtility =
            platform::profile::read_int(pSession->strDataFile, pSession->strModelID, "SetupUtility", 0);
    }
    s_pSession = std::move(pSession);
    return s_pSession;
}

}  // namespace vqr
