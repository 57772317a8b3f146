#pragma once
// The two dialog bases every dialog of the library derives from.
//
// CDialogBase runs its template as a modal dialog box and ends with EndDialog. CLoopDialogBase
// creates the template as a modeless dialog, disables the owner while it runs and pumps its own
// message loop: each message goes first to PreTranslateMessage, then to the dialog; EndDialog
// posts the end code as the quit message that ends the loop, whose code becomes the result.
// Both answer -1 when the template id is 0, no module is available, the module has no such
// template or the window cannot be made.
#include <optional>

#include "platform/resource/module.h"
#include "platform/ui/dialog.h"
#include "platform/ui/painter.h"
#include "platform/ui/types.h"

namespace vqr {

using platform::ui::Hwnd;
using platform::ui::LParam;
using platform::ui::LResult;
using platform::ui::Msg;
using platform::ui::Uint;
using platform::ui::WParam;

// The module dialogs load their templates and pictures from unless a dialog names its own (the
// resource module loaded by the export that opens the window). Null when none is loaded.
const platform::res::ResourceModule* GetResourceModule();
void SetResourceModule(const platform::res::ResourceModule* pModule);

// Makes a module the dialogs' resource module while it lives, and gives the previous one back.
class CResourceModuleScope {
public:
    explicit CResourceModuleScope(const platform::res::ResourceModule* pModule) : m_pPrevious(GetResourceModule()) {
        SetResourceModule(pModule);
    }
    ~CResourceModuleScope() { SetResourceModule(m_pPrevious); }
    CResourceModuleScope(const CResourceModuleScope&) = delete;
    CResourceModuleScope& operator=(const CResourceModuleScope&) = delete;

private:
    const platform::res::ResourceModule* m_pPrevious;
};

// The font that replaces a template's "MS Sans Serif" or "Helv" on a double-byte system: the
// default GUI font at the template's point size (its own size when the template says 8).
std::optional<platform::ui::Font> SubstituteDialogFont(const platform::res::DialogTemplate& tmpl,
                                                       bool bDoubleByteSystem);

class CDialogBase {
public:
    CDialogBase(int iTemplateId, Hwnd hOwner, const platform::res::ResourceModule* pModule = nullptr);
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // Destroys the window when it still exists.
    virtual void Destroy();
    // Runs the dialog; its end code, or -1 (see above).
    virtual LResult DoModal();
    // The dialog's message handling; nonzero when handled. The base handles nothing.
    virtual LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam);
    // Called at WM_INITDIALOG with the new window, before DialogProc sees it.
    virtual void GetControlHandles(Hwnd hWnd);
    // Ends the run with nResult.
    virtual bool EndDialog(LResult nResult);

    Hwnd GetSafeHwnd() const { return m_hWnd; }
    // The object attached to a dialog window made by these bases (its user data).
    static CDialogBase* FromHandle(Hwnd hWnd);

protected:
    // The template, or nullopt (with -1 as the caller's answer) when it cannot be had.
    std::optional<platform::res::DialogTemplate> LoadTemplate() const;
    platform::ui::DialogParams MakeParams();
    // The window went away (WM_DESTROY), by EndDialog's run or otherwise.
    virtual void OnWindowGone() {}

    int m_iTemplateId;
    const platform::res::ResourceModule* m_pModule;
    Hwnd m_hOwner;
    Hwnd m_hWnd = 0;
    std::optional<platform::ui::Font> m_substituteFont;
    std::optional<platform::res::DialogTemplate> m_template;  // of the current run

private:
    LResult Dispatch(Hwnd hWnd, Uint uMsg, WParam wParam, LParam lParam);
    void OnInitDialogBase(Hwnd hWnd);
};

class CLoopDialogBase : public CDialogBase {
public:
    using CDialogBase::CDialogBase;

    LResult DoModal() override;
    bool EndDialog(LResult nResult) override;
    // First look at every message of the loop; true when it was handled here.
    virtual bool PreTranslateMessage(Msg& msg);

protected:
    void OnWindowGone() override;

private:
    bool m_bRunning = false;
    bool m_bEnded = false;
};

}  // namespace vqr
