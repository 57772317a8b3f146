/*
 * Runs the status window's polling thread on top of CTwStatChannel. TwStatusThreadMain pauses
 * once, then alternates PollOnce with a pause whose length depends on print-job following and
 * channel mode. PollOnce uses the shared memory to decide whether to take the reply another
 * process stored or to read the printer itself. It checks the model until it matches, opens the
 * status channel when needed and posts at most one of three window messages. m_bPrinting is set by
 * PollOnce and then read by GetPrinterStatus and the wait.
 */
#include "link/detail_tw_status.h"

#include <algorithm>

#include "foundation/config/target_keys.h"
#include "foundation/trace/trace_log.h"
#include "link/status_registry.h"
#include "platform/core/text.h"
#include "platform/kernel/shared_memory.h"
#include "platform/ui/messages.h"

namespace vqr {

namespace {

constexpr std::uint32_t kThreadStartPause = 500;
// Pauses are the interval in seconds times kTick milliseconds. The longest interval, 0xFFFFFFFF /
// 1000 = 4294967 seconds, keeps that product within 32 bits.
constexpr std::uint32_t kTick = 1000;
// The longest interval a pause of 32-bit milliseconds can hold.
constexpr int kLongestInterval = static_cast<int>(0xFFFFFFFFu / kTick);
constexpr int kPrintingInterval = 1;

// "ComStatus" to the loop head's value: 1 a new stored reply; negatives are reported as
// WM_RESULT_TWDEVICEID; 0 nothing to deliver (2, the reply was taken already).
struct ComStatusRow {
    std::uint32_t dwComStatus;
    int iValue;
};
// Searched in order. The last row matches any status, so a status of 2, or any unlisted one, gives
// 0; a status of 3 gives -2.
constexpr ComStatusRow kComStatusTable[] = {
    {0, -1}, {1, 1}, {3, -2}, {4, -3}, {5, -4}, {0xFFFFFFFF, 0},
};

int ComStatusValue(std::uint32_t dwComStatus) {
    for (const ComStatusRow& row : kComStatusTable) {
        if (row.dwComStatus == dwComStatus || row.dwComStatus == 0xFFFFFFFF) return row.iValue;
    }
    return 0;
}

}  // namespace

// A suffix made of two backslashes, "srv", a backslash and "P1" gives "K_VQRS_//srv/P1".
std::string MonitorMapName(std::string_view strSuffix) {
    std::string strName = "K_VQRS_";
    strName += strSuffix;
    std::replace(strName.begin(), strName.end(), '\\', '/');
    return strName;
}

CDetailTwStatus::CDetailTwStatus(int iNameKind, const char16_t* pszName) : CTwStatChannel(iNameKind, pszName) {}

CDetailTwStatus::CDetailTwStatus(CTwApiBase* pBase, int iNameKind, const char16_t* pszName)
    : CTwStatChannel(pBase, iNameKind, pszName) {}

// The thread runs this class's loop, so it has to end before these members go.
CDetailTwStatus::~CDetailTwStatus() { CTwStatChannel::EndStatusThread(1); }

int CDetailTwStatus::Initialize(const char* pszPrinterName, const char* pszPortName, const char* pszModelID,
                                const char* pszMapSuffix) {
    TraceScope scope("CDetailTwStatus::Initialize");
    // Refused while the thread runs, since the loop reads these strings without a lock.
    if (IsRunning()) return 0;
    if (pszPrinterName != nullptr) m_strPrinterName = pszPrinterName;
    if (pszPortName != nullptr) m_strPortName = pszPortName;
    if (pszModelID != nullptr) m_strModelID = pszModelID;
    if (pszMapSuffix != nullptr) {
        m_strMapName = MonitorMapName(pszMapSuffix);
        TraceWrite(scope, "MonitorMapFile = %s\n", m_strMapName.c_str());
    }
    return 1;
}

void CDetailTwStatus::SetInterval(int iLocal, int iNetwork) {
    // Zero keeps the current value; a negative one is stored and later clamped to a one-second
    // wait.
    if (iLocal != 0) m_iLocalInterval = iLocal;
    if (iNetwork != 0) m_iNetworkInterval = iNetwork;
}

int CDetailTwStatus::CheckModelIDFromTWAPI() {
    TraceScope scope("CDetailTwStatus::CheckModelIDFromTWAPI");
    const auto strModel = GetReportedModel(TWGetDeviceID(GetNameKind(), GetName().c_str()));
    if (!strModel) return -1;
    return platform::equals_nocase(*strModel, m_strModelID) ? 1 : -2;
}

std::uint32_t CDetailTwStatus::EnumChannel(int iIndex) { return CTwApiChannel::EnumStatusChannel(iIndex); }

// While printing, it only checks that the target key holds a status. Otherwise the first read
// result decides busy (-2), nothing (0) or failure before the reply is looked at. A reply is
// stored under the selected channel, and the target key is created first when absent.
int CDetailTwStatus::GetPrinterStatus() {
    TraceScope scope("CDetailTwStatus::GetPrinterStatus");
    if (m_bPrinting) {
        TraceWrite(scope, "from Registry\n");
        return GetStatusFromRegistry(m_strPrinterName, m_strPortName).empty() ? -1 : 1;
    }
    TraceWrite(scope, "from TWGetStatus\n");
    std::vector<std::uint8_t> vecReply;
    int iFirst = 0;
    const int iResult = ReadStatus(vecReply, iFirst);
    if (iFirst == 0) return 0;
    if (iFirst == TW_ERR_STATUS_BUSY) return -2;
    if (iFirst < 0 && iFirst != TW_ERR_MORE_DATA) return -1;
    if (iResult == READSTATUS_NO_BUFFER) return -2;
    if (iResult <= 0) return iResult == 0 ? 0 : -1;
    const TargetName target = TargetNameOf(m_strPrinterName, m_strPortName);
    if (!FindTargetKey(target)) {
        std::string strPath;
        if (CreateTargetKey(target.m_strName, target.m_eList, strPath) != CREATE_TARGET_OK) return 0;
    }
    SetStatusToRegistry(m_strPrinterName, m_strPortName, vecReply.data(), static_cast<int>(vecReply.size()),
                        GetSelectedChannel());
    return 1;
}

int CDetailTwStatus::TakeStoredStatus(bool& bModelChecked) {
    const int iValue = ComStatusValue(GetComStatus(m_strPrinterName, m_strPortName));
    if (iValue == 1) {
        bModelChecked = true;
        // Marking the reply taken with 2 makes the next poll map it to 0, so each stored reply is
        // delivered once.
        SetComStatus(m_strPrinterName, m_strPortName, 2);
    }
    return iValue;
}

void CDetailTwStatus::PollOnce(bool& bModelChecked) {
    TraceScope scope("CDetailTwStatus::PollOnce");
    TraceWrite(scope, "Status loop head\n");
    // Refreshed every round from whether the shared memory exists, before GetPrinterStatus and the
    // wait read it.
    m_bPrinting = platform::SharedMemory::open(m_strMapName).has_value() ? 1 : 0;
    TraceWrite(scope, "Printing = %s\n", m_bPrinting ? "TRUE" : "FALSE");
    // 1 means read and deliver the status; it stays 1 when not printing and the model was already
    // confirmed.
    int iValue = 1;
    if (m_bPrinting) {
        iValue = TakeStoredStatus(bModelChecked);
    } else if (!bModelChecked) {
        iValue = CheckModelIDFromTWAPI();
        // Only a match sets the flag, so a missing or differing model is checked again next round.
        bModelChecked = iValue == 1;
    }
    if (!IsRunning()) return;
    if (iValue < 0) {
        TraceWrite(scope, "Error deviceID process\n");
        platform::ui::post_message(GetWindow(), WM_RESULT_TWDEVICEID, static_cast<platform::ui::WParam>(iValue), 0);
        return;
    }
    // 1 means the channel is open. -1 is reported as -1; any other open result reports the current
    // value on WM_RESULT_TWSTCHANNEL.
    int iOpen = IsOpen() ? 1 : OpenStatusChannel();
    if (iOpen == 1) {
        if (!IsRunning()) return;
        TraceWrite(scope, "Before PostMessage(WM_RESULT_TWSTATUS), iResult = %d\n", iValue);
        // A value of 0 from the hand-off skips both the read and the status message.
        if (iValue == 1) {
            iValue = GetPrinterStatus();
            platform::ui::post_message(GetWindow(), WM_RESULT_TWSTATUS, static_cast<platform::ui::WParam>(iValue), 0);
        }
        TraceWrite(scope, "After PostMessage(WM_RESULT_TWSTATUS), iResult = %d\n", iValue);
        return;
    }
    if (iOpen == -1) {
        TraceWrite(scope, "Error:GetChannel(), Result : %d\n", -1);
        iValue = -1;
    }
    TraceWrite(scope, "Error status channel process\n");
    platform::ui::post_message(GetWindow(), WM_RESULT_TWSTCHANNEL, static_cast<platform::ui::WParam>(iValue), 0);
}

void CDetailTwStatus::TwStatusThreadMain() {
    TraceScope scope("CDetailTwStatus::TwStatusThreadMain");
    if (!Pause(kThreadStartPause)) return;
    TraceWrite(scope, "Status loop start\n");
    bool bModelChecked = false;
    while (IsRunning()) {
        PollOnce(bModelChecked);
        if (!IsRunning()) break;
        int iWait = kPrintingInterval;
        if (!m_bPrinting) {
            // The network interval applies only when a channel is open and its mode has the
            // network bit. A followed print job is polled every second.
            const bool bNetwork = IsOpen() && (static_cast<std::uint16_t>(GetSelectedMode()) & TW_MODE_NETWORK);
            iWait = bNetwork ? m_iNetworkInterval.load() : m_iLocalInterval.load();
        }
        // One pause for the whole interval (at least a second): the thread sleeps until the next
        // poll or a stop, and an interval changed meanwhile counts from the next poll on.
        if (!Pause(static_cast<std::uint32_t>(std::clamp(iWait, 1, kLongestInterval)) * kTick)) break;
    }
    TraceWrite(scope, "Exit CDetailTwStatus::TwStatusThreadMain\n");
}

}  // namespace vqr
