#pragma once
// What a host shows of one classified status: its texts and inks. The library keeps the report of
// the last status answer so that hosts can read it through exports of their own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/base_info.h"
#include "status/printer_status.h"
#include "status/status_session.h"

namespace vqr {

struct StatusInkReport {
    std::string m_strName;   // cartridge name from the resource module; empty when it has none
    std::uint16_t m_wCode;   // the reply's ink code
    std::uint8_t m_byLevel;  // 0-100, or INK_REMAIN_NOT_AVAILABLE / _END / _CARTRIDGE
};

struct StatusReport {
    bool m_bValid = false;
    std::string m_strText;
    std::string m_strMessage;
    std::vector<StatusInkReport> m_aInks;
};

// The report of a classified status (inks only when it holds a decoded reply).
StatusReport MakeStatusReport(const CPrinterStatus& cStatus, const StatusSession& session);

// The classification context of the printer the record describes: its data file's model
// settings and its resource module (loaded by absolute path; none when it does not load). The
// last context is kept and handed out again while the record names the same files.
std::shared_ptr<const StatusSession> GetStatusSession(const CBaseInfo& cBaseInfo);

}  // namespace vqr
