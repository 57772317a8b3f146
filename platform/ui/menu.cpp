/*
 * Keeps menus as a table of MenuEntry lists keyed by handle, under one mutex; a pop-up entry holds
 * the handle of a sub-menu in the same table. Items are found by command id, depth-first through
 * sub-menus, or by position in one level, and per-window system menus live in a second map.
 * run_menu builds a QMenu from a menu, with owner-drawn items asking the owner to measure and
 * draw. It then runs a modal loop until the menu hides and returns the chosen command. Automation
 * can read and choose items of the shown menu, and changes to a system menu's Close item are
 * mirrored in the window's close box.
 */
#include "platform/ui/menu.h"

#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidgetAction>
#include <QWindow>

#include <map>
#include <mutex>

#include "platform/ui/backend/core.h"
#include "platform/ui/backend/menus.h"
#include "platform/ui/backend/proc_widget.h"
#include "platform/ui/backend/qt_painter.h"
#include "platform/ui/backend/windows.h"
#include "platform/ui/messages.h"
#include "platform/ui/system_texts.h"
#include "platform/ui/window_ops.h"

namespace vqr::platform::ui {

using namespace backend;

namespace {

// next counts up from 1 and is never reused, so handle 0 never names a menu.
struct MenuTable {
    std::mutex mu;
    std::map<Hmenu, std::vector<MenuEntry>> menus;
    std::map<Hwnd, Hmenu> system_menus;
    Hmenu next = 1;
};

MenuTable& table() {
    static MenuTable t;
    return t;
}

// Item states that enable_menu_item changes.
constexpr Uint kEnableMask = MF_GRAYED | MF_DISABLED;

// The caller must hold t.mu.
Hmenu new_menu_locked(MenuTable& t) {
    const Hmenu h = t.next++;
    t.menus.emplace(h, std::vector<MenuEntry>{});
    return h;
}

// The entry is erased before recursing, so a sub-menu reachable twice is destroyed once and a
// cycle ends.
void destroy_locked(MenuTable& t, Hmenu menu) {
    const auto it = t.menus.find(menu);
    if (it == t.menus.end()) return;
    const std::vector<MenuEntry> items = std::move(it->second);
    t.menus.erase(it);
    for (const MenuEntry& e : items) {
        if (e.flags & MF_POPUP) destroy_locked(t, e.sub);
    }
}

// The item `item` names (by command, searching sub-menus depth-first, or by position).
MenuEntry* find_locked(MenuTable& t, Hmenu menu, Uint item, Uint by, Hmenu* holder = nullptr,
                       std::size_t* index = nullptr) {
    const auto it = t.menus.find(menu);
    if (it == t.menus.end()) return nullptr;
    std::vector<MenuEntry>& items = it->second;
    // By position, only this level is searched, and holder and index name this menu.
    if (by & MF_BYPOSITION) {
        if (item >= items.size()) return nullptr;
        if (holder) *holder = menu;
        if (index) *index = item;
        return &items[item];
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // By command, a pop-up is searched through its sub-menu and never matches by its own id.
        // The first match in depth-first order wins, so of duplicate ids the earliest is found,
        // and holder and index then name the sub-menu and the position in it.
        if (items[i].flags & MF_POPUP) {
            if (MenuEntry* e = find_locked(t, items[i].sub, item, by, holder, index)) return e;
        } else if (!(items[i].flags & MF_SEPARATOR) && static_cast<Uint>(items[i].id) == item) {
            if (holder) *holder = menu;
            if (index) *index = i;
            return &items[i];
        }
    }
    return nullptr;
}

void append_template_items(MenuTable& t, Hmenu menu, const std::vector<res::MenuItem>& items) {
    for (const res::MenuItem& item : items) {
        MenuEntry e{item.flags, item.id, item.text, 0};
        if (item.flags & res::MF_POPUP) {
            // Each template pop-up gets a fresh sub-menu, filled recursively before its entry is
            // appended.
            e.sub = new_menu_locked(t);
            append_template_items(t, e.sub, item.children);
        }
        t.menus[menu].push_back(std::move(e));
    }
}

// Linear search; 0 when the menu is no window's system menu.
Hwnd system_menu_window_locked(MenuTable& t, Hmenu menu) {
    for (const auto& [hwnd, m] : t.system_menus) {
        if (m == menu) return hwnd;
    }
    return 0;
}

// Keeps the close box in step with the system menu's Close item.
void sync_close_box(Hwnd hwnd) {
    // Only acts while the window still has a widget.
    if (QWidget* w = ui_widget(hwnd)) change_window_flag(w, Qt::WindowCloseButtonHint, system_close_enabled(hwnd));
}

// A fresh or reverted system menu: five commands, a separator and Close, each titled by
// system_text.
std::vector<MenuEntry> default_system_items() {
    std::vector<MenuEntry> items;
    for (const Uint command : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
        items.push_back({0, static_cast<int>(command), system_text(static_cast<int>(command)), 0});
    }
    items.push_back({MF_SEPARATOR, 0, "", 0});
    items.push_back({0, static_cast<int>(SC_CLOSE), system_text(static_cast<int>(SC_CLOSE)), 0});
    return items;
}

// The menu being shown; menus open one at a time on the UI thread.
QPointer<QMenu> g_shown;
// Handle of the menu in g_shown; 0 while none is shown.
Hmenu g_shown_handle = 0;

// Property key on each QAction holding the entry's command id.
constexpr char kCommandProperty[] = "vqr.command";

// An owner-drawn item: sized by WM_MEASUREITEM, painted by WM_DRAWITEM to the owner.
class OwnerDrawItem : public QWidget {
public:
    OwnerDrawItem(QAction* action, Hwnd owner, Uint id, const MenuEntry& entry)
        : action_(action), owner_(owner), id_(id), flags_(entry.flags) {
        setMouseTracking(true);
        // The owner is asked synchronously for the size, with wParam 0 and the command id in the
        // request.
        MeasureItem measure{ODT_MENU, id, 0, 0};
        call_window(owner, WM_MEASUREITEM, 0, reinterpret_cast<LParam>(&measure));
        // At least the size asked for, and as wide as the menu.
        setMinimumSize(std::max(measure.itemWidth, 1), std::max(measure.itemHeight, 1));
        // Expanding horizontally so the item spans the menu width.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QtPainter painter(p, rect());
        Uint state = 0;
        // Drawn as selected only while under the mouse and enabled.
        if (underMouse() && isEnabled()) state |= ODS_SELECTED;
        if (flags_ & MF_GRAYED) state |= ODS_GRAYED;
        if (flags_ & MF_DISABLED) state |= ODS_DISABLED;
        if (flags_ & MF_CHECKED) state |= ODS_CHECKED;
        // The control id field stays 0, and the command id goes in the extra last field.
        DrawItem item{ODT_MENU, 0, state, 0, &painter, from_qrect(rect()), id_};
        call_window(owner_, WM_DRAWITEM, 0, reinterpret_cast<LParam>(&item));
    }
    // Repaints on enter and leave so the selected look follows the mouse.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Releases of buttons other than left and right are ignored.
        if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
        if (!isEnabled()) return;
        // Triggering reaches the menu's triggered signal, where run_menu records the choice and
        // closes the menus.
        action_->trigger();
    }

private:
    QAction* action_;
    Hwnd owner_;
    Uint id_;
    Uint flags_;
};

// Works on a copy from menu_entries, so the table lock is not held while owner procedures run for
// WM_MEASUREITEM; an unknown handle adds nothing.
void fill_qmenu(QMenu* qmenu, Hmenu menu, Hwnd owner) {
    for (const MenuEntry& e : menu_entries(menu).value_or(std::vector<MenuEntry>{})) {
        if (e.flags & MF_SEPARATOR) {
            qmenu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (e.flags & MF_POPUP) {
            // A sub-menu is filled recursively, and its menu action stands for the entry below.
            QMenu* sub = qmenu->addMenu(QString::fromStdString(e.text));
            fill_qmenu(sub, e.sub, owner);
            action = sub->menuAction();
        } else if (e.flags & MF_OWNERDRAW) {
            auto* widget_action = new QWidgetAction(qmenu);
            widget_action->setText(QString::fromStdString(e.text));
            widget_action->setDefaultWidget(new OwnerDrawItem(widget_action, owner, static_cast<Uint>(e.id), e));
            qmenu->addAction(widget_action);
            action = widget_action;
        } else {
            action = qmenu->addAction(QString::fromStdString(e.text));
            // Only checked items are checkable, so unchecked items show no check mark.
            action->setCheckable((e.flags & MF_CHECKED) != 0);
            action->setChecked((e.flags & MF_CHECKED) != 0);
            if (e.flags & MFS_DEFAULT) {
                QFont font = action->font();
                font.setBold(true);
                action->setFont(font);
            }
        }
        // Any item with MFT_RIGHTORDER turns its whole menu level right to left.
        if (e.flags & MFT_RIGHTORDER) qmenu->setLayoutDirection(Qt::RightToLeft);
        action->setProperty(kCommandProperty, e.id);
        // Either MF_GRAYED or MF_DISABLED disables the action.
        action->setEnabled(!(e.flags & kEnableMask));
    }
}

}  // namespace

namespace backend {

// A copy of the entries taken under the lock; nullopt for an unknown handle.
std::optional<std::vector<MenuEntry>> menu_entries(Hmenu menu) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    const auto it = t.menus.find(menu);
    if (it == t.menus.end()) return std::nullopt;
    return it->second;
}

Uint run_menu(Hmenu menu, int x, int y, Hwnd owner) {
    Core* core = Core::get();
    // Refuses, answering 0 as for no choice, off the UI thread, for an unknown menu or while
    // another menu is shown.
    if (core == nullptr || !core->on_ui_thread() || !menu_entries(menu) || g_shown) return 0;
    QMenu qmenu;
    fill_qmenu(&qmenu, menu, owner);
    Uint chosen = 0;
    bool closed = false;
    const auto on_triggered = [&](QAction* a) {
        // The command id comes from the action's property; if several actions trigger, the last
        // one wins.
        chosen = a->property(kCommandProperty).toUInt();
        // A triggered owner-drawn item leaves closing the menus to us.
        for (QMenu* sub : qmenu.findChildren<QMenu*>()) sub->hide();
        qmenu.hide();
    };
    // Each menu reports its own items (a sub-menu chosen by automation was never opened).
    QObject::connect(&qmenu, &QMenu::triggered, on_triggered);
    // findChildren is recursive, so nested sub-menus made by fill_qmenu are connected as well.
    for (QMenu* sub : qmenu.findChildren<QMenu*>()) QObject::connect(sub, &QMenu::triggered, on_triggered);
    // The loop looks at `closed` once the event that hid the menu is fully handled, so a choice
    // signalled after the hiding still counts; the posted message wakes the loop.
    QObject::connect(&qmenu, &QMenu::aboutToHide, [&] {
        closed = true;
        // The posted WM_NULL wakes the modal loop so it sees closed.
        core->post(Msg{0, WM_NULL, 0, 0});
    });
    // Marks the menu as shown, so nested run_menu calls are refused and automation can find it.
    g_shown = &qmenu;
    g_shown_handle = menu;
    // The style lays menu items out by the application's direction, so a right-to-left menu
    // takes it while it is shown.
    const Qt::LayoutDirection app_direction = QGuiApplication::layoutDirection();
    if (qmenu.isRightToLeft()) QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    qmenu.popup(QPoint(x, y));
    run_modal_loop(*core, [&] { return closed; });
    // The application's previous direction is restored after the loop, whether or not it was
    // changed.
    QGuiApplication::setLayoutDirection(app_direction);
    g_shown = nullptr;
    g_shown_handle = 0;
    // 0 when the menu closed without a choice.
    return chosen;
}

void show_system_menu(Hwnd hwnd, int x, int y) {
    const Hmenu menu = get_system_menu(hwnd, false);
    if (menu == 0) return;
    // A chosen command is posted, not sent, as WM_SYSCOMMAND.
    if (const Uint command = run_menu(menu, x, y, hwnd)) post_message(hwnd, WM_SYSCOMMAND, command, 0);
}

bool system_close_enabled(Hwnd hwnd) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    const auto it = t.system_menus.find(hwnd);
    // A window without a system menu counts as having Close enabled.
    if (it == t.system_menus.end()) return true;
    const MenuEntry* close = find_locked(t, it->second, SC_CLOSE, MF_BYCOMMAND);
    // A deleted Close item counts as disabled.
    return close != nullptr && !(close->flags & kEnableMask);
}

