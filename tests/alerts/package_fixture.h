#pragma once
// The virtual driver package installed in the test's root, with its first printer monitored and
// the English resource module as the library's: the fixture of the ink information, cartridge
// name and ink monitor tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/resource/module.h"

namespace vqr::test {

inline constexpr const char* kPackagePrinter = "VQR Inkjet 1";
inline constexpr const char* kPackagePort = "USB001";
inline constexpr const char* kPackageDriver = "VQR Inkjet Series";
inline constexpr const char* kPackageModel = "VQR-IJ100";

// Closes the pop-ups of every ink monitor stand-in that runs; true when all of them ended.
bool CloseInkMonitors();

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The printer's current-user key.
    static std::string UserKey();
    // The information file of the printer's sessions (the profile file).
    static std::string InfoFile();

    std::unique_ptr<platform::res::ResourceModule> m_module;
};

}  // namespace vqr::test
