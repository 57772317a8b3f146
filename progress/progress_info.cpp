/*
 * Keeps one copy of a progress record and its state flags. SetProgressData makes the record valid,
 * MarkComplete fills in finished values, and Reset clears everything and asks the views to
 * refresh.
 */
#include "progress/progress_info.h"

#include "foundation/trace/trace_log.h"

namespace vqr {

CProgressInfo::CProgressInfo() : m_Data{} {}

void CProgressInfo::SetProgressData(const PROGRESS_DATA& data) {
    m_Data = data;
    m_bValid = true;
    m_bCompleted = false;
}

int CProgressInfo::GetProgressData(PROGRESS_DATA* pData, bool bForce) const {
    TraceScope scope("CProgressInfo::GetProgressData");
    if (pData == nullptr) return 0;
    // A record whose dwParam is zero is handed out only when bForce is set; the trace line still
    // tells which of the two cases applied.
    if (m_bValid && (m_Data.dwParam != 0 || bForce)) {
        *pData = m_Data;
        TraceWrite(scope, "JobInfo Enable: Progressmeter %s\n", m_Data.dwParam != 0 ? "Enable" : "Disable");
        return 1;
    }
    *pData = PROGRESS_DATA{};
    TraceWrite(scope, "JobInfo Disable\n");
    return 0;
}

void CProgressInfo::Reset() {
    m_bValid = false;
    m_bCompleted = false;
    m_Data = PROGRESS_DATA{};
    m_bViewRefresh = true;
}

void CProgressInfo::MarkComplete() {
    // An invalid record is left untouched, so completion cannot turn an empty record into one that
    // looks finished.
    if (!m_bValid) return;
    m_Data.dwProgress[0] = 100;
    m_Data.dwProgress[1] = 100;
    m_Data.bExtraRead = 1;
    m_Data.dwExtra = 0;
    m_bCompleted = true;
}

}  // namespace vqr