void forget_system_menu(Hwnd hwnd) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    const auto it = t.system_menus.find(hwnd);
    if (it == t.system_menus.end()) return;
    // The system menu and its sub-menus are destroyed, and the window's entry is removed.
    destroy_locked(t, it->second);
    t.system_menus.erase(it);
}

QMenu* shown_menu() { return g_shown.data(); }

std::vector<MenuEntry> shown_menu_items() {
    // Top-level entries of the shown menu, read from the table; empty when no menu is shown.
    return g_shown ? menu_entries(g_shown_handle).value_or(std::vector<MenuEntry>{}) : std::vector<MenuEntry>{};
}

bool choose_shown_menu_item(int id) {
    if (!g_shown) return false;
    // Id 0 posts a hide, so run_menu returns 0.
    if (id == 0) {
        // No choice: the menu closes as Escape closes it.
        Core::get()->post_task([menu = g_shown] {
            if (menu) menu->hide();
        });
        return true;
    }
    // Items of nested sub-menus count too. Separators, sub-menu entries and disabled items are
    // skipped, and the first action with the id wins.
    for (QAction* action : g_shown->findChildren<QAction*>()) {
        if (action->isSeparator() || action->menu() != nullptr || !action->isEnabled()) continue;
        if (action->property(kCommandProperty).toInt() != id) continue;
        // The trigger is posted as a task, so this call returns before the menu closes. The
        // QPointer covers an action destroyed in the meantime.
        Core::get()->post_task([action = QPointer<QAction>(action)] {
            if (action) action->trigger();
        });
        return true;
    }
    return false;
}

