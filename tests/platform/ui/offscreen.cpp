// Every process of the window-layer tests, helpers included (they inherit the environment), draws
// offscreen. An object every such test program carries, so the setting is made before any test
// starts Qt whatever else of the support library the program uses.
#include <stdlib.h>

namespace {

[[maybe_unused]] const bool kOffscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0; }();

}  // namespace
