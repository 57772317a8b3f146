// The library's state is made when the library is loaded, so the trace switch it reads holds
// from the first export on.
#include "session/library_state.h"

namespace {

[[maybe_unused]] const bool g_bLibraryStateMade = (vqr::GetLibraryState(), true);

}  // namespace