void default_system_command(Hwnd hwnd, WParam command) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return;
    // The low four bits are masked off before comparing with the SC_ commands; unknown commands do
    // nothing.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        // A disabled or deleted Close item keeps WM_CLOSE from being sent.
        if (system_close_enabled(hwnd)) call_window(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        show_window(hwnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        show_window(hwnd, SW_SHOWMAXIMIZED);
        break;
    case SC_RESTORE:
        show_window(hwnd, SW_RESTORE);
        break;
    case SC_MOVE:
        if (w->windowHandle()) w->windowHandle()->startSystemMove();
        break;
    case SC_SIZE:
        // Resizing starts from the bottom-right corner.
        if (w->windowHandle()) w->windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
    default:
        break;
    }
}

}  // namespace backend

// A new empty menu; its handle is never 0.
Hmenu create_popup_menu() {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    return new_menu_locked(t);
}

Hmenu load_menu(const res::MenuTemplate& tmpl) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    const Hmenu h = new_menu_locked(t);
    append_template_items(t, h, tmpl.items);
    return h;
}

bool destroy_menu(Hmenu menu) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    // Unknown menus and system menus are refused; forget_system_menu destroys the latter.
    if (!t.menus.count(menu) || system_menu_window_locked(t, menu) != 0) return false;
    destroy_locked(t, menu);
    return true;
}

