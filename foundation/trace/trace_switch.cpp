#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"

namespace vqr {

void ReadTraceSwitch() {
    const RegistryKey key(HKEY_CURRENT_USER, "Software\\Kalmo\\VQR3", false, KEY_READ);
    SetTraceEnabled(key.isOpen() && key.readDword("log", 0) != 0);
}

}  // namespace vqr
