#pragma once
// CTwStatChannel: a status channel with a worker thread that reads one status reply and reports
// the outcome to a window (posted message) or a callback. Windows never block on the link.
#include <cstdint>
#include <limits>
#include <vector>

#include "link/tw_api_channel.h"
#include "link/worker_thread.h"
#include "platform/ui/types.h"

namespace vqr {

inline constexpr platform::ui::Uint WM_RESULT_TWDEVICEID = 1064;
inline constexpr platform::ui::Uint WM_RESULT_TWSTCHANNEL = 1065;
inline constexpr platform::ui::Uint WM_RESULT_TWSTATUS = 1066;

using TwStatCallback = void (*)(void* pUserData, platform::ui::Uint uMessage, platform::ui::WParam wParam,
                                platform::ui::LParam lParam);

// ReadStatus found no buffer for the announced size; no link result has this value.
inline constexpr int READSTATUS_NO_BUFFER = std::numeric_limits<int>::min();

class CTwStatChannel : public CTwApiChannel {
public:
    CTwStatChannel(int iNameKind, const char16_t* pszName);
    CTwStatChannel(CTwApiBase* pBase, int iNameKind, const char16_t* pszName);
    // Ends and joins the thread; the channel stays as the owner left it.
    ~CTwStatChannel() override;

    // 1 started; 0 while a run is still going or when the thread cannot be created.
    virtual int StartStatusThread(platform::ui::Hwnd hWnd, TwStatCallback pfnCallback, void* pUserData);
    // Clears running; with `iWait` 1 joins the thread.
    virtual void EndStatusThread(int iWait);
    // 1 a reply was read (kept as the last reply), 0 no status, -1 channel not open, -2 no
    // memory, or a negative link result.
    virtual int GetPrinterStatus();
    // The status channels tried by OpenStatusChannel: 0x00000004, 0x10000005, 0x10010003, then 0.
    virtual std::uint32_t EnumChannel(int iIndex);

    // 1 opened, 0 selected but not opened, -1 no channel selected.
    int OpenStatusChannel();
    // The last reply's size; `pReply` points at it (owned by this object).
    int GetStatusReply(const std::uint8_t*& pReply) const;

protected:
    // One read: open the channel when needed, read, deliver.
    virtual void TwStatusThreadMain();
    // To the window when set, else to the callback.
    void Deliver(platform::ui::Uint uMessage, platform::ui::WParam wParam);
    // The two-call status read; the reply in `vecReply`, result as the link gave it (>0 read), or
    // READSTATUS_NO_BUFFER when no buffer can be had for the size the library announced.
    int ReadStatus(std::vector<std::uint8_t>& vecReply, int& iFirstResult);

    bool IsRunning() const { return m_Thread.IsRunning(); }
    bool Pause(std::uint32_t dwMilliseconds) { return m_Thread.Sleep(dwMilliseconds); }
    platform::ui::Hwnd GetWindow() const { return m_hWnd; }

    std::vector<std::uint8_t> m_vecLastReply;
    TwStatCallback m_pfnCallback = nullptr;
    void* m_pUserData = nullptr;
    platform::ui::Hwnd m_hWnd = 0;

private:
    CWorkerThread m_Thread;
};

}  // namespace vqr