// For MF_POPUP the id is an existing menu handle, other than this menu, that becomes the sub-menu.
// For separators the id is ignored, and otherwise it is stored as an int command id.
bool append_menu(Hmenu menu, Uint flags, std::uintptr_t id, std::string_view utf8) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    const auto it = t.menus.find(menu);
    if (it == t.menus.end()) return false;
    MenuEntry e{flags, 0, std::string(utf8), 0};
    if (flags & MF_POPUP) {
        e.sub = static_cast<Hmenu>(id);
        if (e.sub == menu || !t.menus.count(e.sub)) return false;
    } else if (!(flags & MF_SEPARATOR)) {
        e.id = static_cast<int>(id);
    }
    it->second.push_back(std::move(e));
    return true;
}

bool modify_menu(Hmenu menu, Uint item, Uint flags, std::uintptr_t id, std::string_view utf8) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    MenuEntry* e = find_locked(t, menu, item, flags & MF_BYPOSITION);
    // An item cannot be turned into a pop-up: MF_POPUP gives false without a change.
    if (e == nullptr || (flags & MF_POPUP)) return false;
    // A replaced pop-up's sub-menu goes with it.
    if (e->sub != 0) destroy_locked(t, e->sub);
    *e = MenuEntry{flags & ~MF_BYPOSITION, (flags & MF_SEPARATOR) ? 0 : static_cast<int>(id), std::string(utf8), 0};
    return true;
}

bool set_menu_default_item(Hmenu menu, Uint item, bool byPosition) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    Hmenu holder = 0;
    MenuEntry* chosen = find_locked(t, menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &holder);
    if (chosen == nullptr) return false;
    // The default mark is cleared in the level holding the item, so each level has at most one
    // default.
    for (MenuEntry& e : t.menus[holder]) e.flags &= ~MFS_DEFAULT;
    chosen->flags |= MFS_DEFAULT;
    return true;
}

bool delete_menu(Hmenu menu, Uint item, Uint by) {
    Hwnd window = 0;
    {
        MenuTable& t = table();
        std::lock_guard lock(t.mu);
        Hmenu holder = 0;
        std::size_t index = 0;
        const MenuEntry* e = find_locked(t, menu, item, by, &holder, &index);
        if (e == nullptr) return false;
        // A pop-up's sub-menu is destroyed along with its entry.
        if (e->flags & MF_POPUP) destroy_locked(t, e->sub);
        auto& items = t.menus[holder];
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        // The check uses the menu passed in, not the level the item was found in.
        window = system_menu_window_locked(t, menu);
    }
    // The close box is synced after the lock is released, since sync_close_box takes the same
    // non-recursive mutex.
    if (window) sync_close_box(window);
    return true;
}

