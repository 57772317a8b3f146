/*
 * Carries out control operations on the Qt widgets behind window handles. Each looks up its widget
 * through ui_widget or ui_widget_as, which gives null off the UI thread or for the wrong widget
 * type. It then answers false, nullopt, 0 or unchecked. Button states map onto checkable buttons,
 * with the indeterminate state only on QCheckBox. List checkboxes follow the list's
 * "vqr.checkboxes" property, which later inserts also read. Colours go through palette roles, and
 * right-to-left layout is also pushed into text documents.
 */
#include "platform/ui/controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTextOption>
#include <algorithm>

#include "platform/ui/backend/qt_painter.h"
#include "platform/ui/backend/windows.h"
#include "platform/ui/window.h"

namespace vqr::platform::ui {

using namespace backend;

namespace {

// A negative index, or one at or past count, gives null, so the per-item calls below answer
// nullopt or false for it.
QListWidgetItem* list_item(Hwnd hwnd, int index) {
    auto* list = ui_widget_as<QListWidget>(hwnd);
    return list && index >= 0 && index < list->count() ? list->item(index) : nullptr;
}

bool list_has_checkboxes(const QListWidget* list) { return list->property("vqr.checkboxes").toBool(); }

// palette() returns a copy, so the changed palette must be set back for the widget to use it.
void set_palette_colour(QWidget* w, std::initializer_list<QPalette::ColorRole> roles, ColorRef colour) {
    QPalette palette = w->palette();
    for (QPalette::ColorRole role : roles) palette.setColor(role, to_qcolor(colour));
    w->setPalette(palette);
}

}  // namespace

// States above BST_INDETERMINATE are refused. A checkable button that is not a QCheckBox and is
// asked for BST_INDETERMINATE falls to setChecked(false). setTristate must come before
// PartiallyChecked and stays on afterwards.
bool check_dlg_button(Hwnd dialog, int id, Uint state) {
    auto* button = ui_widget_as<QAbstractButton>(get_dlg_item(dialog, id));
    if (button == nullptr || !button->isCheckable() || state > BST_INDETERMINATE) return false;
    if (auto* box = qobject_cast<QCheckBox*>(button); box && state == BST_INDETERMINATE) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        button->setChecked(state == BST_CHECKED);
    }
    return true;
}

// A missing or non-button control reads as BST_UNCHECKED, the same as an unchecked one.
Uint is_dlg_button_checked(Hwnd dialog, int id) {
    const auto* button = ui_widget_as<QAbstractButton>(get_dlg_item(dialog, id));
    if (button == nullptr) return BST_UNCHECKED;
    if (const auto* box = qobject_cast<const QCheckBox*>(button); box && box->checkState() == Qt::PartiallyChecked) {
        return BST_INDETERMINATE;
    }
    return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// The widget's current font is passed as the base for to_qfont.
bool set_control_font(Hwnd hwnd, const Font& font) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    w->setFont(to_qfont(font, w->font()));
    return true;
}

bool set_text_color(Hwnd hwnd, ColorRef colour) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    set_palette_colour(w, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, colour);
    return true;
}

// Without auto-fill, widgets that do not paint their own background would not show the Window role
// colour.
bool set_background_color(Hwnd hwnd, ColorRef colour) {
    QWidget* w = ui_widget(hwnd);
    if (w == nullptr) return false;
    w->setAutoFillBackground(true);
    set_palette_colour(w, {QPalette::Window, QPalette::Base, QPalette::Button}, colour);
    return true;
}

// Push buttons whose parent is this dialog become default only when their id matches; the others
// lose it.
bool set_default_button(Hwnd dialog, int id) {
    const RecordPtr record = ui_record(dialog);
    if (!record || record->kind != WindowKind::dialog) return false;
    record->defaultId = id;
    for (const RecordPtr& r : Core::get()->records()) {
        if (auto* push = qobject_cast<QPushButton*>(r->widget.data()); push && r->parent == dialog)
            push->setDefault(r->id == id);
    }
    return true;
}

bool set_picture(Hwnd hwnd, const Image& image) {
    auto* label = ui_widget_as<QLabel>(hwnd);
    if (label == nullptr) return false;
    label->setPixmap(QPixmap::fromImage(image.data().image));
    return true;
}

bool set_progress_range(Hwnd hwnd, int low, int high) {
    auto* bar = ui_widget_as<QProgressBar>(hwnd);
    if (bar == nullptr || low > high) return false;
    bar->setRange(low, high);
    return true;
}

