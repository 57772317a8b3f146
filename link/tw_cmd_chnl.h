#pragma once
// CTwCmdChnl: a command channel with its own worker thread. Owners queue commands; the worker
// opens the channel when needed, sends one queued command per pass (at most one per period, and
// sleeps while the queue is empty), queues the finished exchange as a reply record and then
// announces it with WM_TWSENDREV (or the callback), so a receiver finds the matching record at the
// head of the reply queue.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "link/tw_api_ex.h"
#include "link/worker_thread.h"
#include "platform/ui/types.h"

namespace vqr {

inline constexpr platform::ui::Uint WM_TWSENDREV = 1044;

// One queue entry: the command, and once exchanged its reply and result (the reply length, 0 no
// reply, or a negative link result).
struct CommandRecord {
    std::vector<std::uint8_t> m_vecCommand;
    int m_iCommandLength = 0;
    std::vector<std::uint8_t> m_vecReply;
    int m_iReplyLength = 0;
    int m_iResult = 0;
};

class CTwCmdChnl;
using TwCmdCallback = void (*)(CTwCmdChnl* pChannel, void* pUserData, platform::ui::Uint uMessage,
                               platform::ui::WParam wParam, platform::ui::LParam lParam);

class CTwCmdChnl : public CTwApiEx2 {
public:
    static constexpr int DEFAULT_PERIOD = 1000;

    CTwCmdChnl(int iNameKind, const char16_t* pszName, std::uint32_t dwChannel);
    CTwCmdChnl(CTwApiBase* pBase, int iNameKind, const char16_t* pszName, std::uint32_t dwChannel);
    // Ends the thread (queues emptied); the channel is closed by CTwApiEx.
    ~CTwCmdChnl() override;

    // 1 started, 0 while running or when the thread cannot be created. The channel must be
    // selected already; the thread opens it when needed.
    int StartBlockingThread(platform::ui::Hwnd hWnd, int iPeriod, TwCmdCallback pfnCallback, void* pUserData);
    // The same after appending `iListBytes / 4` identifiers (the last one 0) to the channel list,
    // which the thread walks when the channel is not open.
    int StartBlockingThread(platform::ui::Hwnd hWnd, const std::uint32_t* pChannelList, int iListBytes, int iPeriod,
                            TwCmdCallback pfnCallback, void* pUserData);
    // Stops the thread (joined when `iWait` is 1), then discards both queues.
    void EndBlockingThread(int iWait);

    void PostCommand(const std::uint8_t* pBytes, int iLength);
    // 1 with a copy of the head, 0 when the queue is empty.
    int PeekReply(CommandRecord& record);
    void PopReply();
    int PeekRequest(CommandRecord& record);
    void PopRequest();

    void RequestPE();
    void RequestPJ();
    void RequestRS();
    void RequestEX();
    // Kind 1 and 2 the two summary requests; kinds 4 to 9 (inks) with a slot index below the
    // kind ask for one cartridge; anything else queues an empty command.
    void RequestInkInfo(int iKind, int iSlot = 0);
    // Builds the "rj" job reset in the form the channel needs and queues it: the command length,
    // or TW_ERR_COMMAND_TOO_LONG (nothing queued) when the table does not fit that form.
    int ResetPrinterRJ(std::uint32_t dwFlags, std::uint8_t byJobNameType, const std::uint8_t* pTable,
                       int iTableLength);

    int GetPeriod() const { return m_iPeriod; }

private:
    void TwBlockingThreadMain();
    bool HasRequest();
    // Opens the channel from the channel list (or the channel already selected); false when the
    // pass has to end.
    bool EnsureChannelOpen();
    // Queues the command as it is, or wrapped when the channel is behind a print server.
    void PostMaybeWrapped(const std::uint8_t* pBytes, int iLength);
    void Deliver(platform::ui::WParam wParam, platform::ui::LParam lParam);

    std::mutex m_csSend;
    std::mutex m_csReply;
    std::deque<CommandRecord> m_SendQueue;
    std::deque<CommandRecord> m_ReplyQueue;
    std::vector<std::uint32_t> m_aChannelList;
    platform::ui::Hwnd m_hWnd = 0;
    int m_iPeriod = DEFAULT_PERIOD;
    TwCmdCallback m_pfnCallback = nullptr;
    void* m_pUserData = nullptr;
    // Last: joined first on destruction, while everything the worker uses still exists.
    CWorkerThread m_Thread;
};

}  // namespace vqr
