/*
 * Reads one printer status reply on a worker thread and reports it. When the channel is not open,
 * the worker first opens the first status channel that selects from a fixed list. It then reads
 * the status in the library's two-call manner, keeps the reply as the last reply and posts the
 * result to the window or hands it to the callback. A failed open is reported with
 * WM_RESULT_TWSTCHANNEL and ends the run; otherwise WM_RESULT_TWSTATUS carries GetPrinterStatus's
 * result.
 */
#include "link/tw_stat_channel.h"

#include <algorithm>
#include <array>

#include "foundation/trace/trace_log.h"
#include "platform/ui/messages.h"

namespace vqr {

namespace {

constexpr std::array<std::uint32_t, 4> kStatusChannels = {0x00000004, 0x10000005, 0x10010003, 0};
constexpr std::uint32_t kThreadStartPause = 500;

}  // namespace

CTwStatChannel::CTwStatChannel(int iNameKind, const char16_t* pszName)
    : CTwApiChannel(iNameKind, pszName, 0, TW_MODE_COMMAND) {}

CTwStatChannel::CTwStatChannel(CTwApiBase* pBase, int iNameKind, const char16_t* pszName)
    : CTwApiChannel(pBase, iNameKind, pszName, 0, TW_MODE_COMMAND) {}

// Joins the worker before the members it uses are destroyed.
CTwStatChannel::~CTwStatChannel() { CTwStatChannel::EndStatusThread(1); }

int CTwStatChannel::StartStatusThread(platform::ui::Hwnd hWnd, TwStatCallback pfnCallback, void* pUserData) {
    if (m_Thread.IsActive()) return 0;
    // A run that ended by itself is joined here before the thread is started again.
    EndStatusThread(1);
    m_hWnd = hWnd;
    m_pfnCallback = pfnCallback;
    m_pUserData = pUserData;
    return m_Thread.Start([this] { TwStatusThreadMain(); }) ? 1 : 0;
}

void CTwStatChannel::EndStatusThread(int iWait) {
    TraceScope scope("CTwStatChannel::EndStatusThread");
    TraceWrite(scope, "Enter CTwStatChannel::EndStatusThread");
    m_Thread.Stop(iWait == 1);
    TraceWrite(scope, "Exit CTwStatChannel::EndStatusThread\n");
}

std::uint32_t CTwStatChannel::EnumChannel(int iIndex) {
    // An index out of range gives 0, which ends any walk.
    if (iIndex < 0 || iIndex >= static_cast<int>(kStatusChannels.size())) return 0;
    return kStatusChannels[static_cast<std::size_t>(iIndex)];
}

int CTwStatChannel::OpenStatusChannel() {
    TraceScope scope("CTwStatChannel::OpenStatusChannel");
    std::uint32_t dwSelected = 0;
    for (int i = 0;; ++i) {
        const std::uint32_t dwChannel = EnumChannel(i);
        if (dwChannel == 0) break;
        const int iResult = SelectChannel(dwChannel, TW_MODE_STATUS);
        // -1 from SelectChannel ends the walk at once; other results move on to the next channel.
        if (iResult == -1) break;
        if (iResult == 1) {
            dwSelected = dwChannel;
            break;
        }
    }
    TraceWrite(scope, "SelChannelNo. = %#x\n", dwSelected);
    if (dwSelected == 0) return -1;
    // Example: 0x10000005 selects but OpenChannel fails, giving 0; no channel selects, giving -1.
    return OpenChannel() > 0 ? 1 : 0;
}

int CTwStatChannel::ReadStatus(std::vector<std::uint8_t>& vecReply, int& iFirstResult) {
    TraceScope scope("CTwStatChannel::ReadStatus");
    vecReply.clear();
    int iSize = 0;
    iFirstResult = GetStatus(nullptr, &iSize);
    TraceWrite(scope, "TWGetStatus(1st) : %d\n", iFirstResult);
    // Only TW_ERR_MORE_DATA or a positive first result goes on; 0 and other negative results are
    // returned as they are.
    if (iFirstResult != TW_ERR_MORE_DATA && iFirstResult <= 0) return iFirstResult;
    // An announced size of 0 or less leaves nothing to read and gives 0.
    if (iSize <= 0) return 0;
    if (!AllocateReply(vecReply, iSize)) {
        TraceWrite(scope, "No buffer for %d bytes\n", iSize);
        vecReply.clear();
        return READSTATUS_NO_BUFFER;
    }
    const int iResult = GetStatus(vecReply.data(), &iSize);
    TraceWrite(scope, "TWGetStatus(2nd) : %d\n", iResult);
    if (iResult <= 0) {
        vecReply.clear();
        return iResult;
    }
    // Trimmed to the size the second call reported, at most one byte short of the allocated
    // buffer; a negative size gives an empty reply.
    vecReply.resize(std::min(static_cast<std::size_t>(iSize < 0 ? 0 : iSize), vecReply.size() - 1));
    return iResult;
}

int CTwStatChannel::GetPrinterStatus() {
    TraceScope scope("CTwStatChannel::GetPrinterStatus");
    TraceWrite(scope, "Enter CTwStatChannel::GetPrinterStatus\n");
    if (!IsOpen()) return -1;
    std::vector<std::uint8_t> vecReply;
    int iFirst = 0;
    const int iResult = ReadStatus(vecReply, iFirst);
    // The no-buffer marker becomes -2; every failure leaves the last reply unchanged.
    if (iResult == READSTATUS_NO_BUFFER) return -2;
    if (iResult <= 0) return iResult;
    m_vecLastReply = std::move(vecReply);
    return 1;
}

int CTwStatChannel::GetStatusReply(const std::uint8_t*& pReply) const {
    // The pointer stays valid until a later successful read replaces the reply.
    pReply = m_vecLastReply.empty() ? nullptr : m_vecLastReply.data();
    return static_cast<int>(m_vecLastReply.size());
}

void CTwStatChannel::Deliver(platform::ui::Uint uMessage, platform::ui::WParam wParam) {
    if (m_hWnd != 0) {
        platform::ui::post_message(m_hWnd, uMessage, wParam, 0);
    } else if (m_pfnCallback != nullptr) {
        m_pfnCallback(m_pUserData, uMessage, wParam, 0);
    }
}

void CTwStatChannel::TwStatusThreadMain() {
    TraceScope scope("CTwStatChannel::TwStatusThreadMain");
    // A stop during the start pause ends the run with nothing delivered.
    if (!Pause(kThreadStartPause)) return;
    if (!IsOpen()) {
        const int iOpen = OpenStatusChannel();
        if (iOpen <= 0) {
            // wParam is OpenStatusChannel's 0 or -1.
            Deliver(WM_RESULT_TWSTCHANNEL, static_cast<platform::ui::WParam>(iOpen));
            return;
        }
    }
    // A stopped run delivers nothing.
    if (!IsRunning()) return;
    const int iResult = GetPrinterStatus();
    if (!IsRunning()) return;
    Deliver(WM_RESULT_TWSTATUS, static_cast<platform::ui::WParam>(iResult));
    TraceWrite(scope, "CTwStatChannel::Status loop end\n");
}

}  // namespace vqr
