#pragma once
// Shared steps of making windows of every kind (plain, class, dialog, control, message box).
#include <QWidget>

#include <string_view>

#include "platform/ui/backend/core.h"

namespace vqr::platform::ui::backend {

// The record of a window of this process, from any thread.
RecordPtr local_record(Hwnd hwnd);

// The record of a window of this process when called on the UI thread; null otherwise.
RecordPtr ui_record(Hwnd hwnd);

// The widget of a window of this process on the UI thread; null otherwise.
QWidget* ui_widget(Hwnd hwnd);

template <class W>
W* ui_widget_as(Hwnd hwnd) {
    return qobject_cast<W*>(ui_widget(hwnd));
}

// Label text as written ('&' marks a mnemonic, "&&" is one '&'), kept for reading back.
inline constexpr char kTextProperty[] = "vqr.text";
// Set on labels whose '&' is shown as written.
inline constexpr char kNoPrefixProperty[] = "vqr.noprefix";
QString without_mnemonics(const QString& text);

// Gives `record` a handle and ties it to `widget`; on failure deletes the widget and answers 0.
Hwnd register_window(Core& core, const RecordPtr& record, QWidget* widget);

// Makes `widget` a top-level window kept above the window `owner` (0: none) by the desktop.
void make_top_level(QWidget* widget, Hwnd owner, Qt::WindowFlags flags);

// Changes a window flag of a top-level window. Qt hides a shown window whose flags change, so it
// comes back as it was, without taking the focus.
void change_window_flag(QWidget* widget, Qt::WindowType flag, bool on);

// Handles messages until `done` (checked after each message) or WM_QUIT, which stays queued
// for the outer loop. Whatever makes `done` true must post a message to wake the loop.
void run_modal_loop(Core& core, const std::function<bool()>& done);

// The procedure of a registered class, empty when there is none.
WindowProc find_window_class(std::string_view name);

}  // namespace vqr::platform::ui::backend
