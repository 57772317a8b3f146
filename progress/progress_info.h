#pragma once
// CProgressInfo: the status window's copy of the last progress data record, with its valid,
// completed and view-refresh flags. Used on the window's thread only.
#include "progress/progress_data.h"

namespace vqr {

class CProgressInfo {
public:
    CProgressInfo();

    // Copies the record; valid, not completed.
    void SetProgressData(const PROGRESS_DATA& data);
    // 1 with the record when valid and either its dwParam is nonzero or bForce; otherwise the
    // destination is zero-filled and the answer is 0.
    int GetProgressData(PROGRESS_DATA* pData, bool bForce) const;
    // Not valid, not completed, record zeroed; the views must refresh.
    void Reset();
    // When valid: progress 100 of 100, extra value read as 0, completed.
    void MarkComplete();
    void SetViewRefresh(bool bRefresh) { m_bViewRefresh = bRefresh; }
    bool GetViewRefresh() const { return m_bViewRefresh; }
    bool IsValid() const { return m_bValid; }
    bool IsCompleted() const { return m_bCompleted; }

private:
    PROGRESS_DATA m_Data;
    bool m_bValid = false;
    bool m_bCompleted = false;
    bool m_bViewRefresh = false;
};

}  // namespace vqr
