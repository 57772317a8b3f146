#pragma once
// A hive that refuses to store one value, as a full disk or a failing device makes a write fail:
// the real database of the test's root gets triggers that abort every insert and update of that
// value name, so the registry's write transaction fails and rolls back.
#include <string>

namespace vqr::test {

// Writes of the value `name` (ASCII, any key) to HKEY_CURRENT_USER fail from now on.
void RefuseValueWrites(const std::string& name);

}  // namespace vqr::test
