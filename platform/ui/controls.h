#pragma once
// Control operations (UI thread): check state, looks, default button and the content of
// pictures, progress bars, rich text and lists. False (or empty) when the handle or id is not
// a control of the needed kind.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/painter.h"
#include "platform/ui/types.h"

namespace vqr::platform::ui {

// BST_ states of check boxes and radio buttons.
bool check_dlg_button(Hwnd dialog, int id, Uint state);
Uint is_dlg_button_checked(Hwnd dialog, int id);

bool set_control_font(Hwnd hwnd, const Font& font);
bool set_text_color(Hwnd hwnd, ColorRef colour);
bool set_background_color(Hwnd hwnd, ColorRef colour);

// The button Enter presses, drawn as the default one.
bool set_default_button(Hwnd dialog, int id);

bool set_picture(Hwnd hwnd, const Image& image);

bool set_progress_range(Hwnd hwnd, int low, int high);
bool set_progress_pos(Hwnd hwnd, int pos);
std::optional<int> get_progress_pos(Hwnd hwnd);

// Rich text controls: HTML content; read back as plain text with get_window_text.
bool set_rich_text(Hwnd hwnd, std::string_view html);

// Right-to-left reading: a control (or a dialog with all its controls) lays out and reads its
// text right to left, aligned to the right; false turns it back.
bool set_right_to_left(Hwnd hwnd, bool rtl);
bool is_right_to_left(Hwnd hwnd);
// Whether a text reads right to left: its first strongly directed character does.
bool is_right_to_left_text(std::string_view utf8);
// Whether a text holds any character of a right-to-left script (Hebrew, Arabic, ...).
bool has_right_to_left_char(std::string_view utf8);

// List views and list boxes. Check boxes appear on list items once enabled.
bool list_set_checkboxes(Hwnd hwnd, bool enable);
bool list_insert_item(Hwnd hwnd, int index, std::string_view utf8);  // index past the end appends
bool list_delete_all(Hwnd hwnd);
int list_item_count(Hwnd hwnd);
std::optional<std::string> list_item_text(Hwnd hwnd, int index);
bool list_set_check(Hwnd hwnd, int index, bool checked);
bool list_get_check(Hwnd hwnd, int index);

}  // namespace vqr::platform::ui
