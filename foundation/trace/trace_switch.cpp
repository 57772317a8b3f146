/*
 * Sets the trace switch from the current user's "log" value; a key that cannot be opened means
 * off.
 */
#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "foundation/config/reg_paths.h"

namespace vqr {

void ReadTraceSwitch() {
    const RegistryKey key(HKEY_CURRENT_USER, REG_VQR3, false, KEY_READ);
    SetTraceEnabled(key.isOpen() && key.readDword("log", 0) != 0);
}

}  // namespace vqr
