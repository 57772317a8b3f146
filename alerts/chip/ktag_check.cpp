/*
 * Runs two printer chip checks through one shared driver. KtagStatusCheck asks for one status
 * reply and evaluates its logo flag word. KtagIIStatusCheck first runs a KtagStatusCheck, then
 * sends one chip read per selected cartridge over a command channel and evaluates the parsed logo
 * texts. CKtagCheckBase::RunCheck either shows the modal wait window, whose WM_INITDIALOG calls
 * StartWork and whose messages feed OnChannelMessage, or, without a window, calls StartWork with
 * callbacks that reach OnChannelMessage through Deliver on the channel's thread. Finish records
 * the result code only once, and the channel's thread is stopped when the work ends.
 */
#include "alerts/chip/ktag_check.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "alerts/chip/logo_check.h"
#include "foundation/trace/trace_log.h"
#include "link/tw_cmd_chnl.h"
#include "link/tw_stat_channel.h"
#include "platform/core/text.h"
#include "status/status_info.h"

namespace vqr {

namespace {

constexpr int KTAG_STATUS_MIN_REPLY = 10;  // a reply must be longer
// OnStatus accepts only a status reply that reports exactly this many inks; any other count ends
// with KTAG_ERR_STATUS.
constexpr int KTAG_INKS = 6;
// Each round tries both channels, so SelectChipChannel makes at most six SelectChannel calls.
constexpr int KTAG_SELECT_ATTEMPTS = 3;
constexpr int KTAG_COMMAND_PERIOD = 500;
// Pause after the command thread starts and before the first chip read is sent.
constexpr int KTAG_START_PAUSE_MS = 800;
// Pause before a chip read is sent again after an unparsed reply over a print server.
constexpr int KTAG_RETRY_PAUSE_MS = 1500;
// Unparsed replies in a row for one cartridge that end the read with KTAG_ERR_PARSE; the count
// restarts after each accepted cartridge.
constexpr int KTAG_MAX_FAILED_REPLIES = 3;
// All-ones word: marks a status word as absent, and is what GetRCcode and GetLogoResult return
// when there is no reply.
constexpr std::uint32_t NO_WORD = 0xFFFFFFFF;
// The command channel, preferred, then the network channel (behind a print server commands travel
// wrapped there).
constexpr std::uint32_t KTAG_CHANNELS[] = {TW_CHANNEL_COMMAND, TW_CHANNEL_NETWORK, 0};

}  // namespace

// Walks KTAG_CHANNELS up to its 0 terminator and returns on the first SelectChannel that answers
// 1; a failed round starts again from the command channel.
bool SelectChipChannel(CTwCmdChnl& cChannel) {
    for (int iAttempt = 0; iAttempt < KTAG_SELECT_ATTEMPTS; ++iAttempt) {
        for (const std::uint32_t* pChannel = KTAG_CHANNELS; *pChannel != 0; ++pChannel) {
            if (cChannel.SelectChannel(*pChannel, TW_MODE_COMMAND) == 1) return true;
        }
    }
    return false;
}

// Any open result of 0 or below fails. Over the network channel the print server check must also
// answer PRINT_SERVER_YES; the command channel skips that check.
bool OpenChipChannel(CTwCmdChnl& cChannel) {
    TraceScope scope("OpenChipChannel");
    if (const int iRet = cChannel.OpenChannel(); iRet <= 0) {
        TraceWrite(scope, "Error : Channel Open : iRet=%d\n", iRet);
        return false;
    }
    if (cChannel.GetSelectedChannel() == TW_CHANNEL_NETWORK && cChannel.CheckPrintServer() != PRINT_SERVER_YES) {
        TraceWrite(scope, "Print server check failed\n");
        return false;
    }
    return true;
}

int ReadChipReply(const TraceScope& scope, CTwCmdChnl& cChannel, int iResult, KTAGINFO* aRecords, int iSlot) {
    CommandRecord record;
    // The reply is popped whenever one is queued, even when iResult reports failure, so a failed
    // read still leaves the queue without its reply.
    const bool bReply = cChannel.PeekReply(record) != 0;
    if (bReply) cChannel.PopReply();
    if (iResult <= 0 || !bReply) {
        TraceWrite(scope, "TWAPI function call error. return value = %d\n", iResult);
        return 0;
    }
    // Clamps the declared length to the bytes actually held: a declared 40 with a 32-byte vector
    // parses 32 bytes.
    const int iLength = std::min(record.m_iReplyLength, static_cast<int>(record.m_vecReply.size()));
    const std::string strReply(record.m_vecReply.begin(), record.m_vecReply.begin() + iLength);
    TraceWrite(scope, "KTAG reply : %s\n", strReply.c_str());
    TraceWrite(scope, "KTAG reply length : %d\n", iLength);
    // The parser returns only 1 or -1, so 0 from this function always means the read itself
    // failed.
    const int iParsed = AnalyzeInfomationData(record.m_vecReply.data(), iLength, aRecords, iSlot);
    TraceWrite(scope, "Analyze KTAG reply result : %d\n", iParsed);
    return iParsed;
}

// ---- CKtagCheckBase ----

CKtagCheckBase::CKtagCheckBase(Hwnd hOwner) : CLoopDialogBase(IDD_KTAG_WAIT, hOwner) {}

CKtagCheckBase::~CKtagCheckBase() = default;

void CKtagCheckBase::GetCheckFlags(int (&aiFlags)[KTAG_CARTRIDGES]) const {
    for (int i = 0; i < KTAG_CARTRIDGES; ++i) aiFlags[i] = m_aiFlags[i];
}

// Both paths block until the work ends. With a window, DoModal returns after Finish ends the
// dialog. If the dialog never reached WM_INITDIALOG, the check falls back to the windowless path
// and keeps m_bShowWindow off for later runs.
void CKtagCheckBase::RunCheck() {
    TraceScope scope("CKtagCheckBase::RunCheck");
    m_bEnded = false;
    m_bWindowless = false;
    if (m_bShowWindow) {
        m_bStarted = false;
        const LResult nResult = DoModal();
        if (m_bEnded) return;
        if (m_bStarted) {
            // The window went away while the work still ran.
            TraceWrite(scope, "Wait window ended early : %d\n", static_cast<int>(nResult));
            StopChannel();
            m_bEnded = true;
            m_iResult = KTAG_ERR_WINDOW;
            return;
        }
        TraceWrite(scope, "Failed to create window\n");
        m_bShowWindow = false;
    }
    m_bWindowless = true;
    // The lock is held while StartWork runs, so callback messages wait in Deliver until wait
    // releases the lock. A StartWork that calls Finish at once makes the predicate true, and the
    // wait returns immediately.
    std::unique_lock lock(m_csWork);
    StartWork(0);
    m_cvEnded.wait(lock, [this] { return m_bEnded; });
    lock.unlock();
    // Called after unlocking: a channel thread blocked in Deliver must be able to take the lock,
    // see m_bEnded and return, or stopping and joining that thread could not complete.
    StopChannel();
}

// Only the first call counts; later results are dropped. Without a window it only wakes RunCheck,
// which stops the channel once its wait returns. With a window it stops the channel and closes the
// dialog, which makes DoModal return.
void CKtagCheckBase::Finish(int iResult) {
    if (m_bEnded) return;
    m_bEnded = true;
    m_iResult = iResult;
    if (m_bWindowless) {
        m_cvEnded.notify_all();
        return;
    }
    StopChannel();
    EndDialog(1);
}

LResult CKtagCheckBase::DialogProc(Uint uMsg, WParam wParam, LParam lParam) {
    switch (uMsg) {
    case platform::ui::WM_INITDIALOG:
        m_bStarted = true;
        StartWork(m_hWnd);
        return 1;
    case WM_RESULT_TWSTCHANNEL:
    case WM_RESULT_TWSTATUS:
    case WM_TWSENDREV:
        // Messages that arrive after Finish are ignored.
        if (!m_bEnded) OnChannelMessage(uMsg, wParam, lParam);
        return 1;
    case platform::ui::WM_CLOSE:
        return 1;  // the check ends the window, not the user
    default:
        return 0;
    }
}

// Windowless entry for channel messages; the lock serialises them with each other and with
// StartWork inside RunCheck.
void CKtagCheckBase::Deliver(Uint uMsg, WParam wParam, LParam lParam) {
    std::lock_guard lock(m_csWork);
    if (!m_bEnded) OnChannelMessage(uMsg, wParam, lParam);
}

// pUserData is the checker handed to StartStatusThread or StartBlockingThread.
void CKtagCheckBase::StatusCallback(void* pUserData, Uint uMsg, WParam wParam, LParam lParam) {
    static_cast<CKtagCheckBase*>(pUserData)->Deliver(uMsg, wParam, lParam);
}

void CKtagCheckBase::CommandCallback(CTwCmdChnl*, void* pUserData, Uint uMsg, WParam wParam, LParam lParam) {
    static_cast<CKtagCheckBase*>(pUserData)->Deliver(uMsg, wParam, lParam);
}

// ---- KtagStatusCheck ----

KtagStatusCheck::KtagStatusCheck(Hwnd hOwner) : CKtagCheckBase(hOwner) {}

KtagStatusCheck::~KtagStatusCheck() { StopChannel(); }

// Each call starts from a cleared state and a new status channel, which replaces any earlier one.
// The result code is both stored in m_iResult and returned.
int KtagStatusCheck::CheckPrnStatus(const std::string& strPrinter, int iOption) {
    TraceScope scope("KtagStatusCheck::CheckPrnStatus");
    m_strPrinter = strPrinter;
    m_iOption = iOption;
    m_bLogoFlags = false;
    m_bHasStatus = false;
    m_dwMask = 0;
    for (int& iFlag : m_aiFlags) iFlag = 0;
    if (strPrinter.empty()) return m_iResult = KTAG_ERR_NO_PRINTER;
    const std::u16string strName = platform::utf8_to_utf16(strPrinter);
    m_pStatChannel = std::make_unique<CTwStatChannel>(TW_NAME_PRINTER, strName.c_str());
    if (m_pStatChannel->IsEnable() == 0) {
        TraceWrite(scope, "Twapi disabled\n");
        return m_iResult = KTAG_ERR_NO_LINK;
    }
    if (!m_pStatChannel->HasName()) return m_iResult = KTAG_ERR_CHANNEL_OBJECT;
    RunCheck();
    TraceWrite(scope, "Result = %d\n", m_iResult);
    return m_iResult;
}

std::uint32_t KtagStatusCheck::GetRCcode() const { return m_bHasStatus ? m_StatusBuff.dwCartridgeMask : NO_WORD; }

std::uint32_t KtagStatusCheck::GetLogoResult() const { return m_bHasStatus ? m_StatusBuff.dwLogoFlags : NO_WORD; }

bool KtagStatusCheck::GetStatusBuff(StatusBuff& buff) const {
    if (!m_bHasStatus) return false;
    buff = m_StatusBuff;
    return true;
}

void KtagStatusCheck::StartWork(Hwnd hWnd) {
    // With a window, messages go to it and no callback is given; with hWnd 0 the channel calls
    // StatusCallback with this checker. A failed start finishes at once, which with a window also
    // closes the dialog during WM_INITDIALOG.
    if (m_pStatChannel->StartStatusThread(hWnd, hWnd == 0 ? StatusCallback : nullptr, this) != 1)
        Finish(KTAG_ERR_STATUS);
}

void KtagStatusCheck::OnChannelMessage(Uint uMsg, WParam wParam, LParam) {
    // A channel-level message always ends the check; WM_TWSENDREV is not used by this checker.
    if (uMsg == WM_RESULT_TWSTCHANNEL) return Finish(KTAG_ERR_CHANNEL);
    if (uMsg == WM_RESULT_TWSTATUS) OnStatus(wParam);
}

void KtagStatusCheck::OnStatus(WParam wParam) {
    TraceScope scope("KtagStatusCheck::OnStatus");
    if (static_cast<int>(wParam) <= 0) {
        TraceWrite(scope, "Status read failed : %d\n", static_cast<int>(wParam));
        return Finish(KTAG_ERR_CHANNEL);
    }
    const std::uint8_t* pReply = nullptr;
    const int iSize = m_pStatChannel->GetStatusReply(pReply);
    // A reply of 10 bytes or fewer is rejected before it is decoded.
    if (iSize <= KTAG_STATUS_MIN_REPLY) return Finish(KTAG_ERR_STATUS);
    if (CStatusInfo::ConvertStatusInfo(m_StatusBuff, pReply, static_cast<std::size_t>(iSize)) == 0 ||
        m_StatusBuff.byInkCount != KTAG_INKS) {
        TraceWrite(scope, "No usable status : %d inks\n", m_StatusBuff.byInkCount);
        return Finish(KTAG_ERR_STATUS);
    }
    // From here on, GetRCcode, GetLogoResult and GetStatusBuff report the decoded reply, whatever
    // the outcome below.
    m_bHasStatus = true;
    // No logo flag word: the check succeeds without evaluation, and m_aiFlags stay zero.
    if (m_StatusBuff.dwLogoFlags == NO_WORD) return Finish(KTAG_OK);
    m_bLogoFlags = true;
    std::uint32_t dwMask = KTAG_ALL_CARTRIDGES;
    // Option 1: an absent cartridge word ends with KTAG_OK and no evaluation; a zero word keeps
    // all six; otherwise only its low six bits count, so 0x45 gives mask 0x05 and 0x40 gives mask
    // 0.
    if (m_iOption == 1) {
        if (m_StatusBuff.dwCartridgeMask == NO_WORD) return Finish(KTAG_OK);
        if (m_StatusBuff.dwCartridgeMask != 0) dwMask = m_StatusBuff.dwCartridgeMask & KTAG_ALL_CARTRIDGES;
    }
    m_dwMask = dwMask;
    // Hands the logo word, the mask and m_aiFlags to CheckLOGOflagErr; GetCartridgeMask then
    // reports the mask used.
    CheckLOGOflagErr(m_StatusBuff.dwLogoFlags, dwMask, m_aiFlags);
    Finish(KTAG_OK);
}

void KtagStatusCheck::StopChannel() {
    // Does nothing before CheckPrnStatus has built a channel.
    if (m_pStatChannel) m_pStatChannel->EndStatusThread(1);
}

// ---- KtagIIStatusCheck ----

KtagIIStatusCheck::KtagIIStatusCheck(Hwnd hOwner) : CKtagCheckBase(hOwner), m_StatusCheck(hOwner) {}

KtagIIStatusCheck::~KtagIIStatusCheck() { StopChannel(); }

// Runs the status check first with the same window setting; its failure code is returned
// unchanged, and no command channel is made. iMaskFromStatus also becomes that check's option, so
// option 1 limits the flag evaluation to the same cartridge word.
int KtagIIStatusCheck::CheckComInkStatus(const std::string& strPrinter, int iMaskFromStatus, int iTolerate) {
    TraceScope scope("KtagIIStatusCheck::CheckComInkStatus");
    m_strPrinter = strPrinter;
    m_iMaskFromStatus = iMaskFromStatus;
    m_iTolerate = iTolerate;
    m_dwMaskRequested = m_dwMaskToRead = NO_WORD;
    m_iState = 0;
    m_iSendCount = 0;
    m_iRetry = 0;
    for (int& iFlag : m_aiFlags) iFlag = 0;
    m_StatusCheck.SetShowWindow(GetShowWindow());
    const int iStatus = m_StatusCheck.CheckPrnStatus(strPrinter, iMaskFromStatus);
    if (iStatus != KTAG_OK) return m_iResult = iStatus;
    const std::u16string strName = platform::utf8_to_utf16(strPrinter);
    m_pCmdChannel = std::make_unique<CTwCmdChnl>(TW_NAME_PRINTER, strName.c_str(), 0);
    if (m_pCmdChannel->IsEnable() == 0) return m_iResult = KTAG_ERR_NO_LINK;
    if (!m_pCmdChannel->HasName()) return m_iResult = KTAG_ERR_CHANNEL_OBJECT;
    if (!SelectChipChannel(*m_pCmdChannel)) {
        TraceWrite(scope, "Channel select error\n");
        return m_iResult = KTAG_ERR_CHANNEL;
    }
    RunCheck();
    TraceWrite(scope, "Result = %d\n", m_iResult);
    return m_iResult;
}

void KtagIIStatusCheck::StartWork(Hwnd hWnd) {
    TraceScope scope("KtagIIStatusCheck::StartWork");
    // Opening happens on the work path, so a failure ends through Finish and, with a window,
    // closes the dialog.
    if (!OpenChipChannel(*m_pCmdChannel)) return Finish(KTAG_ERR_CHANNEL);
    // Records and read results are reset each run; slots outside the mask keep the defaults and 0.
    for (KTAGINFO& info : m_aKtagInfo) info = KTAGINFO{};
    for (int& iRead : m_aiReadResult) iRead = 0;
    if (m_pCmdChannel->StartBlockingThread(hWnd, KTAG_COMMAND_PERIOD, hWnd == 0 ? CommandCallback : nullptr, this) != 1)
        return Finish(KTAG_ERR_SEND);
    // The sleep runs on the thread that called StartWork: the dialog's thread during
    // WM_INITDIALOG, or the caller's thread while it holds m_csWork.
    std::this_thread::sleep_for(std::chrono::milliseconds(KTAG_START_PAUSE_MS));
    std::uint32_t dwMask = KTAG_ALL_CARTRIDGES;
    // Without option 1, all six cartridges are read. With it, an absent word fails unless
    // iTolerate is set, which reads all six; a zero word also reads all six; any other word is
    // used as it is, so 0x0A reads slot 1 and then slot 3.
    if (m_iMaskFromStatus == 1) {
        const std::uint32_t dwRC = m_StatusCheck.GetRCcode();
        if (dwRC == NO_WORD && m_iTolerate == 0) return Finish(KTAG_ERR_NO_CARTRIDGE);
        if (dwRC != NO_WORD && dwRC != 0) dwMask = dwRC;
    }
    m_dwMaskRequested = m_dwMaskToRead = dwMask;
    TraceWrite(scope, "Mask = %#x\n", dwMask);
    const KTAGCARTRIDGEROW* pRow = SelectNextCartridge(m_dwMaskToRead);
    // A word with none of the low six bits, such as 0x40, leaves no cartridge to read.
    if (pRow == nullptr) return Finish(KTAG_ERR_NO_CARTRIDGE);
    m_iSlot = pRow->iSlot;
    m_iState = 1;
    SendReadCommand();
}

void KtagIIStatusCheck::SendReadCommand() {
    // Counts every send, retries included.
    ++m_iSendCount;
    m_pCmdChannel->RequestInkInfo(KTAG_CARTRIDGES, g_KtagCartridgeTable[m_iSlot].iReadParam);
}

void KtagIIStatusCheck::OnChannelMessage(Uint uMsg, WParam wParam, LParam lParam) {
    TraceScope scope("KtagIIStatusCheck::OnChannelMessage");
    // Only command results from this checker's own channel count: wParam holds the channel handle,
    // and lParam holds the result passed to ReadChipReply.
    if (uMsg != WM_TWSENDREV || static_cast<int>(wParam) != m_pCmdChannel->GetHandle()) return;
    const int iParsed = ReadChipReply(scope, *m_pCmdChannel, static_cast<int>(lParam), m_aKtagInfo, m_iSlot);
    // A failed read or send ends the whole check; the records read so far are kept.
    if (iParsed == 0) return Finish(KTAG_ERR_SEND);
    m_aiReadResult[m_iSlot] = iParsed;
    const bool bD4 = m_pCmdChannel->GetSelectedChannel() == TW_CHANNEL_NETWORK &&
                     m_pCmdChannel->GetPrintServerType() == PRINT_SERVER_YES;
    // Only a network channel behind a print server retries an unparsed reply. The first and second
    // unparsed replies for a slot each pause and resend; the third ends with KTAG_ERR_PARSE.
    if (iParsed != 1 && bD4) {
        if (++m_iRetry >= KTAG_MAX_FAILED_REPLIES) return Finish(KTAG_ERR_PARSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(KTAG_RETRY_PAUSE_MS));
        SendReadCommand();
        return;
    }
    // On the other channels an unparsed reply stays as -1 in m_aiReadResult, and the walk moves
    // on.
    m_iRetry = 0;
    // Clearing the slot's bit makes SelectNextCartridge return the next higher slot: mask 0x0A
    // reads slot 1, then slot 3, then finishes.
    m_dwMaskToRead &= ~g_KtagCartridgeTable[m_iSlot].dwBit;
    ReadNextOrFinish();
}

void KtagIIStatusCheck::ReadNextOrFinish() {
    if (const KTAGCARTRIDGEROW* pRow = SelectNextCartridge(m_dwMaskToRead)) {
        m_iSlot = pRow->iSlot;
        SendReadCommand();
        return;
    }
    m_iState = 2;
    // The evaluation gets the mask as requested, not the emptied one, together with each slot's
    // read result.
    CheckLOGOstringErr(m_aKtagInfo, m_aiReadResult, m_dwMaskRequested, m_aiFlags);
    Finish(KTAG_OK);
}

void KtagIIStatusCheck::StopChannel() {
    if (m_pCmdChannel) m_pCmdChannel->EndBlockingThread(1);
}

}  // namespace vqr