bool set_progress_pos(Hwnd hwnd, int pos) {
    auto* bar = ui_widget_as<QProgressBar>(hwnd);
    if (bar == nullptr) return false;
    // Out-of-range positions are clamped: with range 0..100, 150 sets 100 and -5 sets 0.
    bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
    return true;
}

std::optional<int> get_progress_pos(Hwnd hwnd) {
    const auto* bar = ui_widget_as<QProgressBar>(hwnd);
    if (bar == nullptr) return std::nullopt;
    return bar->value();
}

bool set_rich_text(Hwnd hwnd, std::string_view html) {
    auto* text = ui_widget_as<QTextEdit>(hwnd);
    if (text == nullptr) return false;
    text->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    return true;
}

bool set_right_to_left(Hwnd hwnd, bool rtl) {
    auto* widget = ui_widget_as<QWidget>(hwnd);
    if (widget == nullptr) return false;
    const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    widget->setLayoutDirection(direction);
    // Text documents take their direction and alignment from the document, not from the widget.
    QList<QTextEdit*> texts = widget->findChildren<QTextEdit*>();
    if (auto* self = qobject_cast<QTextEdit*>(widget)) texts.append(self);
    for (QTextEdit* text : texts) {
        text->setLayoutDirection(direction);
        QTextOption option = text->document()->defaultTextOption();
        option.setTextDirection(direction);
        option.setAlignment(rtl ? Qt::AlignRight : Qt::AlignLeft);
        text->document()->setDefaultTextOption(option);
    }
    return true;
}

bool is_right_to_left(Hwnd hwnd) {
    const auto* widget = ui_widget_as<QWidget>(hwnd);
    return widget != nullptr && widget->layoutDirection() == Qt::RightToLeft;
}

// Qt decides this by the first strong directional character. has_right_to_left_char below is true
// for any R or AL character, so mostly Latin text with one Hebrew word gives false here and true
// there.
bool is_right_to_left_text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).isRightToLeft();
}

bool has_right_to_left_char(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL;
    });
}

// The property is stored so that later inserts follow it. Enabling resets every item to Unchecked.
// Disabling removes the check data so no box is drawn.
bool list_set_checkboxes(Hwnd hwnd, bool enable) {
    auto* list = ui_widget_as<QListWidget>(hwnd);
    if (list == nullptr) return false;
    list->setProperty("vqr.checkboxes", enable);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        item->setFlags(enable ? item->flags() | Qt::ItemIsUserCheckable : item->flags() & ~Qt::ItemIsUserCheckable);
        item->setData(Qt::CheckStateRole, enable ? QVariant(Qt::Unchecked) : QVariant());
    }
    return true;
}

bool list_insert_item(Hwnd hwnd, int index, std::string_view utf8) {
    auto* list = ui_widget_as<QListWidget>(hwnd);
    if (list == nullptr || index < 0) return false;
    auto* item = new QListWidgetItem(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    if (list_has_checkboxes(list)) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Indices past the end append: with 3 items, index 10 inserts at 3.
    list->insertItem(std::min(index, list->count()), item);
    return true;
}

bool list_delete_all(Hwnd hwnd) {
    auto* list = ui_widget_as<QListWidget>(hwnd);
    if (list == nullptr) return false;
    // The checkbox property survives clear, so items inserted later still get boxes.
    list->clear();
    return true;
}

int list_item_count(Hwnd hwnd) {
    const auto* list = ui_widget_as<QListWidget>(hwnd);
    // A missing list counts 0, the same as an empty one.
    return list ? list->count() : 0;
}

std::optional<std::string> list_item_text(Hwnd hwnd, int index) {
    const QListWidgetItem* item = list_item(hwnd, index);
    if (item == nullptr) return std::nullopt;
    return item->text().toStdString();
}

bool list_set_check(Hwnd hwnd, int index, bool checked) {
    QListWidgetItem* item = list_item(hwnd, index);
    // Setting a check is refused while the list has no checkboxes; list_get_check likewise reads
    // false then.
    if (item == nullptr || !list_has_checkboxes(item->listWidget())) return false;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return true;
}

bool list_get_check(Hwnd hwnd, int index) {
    const QListWidgetItem* item = list_item(hwnd, index);
    return item && list_has_checkboxes(item->listWidget()) && item->checkState() == Qt::Checked;
}

}  // namespace vqr::platform::ui
