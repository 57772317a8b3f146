/*
 * Carries automation requests as byte messages. Each function in namespace automation writes an Op
 * byte and its arguments with a WireWriter. route then runs the request on this process's UI
 * thread, or sends it to the process that holds the target's slot; either way the wait is
 * kAnswerTimeoutMs. The function then decodes the answer. execute_automation is the receiving
 * side: it reads the Op, runs a local helper, and writes the answer fields in the same order the
 * caller reads them. Presses, closes and system-menu openings are only queued, so true means the
 * action was queued, not that it finished.
 */
#include "platform/ui/automation.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPixmap>

#include "platform/core/clock.h"
#include "platform/sound/play_log.h"
#include "platform/ui/shell.h"
#include "platform/ui/backend/box_buttons.h"
#include "platform/ui/backend/keys.h"
#include "platform/ui/backend/menus.h"
#include "platform/ui/backend/remote.h"
#include "platform/ui/backend/slot_files.h"
#include "platform/ui/backend/tray.h"
#include "platform/ui/backend/windows.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr::platform::ui {
namespace {

using namespace backend;

// A window's thread gets this long to answer an automation request.
constexpr int kAnswerTimeoutMs = 10000;

// These values are the first byte of every request and are read by another process, so existing
// values must keep their numbers; a value the switch in execute_automation does not list produces
// an empty answer.
enum class Op : std::uint8_t {
    list = 1,
    controls = 2,
    click = 3,
    answer = 4,
    close = 5,
    screenshot = 6,
    hold_keys = 7,
    tray_icons = 8,
    tray_mouse = 9,
    shown_menu = 10,
    choose_menu = 11,
    menu_screenshot = 12,
    system_menu = 13,
    system_command = 14,
    played_sounds = 15,
    open_system_menu = 16,
    list_items = 17,
    list_check = 18,
    opened_addresses = 19,
};

// Only dialog and message_box have their own public kind; every other WindowKind reaches the
// default and is reported as a plain window.
automation::Kind kind_of(WindowKind k) {
    switch (k) {
    case WindowKind::dialog:
        return automation::Kind::dialog;
    case WindowKind::message_box:
        return automation::Kind::message_box;
    default:
        return automation::Kind::window;
    }
}

// Writes a count, then for each top-level record (not a control, widget still alive) its hwnd,
// kind, template id, caption, message text, visible and enabled; top_level_windows reads the
// fields back in this same order.
void write_windows(WireWriter& w) {
    // Filtered into a vector first so the count written up front matches the number of entries
    // that follow.
    std::vector<RecordPtr> top;
    for (const RecordPtr& r : Core::get()->records()) {
        if (r->kind != WindowKind::control && r->widget) top.push_back(r);
    }
    w.u32(static_cast<std::uint32_t>(top.size()));
    for (const RecordPtr& r : top) {
        // qobject_cast yields null for widgets that are not message boxes, so their text field
        // goes out as an empty string.
        const auto* box = qobject_cast<const QMessageBox*>(r->widget.data());
        w.u32(r->hwnd).u8(static_cast<std::uint8_t>(kind_of(r->kind))).u32(static_cast<std::uint32_t>(r->templateId));
        w.bytes(get_window_text(r->hwnd)).bytes(box ? box->text().toStdString() : std::string());
        w.u8(r->widget->isVisible()).u8(r->widget->isEnabled());
    }
}

// A message box's buttons, each with its answer as its id.
void write_box_buttons(WireWriter& w, const QMessageBox& box) {
    // A message box has no control records, so its Qt buttons are written in write_controls'
    // layout: hwnd 0, the answer code as id, class "BUTTON", text, visible, enabled, check state
    // 0, right-to-left.
    const QList<QAbstractButton*> buttons = box.buttons();
    w.u32(static_cast<std::uint32_t>(buttons.size()));
    for (QAbstractButton* b : buttons) {
        // answer_of gives 0 for a button with no entry in kBoxButtons, so such a button is listed
        // with id 0.
        const int answer = answer_of(box.standardButton(b));
        w.u32(0).u32(static_cast<std::uint32_t>(answer)).bytes("BUTTON").bytes(b->text().toStdString());
        w.u8(b->isVisible()).u8(b->isEnabled()).u8(0).u8(b->layoutDirection() == Qt::RightToLeft);
    }
}

// Children are the records whose parent is `dialog` and whose kind is control; the fields are
// hwnd, id, class, text, visible, enabled, check state and right-to-left, the order controls()
// reads.
void write_controls(WireWriter& w, Hwnd dialog) {
    if (const auto* box = ui_widget_as<QMessageBox>(dialog)) {
        write_box_buttons(w, *box);
        return;
    }
    std::vector<RecordPtr> found;
    for (const RecordPtr& r : Core::get()->records()) {
        if (r->parent == dialog && r->kind == WindowKind::control && r->widget) found.push_back(r);
    }
    w.u32(static_cast<std::uint32_t>(found.size()));
    for (const RecordPtr& r : found) {
        w.u32(r->hwnd).u32(static_cast<std::uint32_t>(r->id)).bytes(r->className).bytes(get_window_text(r->hwnd));
        w.u8(r->widget->isVisible())
            .u8(r->widget->isEnabled())
            .u8(static_cast<std::uint8_t>(is_dlg_button_checked(dialog, r->id)));
        w.u8(r->widget->layoutDirection() == Qt::RightToLeft);
    }
}

// Presses `button` once the UI thread next handles messages.
bool press_later(QAbstractButton* button) {
    // Missing, hidden or disabled buttons are refused now, so the caller gets false instead of a
    // queued press that would do nothing.
    if (button == nullptr || !button->isVisible() || !button->isEnabled()) return false;
    // The click is queued rather than made now, because a click that opens a modal loop would
    // otherwise keep this request from answering; the QPointer becomes null if the button is
    // deleted first, and the click is then skipped.
    Core::get()->post_task([button = QPointer<QAbstractButton>(button)] {
        if (button) button->click();
    });
    return true;
}

// press_later turns a null widget into false.
bool click_control(Hwnd dialog, int id) { return press_later(ui_widget_as<QAbstractButton>(get_dlg_item(dialog, id))); }

// standard_button maps an answer with no table entry to NoButton, which is rejected before the box
// is asked for that button.
bool answer_box(Hwnd hwnd, int answer) {
    auto* box = ui_widget_as<QMessageBox>(hwnd);
    const QMessageBox::StandardButton wanted = standard_button(answer);
    return box && wanted != QMessageBox::NoButton && press_later(box->button(wanted));
}

// WM_CLOSE goes through the posted queue and later reaches the window's procedure; true means only
// that the handle is a window here.
bool close_local(Hwnd hwnd) {
    if (!ui_record(hwnd)) return false;
    Core::get()->post(Msg{hwnd, WM_CLOSE, 0, 0});
    return true;
}

// A list control's items as text and check state; nothing for a handle that is no list.
void write_list_items(WireWriter& w, Hwnd list) {
    // A handle that is not local writes count 0, and a negative item count is also written as 0
    // while the loop below does not run.
    const int count = local_record(list) ? list_item_count(list) : 0;
    w.u32(static_cast<std::uint32_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        w.bytes(list_item_text(list, i).value_or(std::string())).u8(list_get_check(list, i));
}

// grab renders the widget as it looks now; false for a null widget or a failed save. The file is
// written by the process that owns the window.
bool save_png(QWidget* w, const std::string& path) { return w && w->grab().save(QString::fromStdString(path), "PNG"); }

void write_menu_items(WireWriter& w, const std::vector<MenuEntry>& items) {
    w.u32(static_cast<std::uint32_t>(items.size()));
    // Per item: id, text and flags, the order read_menu_items expects.
    for (const MenuEntry& e : items) w.u32(static_cast<std::uint32_t>(e.id)).bytes(e.text).u32(e.flags);
}

std::vector<MenuEntry> system_menu_items(Hwnd hwnd) {
    // An unknown handle, or a system menu that menu_entries cannot read, gives an empty list.
    if (!ui_record(hwnd)) return {};
    return menu_entries(get_system_menu(hwnd, false)).value_or(std::vector<MenuEntry>{});
}

bool system_command_local(Hwnd hwnd, int id) {
    for (const MenuEntry& e : system_menu_items(hwnd)) {
        // Only a plain, enabled command on the current system menu is posted. An id that is
        // absent, or that belongs to a separator, a pop-up, a greyed item or a disabled item,
        // returns false.
        if (e.id == id && !(e.flags & (MF_SEPARATOR | MF_POPUP | MF_GRAYED | MF_DISABLED))) {
            return post_message(hwnd, WM_SYSCOMMAND, static_cast<WParam>(id), 0);
        }
    }
    return false;
}

// Shows the system menu once the UI thread next handles messages, where Alt+Space shows it: the
// menu runs its own loop, which must not hold up the caller.
bool open_system_menu_later(Hwnd hwnd) {
    // Checked before queuing so a control handle or a dead handle gets false at once.
    const QWidget* w = ui_widget(hwnd);
    if (w == nullptr || !w->isWindow()) return false;
    // The task looks the widget up again because the window may have gone before the task runs;
    // the menu opens at the window's top-left corner in screen coordinates.
    Core::get()->post_task([hwnd] {
        if (const QWidget* widget = ui_widget(hwnd)) {
            const QPoint at = widget->mapToGlobal(QPoint(0, 0));
            show_system_menu(hwnd, at.x(), at.y());
        }
    });
    return true;
}

void write_strings(WireWriter& w, const std::vector<std::string>& items) {
    w.u32(static_cast<std::uint32_t>(items.size()));
    for (const std::string& item : items) w.bytes(item);
}

void write_tray_icons(WireWriter& w) {
    const std::vector<TrayEntry> icons = tray_entries();
    w.u32(static_cast<std::uint32_t>(icons.size()));
    // Per icon: hwnd, id, tip, hasIcon and inTray, the order tray_icons reads.
    for (const TrayEntry& e : icons) w.u32(e.hwnd).u32(e.id).bytes(e.tip).u8(e.hasIcon).u8(e.inTray);
}

std::vector<int> read_keys(WireReader& r) {
    std::vector<int> vks;
    // The loop also stops when the reader fails, so a truncated request cannot drive it through a
    // large count read from garbage.
    for (std::uint32_t n = r.u32(); n > 0 && r.ok(); --n) vks.push_back(static_cast<int>(r.u32()));
    return vks;
}

// Runs the request here when the target is this process, else in the process holding `slot`.
std::optional<std::string> route(bool local, std::uint32_t slot, const WireWriter& request) {
    // A local request still goes through execute_automation on the UI thread, so local and remote
    // answers have the same layout; a run that does not finish within the timeout gives nullopt.
    if (local) {
        Core* core = Core::get();
        if (core == nullptr) return std::nullopt;
        std::string answer;
        if (!run_on_ui_thread(
                *core,
                [&] {
                    WireReader r(request.data());
                    answer = execute_automation(r);
                },
                kAnswerTimeoutMs)) {
            return std::nullopt;
        }
        return answer;
    }
    // Slot 0 means no process was found for the target. A remote request is prefixed with
    // RequestKind::automation so the receiver can tell it from other request kinds.
    if (slot == 0) return std::nullopt;
    return remote_call(slot, std::string(1, static_cast<char>(RequestKind::automation)) + request.data(),
                       kAnswerTimeoutMs);
}

std::optional<std::string> route_to_process(std::uint32_t pid, const WireWriter& request) {
    // Local only when the target pid is this process; otherwise the slot is looked up, and an
    // unknown pid gives slot 0, which route turns into nullopt.
    const bool local = pid == current_process_id();
    return route(local, local ? 0 : slot_of_process(pid).value_or(0), request);
}

// An unreachable target gives an empty list; an item is kept only when the reader is still ok
// after all three fields, so a truncated answer drops its partial last item.
std::vector<automation::MenuItemInfo> read_menu_items(const std::optional<std::string>& answer) {
    std::vector<automation::MenuItemInfo> out;
    if (!answer) return out;
    WireReader r(*answer);
    for (std::uint32_t n = r.u32(); n > 0 && r.ok(); --n) {
        automation::MenuItemInfo item;
        item.id = static_cast<int>(r.u32());
        item.text = r.bytes();
        item.flags = r.u32();
        if (r.ok()) out.push_back(std::move(item));
    }
    return out;
}

std::optional<std::string> route_to_window(Hwnd hwnd, const WireWriter& request) {
    // Local when this process's table holds the handle; otherwise the slot is taken from the
    // handle, or 0 when no process owns it.
    return route(local_record(hwnd) != nullptr, window_process_id(hwnd) != 0 ? slot_of(hwnd) : 0, request);
}

// Every request starts with the Op byte, which execute_automation reads first.
WireWriter request(Op op) {
    WireWriter w;
    w.u8(static_cast<std::uint8_t>(op));
    return w;
}

// True only when an answer arrived and its first byte is 1; a timeout, an unreachable target or a
// 0 byte give false.
bool answered_true(const std::optional<std::string>& answer) { return answer && WireReader(*answer).u8() == 1; }

}  // namespace

namespace backend {

// Reads the Op and then the arguments in the order the automation functions wrote them, and
// returns the encoded answer for route or the remote caller.
std::string execute_automation(WireReader& r) {
    WireWriter w;
    const auto op = static_cast<Op>(r.u8());
    switch (op) {
    case Op::list:
        write_windows(w);
        break;
    case Op::controls:
        write_controls(w, r.u32());
        break;
    case Op::click: {
        // Read into a named local before the second u32, because C++ leaves the order of
        // function-argument evaluation unspecified and the two reads must happen in wire order.
        const Hwnd dialog = r.u32();
        w.u8(click_control(dialog, static_cast<int>(r.u32())));
        break;
    }
    case Op::answer: {
        const Hwnd box = r.u32();
        w.u8(answer_box(box, static_cast<int>(r.u32())));
        break;
    }
    case Op::close:
        w.u8(close_local(r.u32()));
        break;
    case Op::screenshot: {
        const Hwnd hwnd = r.u32();
        w.u8(save_png(ui_widget(hwnd), r.bytes()));
        break;
    }
    case Op::hold_keys:
        // The new set replaces the held keys, and the answer is 1 whatever the list holds.
        set_held_keys(read_keys(r));
        w.u8(1);
        break;
    case Op::tray_icons:
        write_tray_icons(w);
        break;
    case Op::tray_mouse: {
        const Hwnd hwnd = r.u32();
        const Uint id = r.u32();
        w.u8(post_tray_mouse(hwnd, id, r.u32()));
        break;
    }
    case Op::shown_menu:
        write_menu_items(w, shown_menu_items());
        break;
    case Op::choose_menu:
        w.u8(choose_shown_menu_item(static_cast<int>(r.u32())));
        break;
    case Op::menu_screenshot:
        w.u8(save_png(shown_menu(), r.bytes()));
        break;
    case Op::system_menu:
        write_menu_items(w, system_menu_items(r.u32()));
        break;
    case Op::system_command: {
        const Hwnd hwnd = r.u32();
        w.u8(system_command_local(hwnd, static_cast<int>(r.u32())));
        break;
    }
    case Op::played_sounds:
        write_strings(w, sound::play_requests());
        break;
    case Op::opened_addresses:
        write_strings(w, shell_open_requests());
        break;
    case Op::open_system_menu:
        w.u8(open_system_menu_later(r.u32()));
        break;
    case Op::list_items:
        write_list_items(w, r.u32());
        break;
    case Op::list_check: {
        const Hwnd list = r.u32();
        const int index = static_cast<int>(r.u32());
        // The index is checked against the current item count. Example: index -1 is sent as
        // 0xFFFFFFFF, casts back to -1 here and fails index >= 0, so false is answered.
        const bool checked = r.u8() != 0;
        w.u8(local_record(list) != nullptr && index >= 0 && index < list_item_count(list) &&
             list_set_check(list, index, checked));
        break;
    }
    }
    return w.data();
}

}  // namespace backend

namespace automation {

// Decodes write_windows' layout; an entry is kept only if the reader is still ok after its last
// field.
std::vector<WindowInfo> top_level_windows(std::uint32_t pid) {
    const auto answer = route_to_process(pid, request(Op::list));
    std::vector<WindowInfo> out;
    if (!answer) return out;
    WireReader r(*answer);
    for (std::uint32_t n = r.u32(); n > 0 && r.ok(); --n) {
        WindowInfo info;
        info.hwnd = r.u32();
        info.kind = static_cast<Kind>(r.u8());
        info.templateId = static_cast<int>(r.u32());
        info.caption = r.bytes();
        info.text = r.bytes();
        info.visible = r.u8() != 0;
        info.enabled = r.u8() != 0;
        if (r.ok()) out.push_back(std::move(info));
    }
    return out;
}

// Only dialogs can match a template id; the first match in handle order wins.
std::optional<WindowInfo> find_window(std::uint32_t pid, int template_id) {
    for (WindowInfo& w : top_level_windows(pid)) {
        if (w.kind == Kind::dialog && w.templateId == template_id) return std::move(w);
    }
    return std::nullopt;
}

// Exact caption match over every kind of window, first in handle order.
std::optional<WindowInfo> find_window(std::uint32_t pid, std::string_view caption) {
    for (WindowInfo& w : top_level_windows(pid)) {
        if (w.caption == caption) return std::move(w);
    }
    return std::nullopt;
}

// Sent to the process that owns the dialog.
std::vector<ControlInfo> controls(Hwnd dialog) {
    WireWriter req = request(Op::controls);
    req.u32(dialog);
    const auto answer = route_to_window(dialog, req);
    std::vector<ControlInfo> out;
    if (!answer) return out;
    WireReader r(*answer);
    for (std::uint32_t n = r.u32(); n > 0 && r.ok(); --n) {
        ControlInfo info;
        info.hwnd = r.u32();
        info.id = static_cast<int>(r.u32());
        info.className = r.bytes();
        info.text = r.bytes();
        info.visible = r.u8() != 0;
        info.enabled = r.u8() != 0;
        info.checked = r.u8();
        info.rightToLeft = r.u8() != 0;
        if (r.ok()) out.push_back(std::move(info));
    }
    return out;
}

// For a message box the id to ask for is the answer code, such as IDYES.
std::optional<ControlInfo> control(Hwnd dialog, int id) {
    for (ControlInfo& c : controls(dialog)) {
        if (c.id == id) return std::move(c);
    }
    return std::nullopt;
}

std::vector<ListItemInfo> list_items(Hwnd list) {
    WireWriter req = request(Op::list_items);
    req.u32(list);
    const auto answer = route_to_window(list, req);
    std::vector<ListItemInfo> out;
    if (!answer) return out;
    WireReader r(*answer);
    for (std::uint32_t n = r.u32(); n > 0 && r.ok(); --n) {
        ListItemInfo item;
        item.text = r.bytes();
        item.checked = r.u8() != 0;
        if (r.ok()) out.push_back(std::move(item));
    }
    return out;
}

bool set_list_check(Hwnd list, int index, bool checked) {
    WireWriter req = request(Op::list_check);
    req.u32(list).u32(static_cast<std::uint32_t>(index)).u8(checked ? 1 : 0);
    return answered_true(route_to_window(list, req));
}

bool click(Hwnd dialog, int id) {
    WireWriter req = request(Op::click);
    req.u32(dialog).u32(static_cast<std::uint32_t>(id));
    return answered_true(route_to_window(dialog, req));
}

bool answer_message_box(Hwnd box, int answer) {
    WireWriter req = request(Op::answer);
    req.u32(box).u32(static_cast<std::uint32_t>(answer));
    return answered_true(route_to_window(box, req));
}

bool close_window(Hwnd hwnd) {
    WireWriter req = request(Op::close);
    req.u32(hwnd);
    return answered_true(route_to_window(hwnd, req));
}

bool save_screenshot(Hwnd hwnd, const std::filesystem::path& png) {
    // The window's process writes the file; its folder is made here, by the caller who names it.
    std::error_code ec;
    // Errors land in `ec` and are not checked; a folder that could not be made shows up as a false
    // answer when the save fails.
    if (png.has_parent_path()) std::filesystem::create_directories(png.parent_path(), ec);
    WireWriter req = request(Op::screenshot);
    req.u32(hwnd).bytes(png.string());
    return answered_true(route_to_window(hwnd, req));
}

// Written as a count and then the codes, the layout read_keys expects.
bool hold_keys(std::uint32_t pid, const std::vector<int>& vks) {
    WireWriter req = request(Op::hold_keys);
    req.u32(static_cast<std::uint32_t>(vks.size()));
    for (int vk : vks) req.u32(static_cast<std::uint32_t>(vk));
    return answered_true(route_to_process(pid, req));
}

std::vector<TrayIconInfo> tray_icons(std::uint32_t pid) {
    const auto answer = route_to_process(pid, request(Op::tray_icons));
    std::vector<TrayIconInfo> out;
    if (!answer) return out;
    WireReader r(*answer);
    for (std::uint32_t n = r.u32(); n > 0 && r.ok(); --n) {
        TrayIconInfo info;
        info.hwnd = r.u32();
        info.id = r.u32();
        info.tip = r.bytes();
        info.hasIcon = r.u8() != 0;
        info.inTray = r.u8() != 0;
        if (r.ok()) out.push_back(std::move(info));
    }
    return out;
}

bool tray_mouse(Hwnd hwnd, Uint id, Uint mouse_message) {
    WireWriter req = request(Op::tray_mouse);
    req.u32(hwnd).u32(id).u32(mouse_message);
    return answered_true(route_to_window(hwnd, req));
}

std::vector<MenuItemInfo> shown_menu(std::uint32_t pid) {
    return read_menu_items(route_to_process(pid, request(Op::shown_menu)));
}

bool choose_menu_item(std::uint32_t pid, int id) {
    WireWriter req = request(Op::choose_menu);
    req.u32(static_cast<std::uint32_t>(id));
    return answered_true(route_to_process(pid, req));
}

// Unlike save_screenshot, no folder is made for this path.
bool save_menu_screenshot(std::uint32_t pid, const std::filesystem::path& png) {
    WireWriter req = request(Op::menu_screenshot);
    req.bytes(png.string());
    return answered_true(route_to_process(pid, req));
}

std::vector<MenuItemInfo> system_menu(Hwnd hwnd) {
    WireWriter req = request(Op::system_menu);
    req.u32(hwnd);
    return read_menu_items(route_to_window(hwnd, req));
}

bool system_command(Hwnd hwnd, int id) {
    WireWriter req = request(Op::system_command);
    req.u32(hwnd).u32(static_cast<std::uint32_t>(id));
    return answered_true(route_to_window(hwnd, req));
}

bool open_system_menu(Hwnd hwnd) {
    WireWriter req = request(Op::open_system_menu);
    req.u32(hwnd);
    return answered_true(route_to_window(hwnd, req));
}

namespace {

// A request log of process `pid`: read here for this process (no UI thread needed), asked over
// its message socket for another.
std::vector<std::string> logged_requests(std::uint32_t pid, Op op, std::vector<std::string> (*local)()) {
    // Local logs are read directly on the calling thread; a remote answer is a count followed by
    // strings.
    if (pid == current_process_id()) return local();
    const auto answer = route_to_process(pid, request(op));
    std::vector<std::string> out;
    if (!answer) return out;
    WireReader r(*answer);
    for (std::uint32_t n = r.u32(); n > 0 && r.ok(); --n) {
        std::string entry = r.bytes();
        if (r.ok()) out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace

std::vector<std::string> played_sounds(std::uint32_t pid) {
    return logged_requests(pid, Op::played_sounds, sound::play_requests);
}

std::vector<std::string> opened_addresses(std::uint32_t pid) {
    return logged_requests(pid, Op::opened_addresses, shell_open_requests);
}

}  // namespace automation
}  // namespace vqr::platform::ui
