// Exports of our own for hosts that show what PrGetStatus classified: the status text and message
// and each ink of the last status answer (PrGetStatus clears them first, so they always belong to
// its latest answer that held a status).
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "monitor_api/vqrmon.h"
#include "foundation/guards/export_guard.h"
#include "session/library_state.h"
#include "platform/core/text.h"

namespace vqr {

namespace {

// Copies the text with its terminator into a buffer of `iUnits` UTF-16 units; false when it does not fit.
bool CopyText(std::string_view strText, char16_t* pszBuffer, int iUnits) {
    if (pszBuffer == nullptr || iUnits <= 0) return false;
    const std::u16string strWide = platform::utf8_to_utf16(strText);
    if (strWide.size() + 1 > static_cast<std::size_t>(iUnits)) return false;
    std::copy(strWide.begin(), strWide.end(), pszBuffer);
    pszBuffer[strWide.size()] = u'\0';
    return true;
}

}  // namespace

}  // namespace vqr

// 0 with both texts copied; 1 when PrGetStatus has answered no status; -1 for a null or too small buffer.
int PrGetLastStatusText(char16_t* pszText, int iTextUnits, char16_t* pszMessage, int iMessageUnits) {
    return vqr::GuardExport(-1, [&] {
        vqr::LibraryState& cState = vqr::GetLibraryState();
        const std::unique_lock lock = cState.Lock();
        const vqr::StatusReport& report = cState.m_LastStatusReport;
        if (!report.m_bValid) return 1;
        return vqr::CopyText(report.m_strText, pszText, iTextUnits) &&
                       vqr::CopyText(report.m_strMessage, pszMessage, iMessageUnits)
                   ? 0
                   : -1;
    });
}

// Ink `iIndex` (from 0) of the last status: 0 with its code, level (0-100, or 253 cartridge
// error, 254 end, 255 not available) and cartridge name; 1 when there is no such ink; -1 for a
// null pointer or a too small name buffer.
int PrGetLastStatusInk(int iIndex, int* piCode, int* piLevel, char16_t* pszName, int iNameUnits) {
    return vqr::GuardExport(-1, [&] {
        if (piCode == nullptr || piLevel == nullptr) return -1;
        vqr::LibraryState& cState = vqr::GetLibraryState();
        const std::unique_lock lock = cState.Lock();
        const vqr::StatusReport& report = cState.m_LastStatusReport;
        if (!report.m_bValid || iIndex < 0 || static_cast<std::size_t>(iIndex) >= report.m_aInks.size()) return 1;
        const vqr::StatusInkReport& ink = report.m_aInks[static_cast<std::size_t>(iIndex)];
        if (!vqr::CopyText(ink.m_strName, pszName, iNameUnits)) return -1;
        *piCode = ink.m_wCode;
        *piLevel = ink.m_byLevel;
        return 0;
    });
}
