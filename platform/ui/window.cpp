/*
 * Joins window handles to Qt widgets: a case-folded table of window classes, lookups of records in
 * Core, and create_window and destroy_window, which pair a WindowRecord with a ProcWidget.
 * create_window resolves the procedure, checks the parent, registers the record to get a handle,
 * then sends WM_CREATE and shows the window. destroy_window sends WM_DESTROY, recurses into
 * windows whose parent it is, drops system menu and tray state and frees the handle. Queries such
 * as get_parent use local_record from any thread, ui_record answers only on the UI thread, and
 * window_process_id also looks into other processes through the slot state.
 */
#include "platform/ui/window.h"

#include <QString>
#include <QVariant>
#include <QWindow>

#include <map>
#include <mutex>

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "platform/ui/backend/menus.h"
#include "platform/ui/backend/proc_widget.h"
#include "platform/ui/backend/qt_painter.h"
#include "platform/ui/backend/slot_files.h"
#include "platform/ui/backend/tray.h"
#include "platform/ui/backend/windows.h"
#include "platform/ui/window_ops.h"

namespace vqr::platform::ui {
namespace backend {
namespace {

// Guards classes(). find_window_class hands out a copy of the procedure, so unregistering a class
// later leaves windows made from it running.
std::mutex g_classes_mu;
std::map<std::string, WindowProc>& classes() {
    static std::map<std::string, WindowProc> map;
    return map;
}

}  // namespace

// Answers from any thread; null before the Core exists.
RecordPtr local_record(Hwnd hwnd) {
    const Core* core = Core::get();
    return core ? core->find(hwnd) : nullptr;
}

// Null off the UI thread, so every function built on it fails there instead of touching widgets
// from another thread.
RecordPtr ui_record(Hwnd hwnd) {
    Core* core = Core::get();
    return core && core->on_ui_thread() ? core->find(hwnd) : nullptr;
}

QWidget* ui_widget(Hwnd hwnd) {
    const RecordPtr record = ui_record(hwnd);
    return record ? record->widget.data() : nullptr;
}

// Drops each '&' and keeps the character after it, so "Save &As" gives "Save As", "&&" gives one
// '&', and a trailing '&' is dropped.
QString without_mnemonics(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
        } else if (i + 1 < text.size()) {
            out += text[++i];
        }
    }
    return out;
}

// Takes ownership of widget: when Core hands out no handle (0) the widget is deleted here. On
// success the widget carries its handle in kHwndProperty.
Hwnd register_window(Core& core, const RecordPtr& record, QWidget* widget) {
    record->widget = widget;
    const Hwnd hwnd = core.add(record);
    if (hwnd == 0) {
        delete widget;
        return 0;
    }
    widget->setProperty(kHwndProperty, QVariant::fromValue(hwnd));
    return hwnd;
}

void make_top_level(QWidget* widget, Hwnd owner, Qt::WindowFlags flags) {
    widget->setWindowFlags(flags);
    // Owned windows are not Qt children: disabling an owner must not disable what it owns.
    const RecordPtr owner_record = ui_record(owner);
    // Only an owner with a native window can be a transient parent; winId forces a native window
    // for the new widget so windowHandle is not null.
    if (owner_record && owner_record->widget && owner_record->widget->window()->windowHandle()) {
        widget->winId();
        widget->windowHandle()->setTransientParent(owner_record->widget->window()->windowHandle());
    }
}

void change_window_flag(QWidget* w, Qt::WindowType flag, bool on) {
    // Changing window flags hides a Qt widget, so a window that was visible is shown again without
    // taking activation; an unchanged flag returns early to avoid that.
    if (w->windowFlags().testFlag(flag) == on) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(flag, on);
    if (visible) {
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->show();
    }
}

// Pumps and dispatches messages until done() is true. A WM_QUIT ends the loop early and is posted
// again, so the enclosing loop also sees it.
void run_modal_loop(Core& core, const std::function<bool()>& done) {
    Msg msg;
    while (!done()) {
        core.next(msg, true, true);
        if (msg.message == WM_QUIT) {
            core.post_quit(static_cast<int>(msg.wParam));
            return;
        }
        core.dispatch(msg);
    }
}

WindowProc find_window_class(std::string_view name) {
    std::lock_guard lock(g_classes_mu);
    const auto it = classes().find(fold_string(name));
    return it == classes().end() ? WindowProc() : it->second;
}

}  // namespace backend

using namespace backend;

bool register_window_class(std::string_view name, WindowProc proc) {
    if (name.empty() || !proc) return false;
    std::lock_guard lock(g_classes_mu);
    return classes().emplace(fold_string(name), std::move(proc)).second;
}

bool unregister_window_class(std::string_view name) {
    std::lock_guard lock(g_classes_mu);
    return classes().erase(fold_string(name)) != 0;
}

