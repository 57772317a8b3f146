#pragma once
// CMainFrame: the tray program's hidden main window. It owns the notification-area icon and its
// menu, makes sure one tray program serves a printer, watches whether the printer still exists
// and is still monitored, and starts the runner program for the status window and preferences.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/guards/map_file.h"
#include "platform/kernel/named_mutex.h"
#include "platform/resource/module.h"
#include "platform/ui/menu.h"
#include "platform/ui/painter.h"
#include "platform/ui/types.h"
#include "resources/include/tray_ids.h"
#include "tray/addin_registry.h"
#include "tray/uty_call.h"

namespace vqr {

// Window class and title of the tray program's main window.
inline constexpr const char* TRAY_WINDOW_CLASS = "TrayIconWClass";
inline constexpr const char* TRAY_WINDOW_TITLE = "VQR3 TrayIcon";

// The extra items' commands (menu, fixed commands and icons: resources/include/tray_ids.h).
enum : int {
    IDM_TRAY_EXTRA_FIRST = 920,
    IDM_TRAY_EXTRA_LAST = 998,
    IDM_TRAY_COMMAND_LAST = 999,
    IDM_TRAY_SHELL_FIRST = 950,
};

// Messages of the main window.
enum : platform::ui::Uint {
    WM_TRAY_NOTIFY = platform::ui::WM_USER + 100,
    WM_TRAY_SHOWICON = platform::ui::WM_USER + 200,
};

// Timers.
enum : platform::ui::Uint {
    TIMER_PRINTER_CHECK = 2,
    TIMER_MASK_CHECK = 4,
};
inline constexpr platform::ui::Uint MASK_CHECK_PERIOD_MS = 3000;

// Results of StartUp.
enum : int {
    STARTUP_END_REMOVE = -1,
    STARTUP_END = 0,
    STARTUP_RUN = 1,
};

class CMainFrame {
public:
    CMainFrame();
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The hidden window (class TRAY_WINDOW_CLASS, title TRAY_WINDOW_TITLE); false when it cannot be made.
    bool Create();
    // True while a tray program's main window exists in any process of the user.
    static bool AnyTrayWindow();
    platform::ui::Hwnd GetSafeHwnd() const { return m_hWnd; }
    // Fills the names; false when one does not fit 259 characters.
    bool SetNames(std::string_view strModelId, std::string_view strPrinter, std::string_view strPort,
                  std::string_view strDriver);
    void SetFlags(bool bRemove, bool bIconInstall);
    // The driver add-in module's registry, bound by the application for the program's life.
    void SetAddinRegistry(const CAddinRegistry* pRegistry) { m_pAddinRegistry = pRegistry; }

    int StartUp();
    bool DuplicationChk();
    bool LoadRegSet();
    bool LoadResDll(const std::string& strPath);
    bool IsRtlOS(platform::ui::Hmenu hMenu);
    void OnTimer(platform::ui::Uint nId);
    bool ChkDelPrn();
    bool StartVQRExe(const std::string& strProgram, bool bPreferences);
    static bool StartExe(const std::string& strCommandLine);
    void DisableIconReg();
    void DestroyWindow();

    // The menu (tray_menu.cpp).
    bool AddExMenu(platform::ui::Hmenu hMenu);
    bool IsInkOrderMenu(int nId, const std::string& strFileName) const;
    bool IsEnableInkOrder() const;
    bool GetDepExeName(std::string& strName) const;
    bool GetDriverUpdateExeName(std::string& strName, std::string* pstrDirectory) const;
    bool IsDriverUpdateMenu(int nId, const std::string& strFileName) const;
    void OnUniAux(int nId);
    void OnMeasureItem(platform::ui::MeasureItem& item) const;
    void OnDrawItem(const platform::ui::DrawItem& item) const;
    void OnNotifyIcon(platform::ui::LParam lMouseMessage);

    platform::ui::LResult WindowProc(platform::ui::Uint uMsg, platform::ui::WParam wParam, platform::ui::LParam lParam);

private:
    struct ExMenuItem {
        int nId = 0;
        std::optional<platform::ui::Image> cBitmap;
        std::string strText;
        bool bDriverUpdate = false;  // drawn with the shield
    };

    void OnStatusOrPreferences(bool bPreferences);
    int ShowMessage(const std::string& strText) const;
    bool ShowIcon(bool bAdd);
    std::string IconOwnerName() const;
    std::string CommandText(int nId) const;
    const ExMenuItem* FindExItem(int nId) const;
    bool RefreshPortName();
    void RunUtility(const std::string& strCommand);
    void RunDriverUpdate(const std::string& strCommand, const std::string& strDirectory) const;
    void RunProgram(const std::string& strCommand);
    void OpenShellItem(const std::string& strCommand) const;

    platform::ui::Hwnd m_hWnd = 0;
    // Held while the window exists: what a search for the window's class and title finds.
    std::optional<platform::NamedMutex> m_cWindowMark;
    std::string m_strModelId, m_strPortName, m_strPrinterName, m_strDriverName;
    bool m_bRemove = false;
    bool m_bIconInstall = false;
    MapHandle m_hMapFile;
    std::string m_strMsgTitle, m_strNoStatusWindow, m_strNoPreferences, m_strNoMemory, m_strNoResource;
    std::vector<platform::ui::Image> m_aIcons;
    std::uint32_t m_dwIconSelected = 0;
    std::uint32_t m_dwIconEnable = 0;
    bool m_bIconShown = false;
    std::string m_strTargetKey, m_strDatPath, m_strResPath;
    CUtyCall m_cUtyCall;
    std::optional<platform::res::ResourceModule> m_cResModule, m_cBmpModule;
    platform::ui::Hmenu m_hMenu = 0;
    bool m_bRtl = false;
    std::vector<ExMenuItem> m_aExMenu;
    platform::ui::Uint m_nPrinterCheckMs = 0;
    const CAddinRegistry* m_pAddinRegistry = nullptr;
};

}  // namespace vqr
