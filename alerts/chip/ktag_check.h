#pragma once
// The two chip checkers. KtagStatusCheck reads one status reply and evaluates its logo flag word;
// KtagIIStatusCheck reads each cartridge's chip over a command channel and evaluates the logo
// texts. Both do their work inside the wait window (dialog 107), whose messages carry the
// channels' results, or, without a window, on the channel's thread while the caller waits.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "alerts/chip/ktag_data.h"
#include "foundation/dialog/dialog_base.h"
#include "status/status_buff.h"

namespace vqr {

class CTwStatChannel;
class CTwCmdChnl;

inline constexpr int IDD_KTAG_WAIT = 107;

class TraceScope;

// The channel chip reads go over: the command channel, else the network channel, in up to three
// rounds; true when one is selected.
bool SelectChipChannel(CTwCmdChnl& cChannel);
// Opens the selected channel; a network channel must lead to a print server that passes the
// check. False (traced) otherwise.
bool OpenChipChannel(CTwCmdChnl& cChannel);
// Takes the reply of a command result (`iResult`, the message's length) off the channel and parses
// it into aRecords[iSlot]: 1 parsed, -1 not, 0 when the read itself failed.
int ReadChipReply(const TraceScope& scope, CTwCmdChnl& cChannel, int iResult, KTAGINFO* aRecords, int iSlot);

// Result codes of both checkers.
enum : int {
    KTAG_OK = 0,
    KTAG_ERR_NO_PRINTER = -51,
    KTAG_ERR_CHANNEL_OBJECT = -59,
    KTAG_ERR_CHANNEL = -61,
    KTAG_ERR_NO_LINK = -62,
    KTAG_ERR_STATUS = -63,
    KTAG_ERR_NO_CARTRIDGE = -64,
    KTAG_ERR_SEND = -65,
    KTAG_ERR_PARSE = -66,
    KTAG_ERR_WINDOW = -99,
};

// Runs a check in the wait window or without one; the derived checker starts its channel and
// answers the channel's messages until it calls Finish.
class CKtagCheckBase : public CLoopDialogBase {
public:
    explicit CKtagCheckBase(Hwnd hOwner);
    ~CKtagCheckBase() override;

    void SetShowWindow(bool bShow) { m_bShowWindow = bShow; }
    bool GetShowWindow() const { return m_bShowWindow; }
    int GetResult() const { return m_iResult; }
    const int (&GetFlags() const)[KTAG_CARTRIDGES] { return m_aiFlags; }
    // Copies the six flags (24 bytes).
    void GetCheckFlags(int (&aiFlags)[KTAG_CARTRIDGES]) const;

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

protected:
    // Runs the work to its end; the result code is then in m_iResult.
    void RunCheck();
    // Starts the work with the window that receives the channel's messages (0: the callback); may
    // Finish at once.
    virtual void StartWork(Hwnd hWnd) = 0;
    // A channel message: WM_RESULT_TWSTCHANNEL, WM_RESULT_TWSTATUS or WM_TWSENDREV.
    virtual void OnChannelMessage(Uint uMsg, WParam wParam, LParam lParam) = 0;
    // Stops (and joins) the channel's thread.
    virtual void StopChannel() = 0;
    // Ends the work with the result code.
    void Finish(int iResult);
    bool IsEnded() const { return m_bEnded; }

    // Channel callbacks without a window: the same messages, on the channel's thread.
    static void StatusCallback(void* pUserData, Uint uMsg, WParam wParam, LParam lParam);
    static void CommandCallback(CTwCmdChnl* pChannel, void* pUserData, Uint uMsg, WParam wParam, LParam lParam);

    int m_iResult = KTAG_OK;
    int m_aiFlags[KTAG_CARTRIDGES] = {};

private:
    void Deliver(Uint uMsg, WParam wParam, LParam lParam);

    bool m_bShowWindow = true;
    bool m_bStarted = false;  // the window reached its initialisation
    bool m_bEnded = false;
    bool m_bWindowless = false;
    std::mutex m_csWork;  // without a window: the work runs on the caller's and the channel's threads
    std::condition_variable m_cvEnded;
};

class KtagStatusCheck : public CKtagCheckBase {
public:
    explicit KtagStatusCheck(Hwnd hOwner = 0);
    ~KtagStatusCheck() override;

    // Reads one status reply and, when it carries a logo flag word, evaluates it: the result code.
    // iOption 1 limits the evaluation to the reply's cartridge word.
    int CheckPrnStatus(const std::string& strPrinter, int iOption);

    bool HasLogoFlags() const { return m_bLogoFlags; }
    std::uint32_t GetCartridgeMask() const { return m_dwMask; }
    // The stored reply's words, -1 when there is no reply.
    std::uint32_t GetRCcode() const;
    std::uint32_t GetLogoResult() const;
    // The decoded reply; false when there is none.
    bool GetStatusBuff(StatusBuff& buff) const;

protected:
    void StartWork(Hwnd hWnd) override;
    void OnChannelMessage(Uint uMsg, WParam wParam, LParam lParam) override;
    void StopChannel() override;

private:
    void OnStatus(WParam wParam);

    std::string m_strPrinter;
    int m_iOption = 0;
    bool m_bLogoFlags = false;
    std::uint32_t m_dwMask = 0;
    bool m_bHasStatus = false;
    StatusBuff m_StatusBuff{};
    std::unique_ptr<CTwStatChannel> m_pStatChannel;
};

class KtagIIStatusCheck : public CKtagCheckBase {
public:
    explicit KtagIIStatusCheck(Hwnd hOwner = 0);
    ~KtagIIStatusCheck() override;

    // Reads the chips of the selected cartridges and evaluates their logos: the result code.
    // iMaskFromStatus 1 takes the cartridges from the status reply's cartridge word; iTolerate 1
    // checks all six when that word is absent.
    int CheckComInkStatus(const std::string& strPrinter, int iMaskFromStatus, int iTolerate);

    // 0 idle, 1 reading, 2 done.
    int GetState() const { return m_iState; }
    int GetSendCount() const { return m_iSendCount; }
    const KTAGINFO& GetKtagInfo(int iSlot) const { return m_aKtagInfo[iSlot]; }
    int GetReadResult(int iSlot) const { return m_aiReadResult[iSlot]; }

protected:
    void StartWork(Hwnd hWnd) override;
    void OnChannelMessage(Uint uMsg, WParam wParam, LParam lParam) override;
    void StopChannel() override;

private:
    // Queues the chip read for m_iSlot; a send that fails comes back as a failed reply.
    void SendReadCommand();
    // Reads the next cartridge of the mask, or evaluates and finishes when none is left.
    void ReadNextOrFinish();

    std::string m_strPrinter;
    int m_iMaskFromStatus = 0;
    int m_iTolerate = 0;
    KtagStatusCheck m_StatusCheck;
    std::unique_ptr<CTwCmdChnl> m_pCmdChannel;
    std::uint32_t m_dwMaskRequested = 0xFFFFFFFF;
    std::uint32_t m_dwMaskToRead = 0xFFFFFFFF;
    int m_iSlot = 0;
    KTAGINFO m_aKtagInfo[KTAG_CARTRIDGES];
    int m_aiReadResult[KTAG_CARTRIDGES] = {};
    int m_iRetry = 0;
    int m_iSendCount = 0;
    int m_iState = 0;
};

}  // namespace vqr