Hmenu get_sub_menu(Hmenu menu, int position) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    // Negative positions are rejected before the cast to Uint.
    const MenuEntry* e = position < 0 ? nullptr : find_locked(t, menu, static_cast<Uint>(position), MF_BYPOSITION);
    return e && (e->flags & MF_POPUP) ? e->sub : 0;
}

int get_menu_item_count(Hmenu menu) {
    const auto items = menu_entries(menu);
    // -1 for an unknown menu.
    return items ? static_cast<int>(items->size()) : -1;
}

Uint get_menu_state(Hmenu menu, Uint item, Uint by) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    const MenuEntry* e = find_locked(t, menu, item, by);
    // kNoMenuItem when no item matches.
    if (e == nullptr) return kNoMenuItem;
    if (!(e->flags & MF_POPUP)) return e->flags;
    // For a pop-up, the flags' low byte is combined with the sub-menu's item count shifted left by
    // 8: low byte 0x10 and 3 items give 0x310.
    return (e->flags & 0xFF) | (static_cast<Uint>(t.menus[e->sub].size()) << 8);
}

int get_menu_item_id(Hmenu menu, int position) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    const MenuEntry* e = position < 0 ? nullptr : find_locked(t, menu, static_cast<Uint>(position), MF_BYPOSITION);
    // -1 for pop-ups, negative positions and missing items.
    if (e == nullptr || (e->flags & MF_POPUP)) return -1;
    return e->id;
}

std::string get_menu_string(Hmenu menu, Uint item, Uint by) {
    MenuTable& t = table();
    std::lock_guard lock(t.mu);
    const MenuEntry* e = find_locked(t, menu, item, by);
    // An empty string when no item matches.
    return e ? e->text : std::string();
}

int enable_menu_item(Hmenu menu, Uint item, Uint flags) {
    int previous = -1;
    Hwnd window = 0;
    {
        MenuTable& t = table();
        std::lock_guard lock(t.mu);
        MenuEntry* e = find_locked(t, menu, item, flags & MF_BYPOSITION);
        if (e == nullptr) return -1;
        // Answers the previous MF_GRAYED and MF_DISABLED bits, or -1 when no item matches; the
        // other bits of flags are ignored.
        previous = static_cast<int>(e->flags & kEnableMask);
        e->flags = (e->flags & ~kEnableMask) | (flags & kEnableMask);
        window = system_menu_window_locked(t, menu);
    }
    if (window) sync_close_box(window);
    return previous;
}

Uint track_popup_menu(Hmenu menu, Uint flags, int x, int y, Hwnd owner) {
    const Uint chosen = run_menu(menu, x, y, owner);
    // With TPM_RETURNCMD the command comes back directly. Otherwise it is posted as WM_COMMAND,
    // with the id in the low word, and 1 is returned, or 0 when nothing was chosen.
    if (flags & TPM_RETURNCMD) return chosen;
    if (chosen == 0) return 0;
    post_message(owner, WM_COMMAND, make_wparam(static_cast<std::uint16_t>(chosen), 0), 0);
    return 1;
}

Hmenu get_system_menu(Hwnd hwnd, bool revert) {
    const RecordPtr record = ui_record(hwnd);
    // Controls and unknown windows have no system menu.
    if (!record || record->kind == WindowKind::control) return 0;
    Hmenu menu = 0;
    {
        MenuTable& t = table();
        std::lock_guard lock(t.mu);
        auto it = t.system_menus.find(hwnd);
        if (it == t.system_menus.end()) {
            it = t.system_menus.emplace(hwnd, new_menu_locked(t)).first;
            // A newly made system menu is filled with the defaults, as on a revert.
            revert = true;
        }
        menu = it->second;
        if (revert) {
            // A revert destroys pop-up sub-menus before replacing the entries with the defaults;
            // the handle stays the same.
            for (MenuEntry& e : t.menus[menu]) {
                if (e.flags & MF_POPUP) destroy_locked(t, e.sub);
            }
            t.menus[menu] = default_system_items();
        }
    }
    // Runs outside the lock, which sync_close_box takes again.
    sync_close_box(hwnd);
    return menu;
}

bool set_minimize_box(Hwnd hwnd, bool enable) {
    QWidget* w = ui_widget(hwnd);
    // Only top-level windows have a minimize box to change.
    if (w == nullptr || !w->isWindow()) return false;
    change_window_flag(w, Qt::WindowMinimizeButtonHint, enable);
    return true;
}

Point get_cursor_pos() {
    // Starts the core if needed, and answers the origin when it cannot.
    if (Core::start() == nullptr) return {};
    const QPoint p = QCursor::pos();
    return Point{p.x(), p.y()};
}

}  // namespace vqr::platform::ui
