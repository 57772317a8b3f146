/*
 * Runs a queue of printer commands through one worker thread. Owners append records with
 * PostCommand or the Request helpers, which wrap a command in an SNMP packet when the channel sits
 * behind a print server. The worker opens the channel, copies the head request and exchanges it
 * with CommonTWSend. It then appends the finished record to the reply queue, announces it and only
 * then removes the request. Each queue has its own mutex, receivers pair PeekReply with PopReply,
 * and the worker rests a period between passes and waits for a wake-up while nothing is queued.
 */
#include "link/tw_cmd_chnl.h"

#include <array>

#include "foundation/trace/trace_log.h"
#include "platform/ui/messages.h"

namespace vqr {

namespace {

// Pause before the worker's first pass, in milliseconds.
constexpr std::uint32_t kThreadStartPause = 500;

constexpr std::uint8_t kCommandPE[5] = {'p', 'e', 0x01, 0x00, 0x01};
constexpr std::uint8_t kCommandPJ[5] = {'p', 'j', 0x01, 0x00, 0x01};
constexpr std::uint8_t kCommandRS[5] = {'r', 's', 0x01, 0x00, 0x01};
constexpr std::uint8_t kInkInfoKind1[6] = {'i', 'i', 0x02, 0x00, 0x01, 0x00};
constexpr std::uint8_t kInkInfoKind2[5] = {'i', 'i', 0x01, 0x00, 0x01};
constexpr int kMinInks = 4;
constexpr int kMaxInks = 9;

}  // namespace

CTwCmdChnl::CTwCmdChnl(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel)
    : CTwApiEx2(iNameKind, pszName, dwChannel) {}

CTwCmdChnl::CTwCmdChnl(CTwApiBase* pBase, int iNameKind, const char16_t* pszName, std::uint32_t dwChannel)
    : CTwApiEx2(pBase, iNameKind, pszName, dwChannel) {}

// Joining the worker first means it no longer touches the queues or the channel list when they are
// cleared.
CTwCmdChnl::~CTwCmdChnl() {
    EndBlockingThread(1);
    m_aChannelList.clear();
}

int CTwCmdChnl::StartBlockingThread(platform::ui::Hwnd hWnd, int iPeriod, TwCmdCallback pfnCallback,
                                    void* pUserData) {
    // An earlier run that ended on its own is joined by Start; commands queued before this
    // start are kept for the new run.
    if (m_Thread.IsActive()) return 0;
    m_hWnd = hWnd;
    m_iPeriod = iPeriod;
    m_pfnCallback = pfnCallback;
    m_pUserData = pUserData;
    return m_Thread.Start([this] { TwBlockingThreadMain(); }) ? 1 : 0;
}

// Nothing is added while a run is active, and new entries follow whatever earlier calls left;
// integer division drops a partial entry, so 10 bytes add 2 identifiers, and the walk in
// EnsureChannelOpen stops at the first 0.
int CTwCmdChnl::StartBlockingThread(platform::ui::Hwnd hWnd, const std::uint32_t* pChannelList, int iListBytes,
                                    int iPeriod, TwCmdCallback pfnCallback, void* pUserData) {
    if (m_Thread.IsActive()) return 0;
    if (pChannelList != nullptr && iListBytes > 0) {
        m_aChannelList.insert(m_aChannelList.end(), pChannelList,
                              pChannelList + static_cast<std::size_t>(iListBytes) / sizeof(std::uint32_t));
    }
    return StartBlockingThread(hWnd, iPeriod, pfnCallback, pUserData);
}

void CTwCmdChnl::EndBlockingThread(int iWait) {
    // With any iWait other than 1 both queues survive, including a request the worker had not yet
    // popped.
    m_Thread.Stop(iWait == 1);
    // Discarding the queues is safe only once the worker is gone.
    if (iWait != 1) return;
    {
        std::lock_guard lock(m_csSend);
        m_SendQueue.clear();
    }
    std::lock_guard lock(m_csReply);
    m_ReplyQueue.clear();
}

void CTwCmdChnl::PostCommand(const std::uint8_t* pBytes, int iLength) {
    CommandRecord record;
    // A null pointer or a length of 0 or less still queues a record, with an empty command and
    // length 0.
    if (pBytes != nullptr && iLength > 0) record.m_vecCommand.assign(pBytes, pBytes + iLength);
    record.m_iCommandLength = static_cast<int>(record.m_vecCommand.size());
    {
        std::lock_guard lock(m_csSend);
        m_SendQueue.push_back(std::move(record));
    }
    // Wakes a worker that is waiting because the send queue was empty.
    m_Thread.Wake();
}

int CTwCmdChnl::PeekReply(CommandRecord& record) {
    std::lock_guard lock(m_csReply);
    if (m_ReplyQueue.empty()) return 0;
    // A copy: the record stays at the head until PopReply, so a receiver reads it first and pops
    // it afterwards.
    record = m_ReplyQueue.front();
    return 1;
}

void CTwCmdChnl::PopReply() {
    std::lock_guard lock(m_csReply);
    if (!m_ReplyQueue.empty()) m_ReplyQueue.pop_front();
}

int CTwCmdChnl::PeekRequest(CommandRecord& record) {
    std::lock_guard lock(m_csSend);
    if (m_SendQueue.empty()) return 0;
    // The worker sends from this copy without holding m_csSend; PopRequest removes the head only
    // after the reply is queued and announced.
    record = m_SendQueue.front();
    return 1;
}

bool CTwCmdChnl::HasRequest() {
    std::lock_guard lock(m_csSend);
    return !m_SendQueue.empty();
}

void CTwCmdChnl::PopRequest() {
    std::lock_guard lock(m_csSend);
    if (!m_SendQueue.empty()) m_SendQueue.pop_front();
}

void CTwCmdChnl::RequestPE() { PostCommand(kCommandPE, sizeof kCommandPE); }
void CTwCmdChnl::RequestPJ() { PostCommand(kCommandPJ, sizeof kCommandPJ); }
void CTwCmdChnl::RequestRS() { PostCommand(kCommandRS, sizeof kCommandRS); }
void CTwCmdChnl::RequestEX() { PostMaybeWrapped(kCommandEX, sizeof kCommandEX); }

void CTwCmdChnl::RequestInkInfo(int iKind, int iSlot) {
    if (iKind == 1) return PostMaybeWrapped(kInkInfoKind1, sizeof kInkInfoKind1);
    if (iKind == 2) return PostMaybeWrapped(kInkInfoKind2, sizeof kInkInfoKind2);
    // Example: kind 6 with slot 2 asks with last byte 3; slot 6, or kind 3, falls through to the
    // empty command.
    if (iKind >= kMinInks && iKind <= kMaxInks && iSlot >= 0 && iSlot < iKind) {
        const std::uint8_t aSlot[6] = {'i', 'i', 0x02, 0x00, 0x01, static_cast<std::uint8_t>(iSlot + 1)};
        return PostMaybeWrapped(aSlot, sizeof aSlot);
    }
    PostCommand(nullptr, 0);
}

int CTwCmdChnl::ResetPrinterRJ(std::uint32_t dwFlags, std::uint8_t byJobNameType, const std::uint8_t* pTable,
                               int iTableLength) {
    TraceScope scope("CTwCmdChnl::ResetPrinterRJ");
    TraceWrite(scope, "JobName table size = %d\n", iTableLength);
    TraceWrite(scope, "JobNameType = %d\n", byJobNameType);
    std::array<std::uint8_t, RJ_COMMAND_BUFFER> aCommand{};
    const int iBuffer = static_cast<int>(aCommand.size());
    int iLength = 0;
    // The form follows the print-server type found when the channel was opened; an unknown type
    // (-1) or any channel but 0x00000004 gets the local form.
    if (GetSelectedChannel() == TW_CHANNEL_NETWORK && GetPrintServerType() == PRINT_SERVER_YES) {
        iLength = BuildNetWkRJcommandMibD4(GetCommunity(), dwFlags, byJobNameType, pTable, iTableLength,
                                           aCommand.data(), iBuffer);
    } else if (GetSelectedChannel() == TW_CHANNEL_NETWORK && GetPrintServerType() == PRINT_SERVER_NO) {
        iLength = BuildNetWkRJcommand(GetCommunity(), dwFlags, byJobNameType, pTable, iTableLength, aCommand.data(),
                                      iBuffer);
    } else {
        iLength = BuildLocalRJcommand(dwFlags, byJobNameType, pTable, iTableLength, aCommand.data(), iBuffer);
    }
    TraceWrite(scope, "rj command length = %d\n", iLength);
    if (iLength <= 0) {
        TraceWrite(scope, "rj command does not fit\n");
        return TW_ERR_COMMAND_TOO_LONG;
    }
    TraceDump(scope, aCommand.data(), static_cast<std::uint32_t>(iLength), "Binary_Data:");
    PostCommand(aCommand.data(), iLength);
    return iLength;
}

void CTwCmdChnl::PostMaybeWrapped(const std::uint8_t* pBytes, int iLength) {
    if (!IsWrappedChannel()) return PostCommand(pBytes, iLength);
    std::array<std::uint8_t, RJ_COMMAND_BUFFER> aPacket{};
    // MakeSnmpPacket gives 0 when the command does not fit, and PostCommand then queues an empty
    // record.
    const int iPacket = MakeSnmpPacket(pBytes, iLength, aPacket.data(), static_cast<int>(aPacket.size()));
    PostCommand(aPacket.data(), iPacket);
}

bool CTwCmdChnl::EnsureChannelOpen() {
    TraceScope scope("CTwCmdChnl::EnsureChannelOpen");
    // An open channel returns here, so the print-server check below runs only on a fresh open and
    // the type stays as found until then.
    if (IsOpen()) return true;
    bool bOpened = false;
    if (m_aChannelList.empty()) {
        // Without a list the channel selected at construction is the one to open.
        if (GetSelectedChannel() == 0) {
            TraceWrite(scope, "Channel selected table NULL\n");
            return false;
        }
        bOpened = OpenChannel() > 0;
    } else {
        for (std::uint32_t dwChannel : m_aChannelList) {
            if (dwChannel == 0) break;
            // Entries are tried in order; the first that selects in command mode and opens is
            // kept.
            if (SelectChannel(dwChannel, TW_MODE_COMMAND) == 1 && OpenChannel() > 0) {
                bOpened = true;
                break;
            }
        }
    }
    if (!bOpened) {
        TraceWrite(scope, "Channel select error\n");
        return false;
    }
    // Calls of ResetPrinterRJ made before the first open saw the unknown type and built the local
    // form.
    if (GetSelectedChannel() == TW_CHANNEL_NETWORK) CheckPrintServer();
    return true;
}

void CTwCmdChnl::Deliver(platform::ui::WParam wParam, platform::ui::LParam lParam) {
    // A window takes precedence over the callback; with neither, the record is still queued but
    // not announced.
    if (m_hWnd != 0) {
        platform::ui::post_message(m_hWnd, WM_TWSENDREV, wParam, lParam);
    } else if (m_pfnCallback != nullptr) {
        m_pfnCallback(this, m_pUserData, WM_TWSENDREV, wParam, lParam);
    }
}

void CTwCmdChnl::TwBlockingThreadMain() {
    TraceScope scope("CTwCmdChnl::TwBlockingThreadMain");
    // With the queue empty the worker sleeps until PostCommand wakes it; false once stopped.
    const auto waitForCommand = [&] {
        if (HasRequest()) return true;
        TraceWrite(scope, "No command queued, waiting\n");
        return m_Thread.WaitForWork();
    };
    // A stop during the start pause ends the thread before the channel is opened.
    if (!m_Thread.Sleep(kThreadStartPause)) return;
    do {
        CommandRecord request;
        // continue jumps to the loop test, so a channel that will not open is tried again after
        // the next period while a request waits, and an empty queue makes the worker wait for a
        // wake-up.
        if (!EnsureChannelOpen() || !PeekRequest(request)) continue;
        TraceWrite(scope, "send request is found !!\n");
        if (!m_Thread.IsRunning()) break;
        TraceDump(scope, request.m_vecCommand.data(), static_cast<std::uint32_t>(request.m_iCommandLength),
                  "send command data:");
        CommandRecord done;
        done.m_iResult = CommonTWSend(request.m_vecCommand.data(), request.m_iCommandLength, done.m_vecReply);
        const int iResult = done.m_iResult;
        // A reply is kept only with a positive result, so m_iReplyLength is 0 after 0 or a
        // negative link result.
        if (iResult <= 0) done.m_vecReply.clear();
        done.m_iReplyLength = static_cast<int>(done.m_vecReply.size());
        done.m_vecCommand = std::move(request.m_vecCommand);
        done.m_iCommandLength = request.m_iCommandLength;
        {
            std::lock_guard lock(m_csReply);
            // Queued before the announcement so the receiver finds this record at the head of the
            // reply queue when the message arrives.
            m_ReplyQueue.push_back(std::move(done));
        }
        // Stopped here, the record is queued but neither announced nor popped from the send queue,
        // so the request stays unless EndBlockingThread(1) discards the queues.
        if (!m_Thread.IsRunning()) break;
        // wParam carries the channel handle and lParam the exchange result.
        Deliver(static_cast<platform::ui::WParam>(GetHandle()), static_cast<platform::ui::LParam>(iResult));
        // Owners only append, so the head is still the request just sent.
        PopRequest();
        // At most one command per period.
    } while (m_Thread.Sleep(static_cast<std::uint32_t>(m_iPeriod)) && waitForCommand());
    TraceWrite(scope, "Exit CTwCmdChnl::TwBlockingThreadMain\n");
}

}  // namespace vqr
