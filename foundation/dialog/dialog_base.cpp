/*
 * Implements the two dialog bases. Both load the template from the dialog's own module or else the
 * process-wide one, and both route every message through Dispatch. On WM_INITDIALOG, Dispatch
 * records the window, lets the subclass fetch its controls, attaches the object as user data,
 * applies a substitute font and centres the window, all before DialogProc runs. On WM_DESTROY it
 * detaches the object and calls OnWindowGone after DialogProc. CLoopDialogBase uses a modeless
 * window and its own loop, which ends on the quit message that EndDialog posts.
 */
#include "foundation/dialog/dialog_base.h"

#include <atomic>

#include "platform/core/sysinfo.h"
#include "platform/core/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/loop.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;
namespace res = platform::res;

namespace {

// Atomic so that exports on different threads can read and swap the pointer; the module is not
// owned here.
std::atomic<const res::ResourceModule*> g_pResourceModule{nullptr};

// Dialog fonts that have no double-byte glyphs.
constexpr const char* kSubstitutedFaces[] = {"MS Sans Serif", "Helv", nullptr};

}  // namespace

const res::ResourceModule* GetResourceModule() { return g_pResourceModule.load(); }
void SetResourceModule(const res::ResourceModule* pModule) { g_pResourceModule.store(pModule); }

std::optional<ui::Font> SubstituteDialogFont(const res::DialogTemplate& tmpl, bool bDoubleByteSystem) {
    if (!bDoubleByteSystem) return std::nullopt;
    for (const char* const* face = kSubstitutedFaces; *face != nullptr; ++face) {
        if (!platform::equals_nocase(tmpl.fontFace, *face)) continue;
        ui::Font font = ui::default_gui_font();
        // A template size of 8, 0 or less keeps the default font's own points; a size of 9 gives a
        // 9-point font.
        if (tmpl.fontPoints != 8 && tmpl.fontPoints > 0) font.points = tmpl.fontPoints;
        return font;
    }
    return std::nullopt;
}

CDialogBase::CDialogBase(int iTemplateId, Hwnd hOwner, const res::ResourceModule* pModule)
    : m_iTemplateId(iTemplateId), m_pModule(pModule), m_hOwner(hOwner) {}

CDialogBase::~CDialogBase() { Destroy(); }

void CDialogBase::Destroy() {
    if (m_hWnd != 0 && ui::is_window(m_hWnd)) ui::destroy_window(m_hWnd);
    m_hWnd = 0;
}

std::optional<res::DialogTemplate> CDialogBase::LoadTemplate() const {
    // The dialog's own module wins; the global one is read at each run, so a CResourceModuleScope
    // must be active when DoModal is called.
    const res::ResourceModule* pModule = m_pModule ? m_pModule : GetResourceModule();
    if (m_iTemplateId == 0 || pModule == nullptr) return std::nullopt;
    return pModule->dialog(m_iTemplateId);
}

ui::DialogParams CDialogBase::MakeParams() {
    ui::DialogParams params;
    params.owner = m_hOwner;
    // The lambda captures this, so the object must outlive its window.
    params.proc = [this](Hwnd h, Uint m, WParam w, LParam l) { return Dispatch(h, m, w, l); };
    const res::ResourceModule* pModule = m_pModule ? m_pModule : GetResourceModule();
    // The bitmap is tried first, then an icon with the same id. Each DoModal calls this only after
    // LoadTemplate has found a module.
    params.images = [pModule](int id) -> std::optional<std::string> {
        auto bytes = pModule->data(res::ResourceType::Bitmap, id);
        if (!bytes) bytes = pModule->data(res::ResourceType::Icon, id);
        return bytes ? std::optional<std::string>(std::string(*bytes)) : std::nullopt;
    };
    return params;
}

LResult CDialogBase::DoModal() {
    // Kept in the member because OnInitDialogBase reads it to choose the font.
    m_template = LoadTemplate();
    if (!m_template) return -1;
    const LResult result = ui::dialog_box(*m_template, MakeParams());
    m_hWnd = 0;
    return result;
}

LResult CDialogBase::DialogProc(Uint, WParam, LParam) { return 0; }

void CDialogBase::GetControlHandles(Hwnd) {}

bool CDialogBase::EndDialog(LResult nResult) { return ui::end_dialog(m_hWnd, nResult); }

CDialogBase* CDialogBase::FromHandle(Hwnd hWnd) { return reinterpret_cast<CDialogBase*>(ui::user_data(hWnd)); }

void CDialogBase::OnInitDialogBase(Hwnd hWnd) {
    // The handle is set before GetControlHandles so overrides can use it; the user data follows,
    // which makes FromHandle work from then on.
    m_hWnd = hWnd;
    GetControlHandles(hWnd);
    ui::set_user_data(hWnd, reinterpret_cast<std::uintptr_t>(this));
    m_substituteFont = SubstituteDialogFont(*m_template, platform::is_dbcs_system());
    // Child windows take the dialog's font unless given their own, so setting it once reaches all.
    if (m_substituteFont) ui::set_control_font(hWnd, *m_substituteFont);
    ui::center_window(hWnd);
}

LResult CDialogBase::Dispatch(Hwnd hWnd, Uint uMsg, WParam wParam, LParam lParam) {
    // Setup runs before DialogProc so the subclass sees a ready window at WM_INITDIALOG; cleanup
    // runs after it, so DialogProc still reaches the object at WM_DESTROY.
    if (uMsg == ui::WM_INITDIALOG) OnInitDialogBase(hWnd);
    const LResult result = DialogProc(uMsg, wParam, lParam);
    if (uMsg == ui::WM_DESTROY) {
        ui::set_user_data(hWnd, 0);
        m_substituteFont.reset();
        OnWindowGone();
    }
    return result;
}

LResult CLoopDialogBase::DoModal() {
    m_template = LoadTemplate();
    if (!m_template) return -1;
    // Reset so that the same object can run again after an earlier run ended.
    m_bEnded = false;
    const Hwnd hWnd = ui::create_dialog(*m_template, MakeParams());
    if (hWnd == 0) return -1;
    // The owner is disabled for the length of the loop and enabled again after it, giving the
    // modeless window modal behaviour.
    if (m_hOwner != 0) ui::enable_window(m_hOwner, false);
    m_bRunning = true;
    const int iResult = ui::run_message_loop([this](Msg& msg) { return PreTranslateMessage(msg); });
    m_bRunning = false;
    // Removes the window if it still exists once the loop has returned.
    Destroy();
    if (m_hOwner != 0) ui::enable_window(m_hOwner, true);
    return iResult;
}

bool CLoopDialogBase::EndDialog(LResult nResult) {
    // The flag keeps a second EndDialog, or a later OnWindowGone, from posting another quit
    // message.
    if (m_bEnded || !ui::end_dialog(m_hWnd, nResult)) return false;
    m_bEnded = true;
    ui::post_quit_message(static_cast<int>(nResult));
    return true;
}

bool CLoopDialogBase::PreTranslateMessage(Msg&) { return false; }

// A window destroyed before EndDialog would leave the loop waiting for ever.
void CLoopDialogBase::OnWindowGone() {
    // m_bRunning is false outside the loop, so the Destroy that follows the loop posts nothing.
    if (m_bRunning && !m_bEnded) {
        m_bEnded = true;
        ui::post_quit_message(-1);
    }
}

}  // namespace vqr
