#pragma once
// Keys between Qt and the window layer: virtual-key codes of Qt keys, the keys held down in this
// process (tracked from Qt's key events once the layer starts) and the keys automation holds.
#include <QKeyEvent>

#include <vector>

namespace vqr::platform::ui::backend {

// 0 for keys without a code here.
int vk_of(const QKeyEvent& e);

// Follows key presses and releases of the whole application (Core::start).
void install_key_tracker();

// Replaces the set of keys held by automation.
void set_held_keys(const std::vector<int>& vks);

}  // namespace vqr::platform::ui::backend
