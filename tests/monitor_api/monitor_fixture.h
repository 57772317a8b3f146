#pragma once
// The driver installation with libvqrmon.so in its install directory and an English user.
#include <gtest/gtest.h>

#include "foundation/config/registry_key.h"
#include "tests/foundation/driver_fixture/driver_fixture.h"
#include "tests/support/test_env.h"

namespace vqr::test {

class MonitorFixture : public ::testing::Test {
protected:
    void SetUp() override { fixture_.install_monitor_library(); }

    static RegistryKey Key(const std::string& path) { return RegistryKey(HKEY_CURRENT_USER, path, false, KEY_ALL_ACCESS); }

    ScopedLocale locale_{"en_US.UTF-8"};
    DriverFixture fixture_;
};

}  // namespace vqr::test