Hwnd create_window(const WindowParams& params) {
    Core* core = Core::start();
    if (core == nullptr) return 0;
    // A class name takes precedence over params.proc, and an unknown class gives an empty
    // procedure and thus 0.
    WindowProc proc = params.className.empty() ? params.proc : find_window_class(params.className);
    if (!proc) return 0;
    const RecordPtr parent = params.parent ? core->find(params.parent) : nullptr;
    // A nonzero parent must be a record of this process with a live widget, and a child must have
    // a parent.
    if ((params.parent != 0 && (!parent || !parent->widget)) || (params.child && !parent)) return 0;

    auto record = std::make_shared<WindowRecord>();
    record->kind = params.child ? WindowKind::control : WindowKind::window;
    record->parent = params.parent;
    record->id = params.id;
    record->className = params.className;
    record->proc = std::move(proc);
    // A child becomes a Qt child of the parent's widget; a top-level window starts without a Qt
    // parent and is tied to its owner by make_top_level.
    auto* widget = new ProcWidget(params.child ? parent->widget.data() : nullptr, false);
    if (!params.child) make_top_level(widget, params.parent, Qt::Window);
    widget->setGeometry(to_qrect(params.rect));
    widget->setWindowTitle(QString::fromStdString(params.caption));
    const Hwnd hwnd = register_window(*core, record, widget);
    // register_window has already deleted the widget in this case.
    if (hwnd == 0) return 0;
    // A child keeps its title as its text, as controls do.
    if (params.child) set_window_text(hwnd, params.caption);
    // As with Windows, -1 from WM_CREATE refuses the window.
    if (core->call(record, WM_CREATE, 0, 0) == -1) {
        // The refused window still gets WM_DESTROY from destroy_window, so a procedure that
        // answers -1 to WM_CREATE also sees WM_DESTROY.
        destroy_window(hwnd);
        return 0;
    }
    if (params.visible) widget->show();
    return hwnd;
}

bool destroy_window(Hwnd hwnd) {
    const RecordPtr record = ui_record(hwnd);
    if (!record) return false;
    Core& core = *Core::get();
    // Timers are killed first so none stay pending for the handle being freed.
    core.kill_timers(hwnd);
    core.call(record, WM_DESTROY, 0, 0);
    for (const RecordPtr& other : core.records()) {
        // Children and owned windows both record this window as parent, so both are destroyed,
        // depth first, after this window's WM_DESTROY.
        if (other->parent == hwnd) destroy_window(other->hwnd);
    }
    forget_system_menu(hwnd);
    forget_tray_icons(hwnd);
    core.remove(hwnd);
    if (record->widget) {
        record->widget->hide();
        // deleteLater leaves the deletion to the event loop, so a widget whose own procedure
        // called destroy_window is not freed under it.
        record->widget->deleteLater();
    }
    return true;
}

bool is_window(Hwnd hwnd) { return window_process_id(hwnd) != 0; }

LResult def_window_proc(Hwnd hwnd, Uint message, WParam wParam, LParam) {
    // WM_CLOSE destroys the window at once; every message, handled or not, answers 0.
    if (message == WM_CLOSE) destroy_window(hwnd);
    if (message == WM_SYSCOMMAND) default_system_command(hwnd, wParam);
    return 0;
}

std::uint32_t window_process_id(Hwnd hwnd) {
    // A local record answers first. Otherwise the slot's published state must list this exact
    // handle, so a closed window in a live slot gives 0.
    if (local_record(hwnd)) return current_process_id();
    const auto state = slot_state(slot_of(hwnd));
    if (!state) return 0;
    for (Hwnd h : state->windows) {
        if (h == hwnd) return state->pid;
    }
    return 0;
}

Hwnd get_parent(Hwnd hwnd) {
    const RecordPtr record = local_record(hwnd);
    return record ? record->parent : 0;
}

Hwnd get_dlg_item(Hwnd dialog, int id) {
    const Core* core = Core::get();
    if (core == nullptr) return 0;
    for (const RecordPtr& r : core->records()) {
        if (r->parent == dialog && r->kind == WindowKind::control && r->id == id) return r->hwnd;
    }
    return 0;
}

// Top-level windows give 0 even when their params carried an id.
int get_dlg_ctrl_id(Hwnd hwnd) {
    const RecordPtr record = local_record(hwnd);
    return record && record->kind == WindowKind::control ? record->id : 0;
}

bool set_user_data(Hwnd hwnd, std::uintptr_t data) {
    const RecordPtr record = local_record(hwnd);
    if (!record) return false;
    record->userData = data;
    return true;
}

std::string get_class_name(Hwnd hwnd) {
    const RecordPtr record = local_record(hwnd);
    return record && record->proc ? record->className : std::string();
}

std::uintptr_t user_data(Hwnd hwnd) {
    const RecordPtr record = local_record(hwnd);
    // userData is atomic, so set_user_data and user_data work from any thread, not only the UI
    // thread.
    return record ? record->userData.load() : 0;
}

}  // namespace vqr::platform::ui
