// The installed language and add-in modules, loaded from the package as the system loads them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/text.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "sim/addin/addin_abi.h"
#include "sim/langmod/lmw_abi.h"
#include "tests/sim/install/install_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace fs = std::filesystem;
namespace reg = platform::reg;
using platform::utf8_to_utf16;

// The driver data file's section name, in the UTF-16 form the language module's functions take.
constexpr const char16_t* kInfo = u"User Mode Printer Driver Information";

// The loaded language module with its four entry points. The pointers are looked up from the
// module after it has been moved into the struct.
struct LanguageModule {
    platform::Module module;
    LMWInitializeFn* initialize;
    LMWUnInitializeFn* uninitialize;
    LMWGetLibraryPathFn* library_path;
    LMWGetInformationFn* information;
};

LanguageModule load_language_module() {
    // Loaded by the lower-case name "vqrlmw.dll" from the install directory, where the file was
    // installed as VQRLMW.DLL.
    auto m = platform::Module::load("vqrlmw.dll", install_dir());
    // A helper that returns a value cannot use ASSERT, so it throws; gtest reports an uncaught
    // exception as a failure of the test.
    if (!m) throw std::runtime_error("language module does not load");
    LanguageModule lm{std::move(*m), nullptr, nullptr, nullptr, nullptr};
    lm.initialize = lm.module.function<LMWInitializeFn>("LMWInitialize");
    lm.uninitialize = lm.module.function<LMWUnInitializeFn>("LMWUnInitialize");
    lm.library_path = lm.module.function<LMWGetLibraryPathFn>("LMWGetLibraryPath");
    lm.information = lm.module.function<LMWGetInformationFn>("LMWGetInformation");
    return lm;
}

TEST(InstalledLanguageModule, AnswersTheResourceModulePath) {
    install();
    auto lm = load_language_module();
    // Every entry point must be found before any is called.
    ASSERT_TRUE(lm.initialize && lm.uninitialize && lm.library_path && lm.information);
    const std::u16string driver = utf8_to_utf16(kDriver);
    const std::u16string dataFile = utf8_to_utf16((driver_dir() / "VQRIJ.INI").string());
    // Initialisation takes the driver name, the absolute path of the driver data file and -1. The
    // RefusesABadStart table shows that mode 0, a 0 in the last field, a missing file or a
    // relative name are refused.
    const LMWInitRecord record{driver.c_str(), dataFile.c_str(), -1};
    void* handle = nullptr;
    // On success initialize returns 1 and hands back a non-null handle for the later calls.
    ASSERT_EQ(lm.initialize(1, &record, &handle), 1);
    ASSERT_NE(handle, nullptr);

    char16_t buffer[260] = {};
    EXPECT_EQ(lm.library_path(handle, kInfo, u"VQR3UIRESModuleI", buffer, 260), 1);
    // VQR3UIRESModuleI names a bare file, and it comes back as a full path in the install
    // directory.
    EXPECT_EQ(std::u16string(buffer), utf8_to_utf16((install_dir() / "VQRRES_EN.DLL").string()));
    EXPECT_EQ(lm.information(handle, kInfo, u"ModelNameI", buffer, 260), 1);
    EXPECT_EQ(std::u16string(buffer), u"VQR-IJ100");

    // A missing key, a buffer one unit short and a value that names another folder fail.
    const std::size_t needed = (install_dir() / "VQRRES_EN.DLL").string().size() + 1;
    // A missing key returns 0.
    EXPECT_EQ(lm.library_path(handle, kInfo, u"NoSuchKey", buffer, 260), 0);
    // needed is the path length plus one for the terminator. For a 40-unit path, 40 fails and 41
    // succeeds. The UTF-8 byte count equals the UTF-16 unit count only for an ASCII path.
    EXPECT_EQ(lm.library_path(handle, kInfo, u"VQR3UIRESModuleI", buffer, static_cast<std::uint32_t>(needed - 1)), 0);
    EXPECT_EQ(lm.library_path(handle, kInfo, u"VQR3UIRESModuleI", buffer, static_cast<std::uint32_t>(needed)), 1);
    EXPECT_EQ(lm.library_path(handle, kInfo, u"ADDINMOD", buffer, 260), 1);  // a plain name is fine
    EXPECT_EQ(lm.uninitialize(handle), 1);
}

// The module of the user's language, by the locale environment's order; English for a language
// the package has no module for, and for one whose module is not installed.
TEST(InstalledLanguageModule, AnswersTheResourceModuleOfTheUsersLanguage) {
    install();
    auto lm = load_language_module();
    const std::u16string driver = utf8_to_utf16(kDriver);
    const std::u16string dataFile = utf8_to_utf16((driver_dir() / "VQRIJ.INI").string());
    const LMWInitRecord record{driver.c_str(), dataFile.c_str(), -1};
    void* handle = nullptr;
    ASSERT_EQ(lm.initialize(1, &record, &handle), 1);
    // ScopedLocale sets the locale environment for one lookup. LC_MESSAGES is set after it, so in
    // the en_US row with German messages, the messages setting decides the module.
    const auto module_for = [&](const char* lang, const char* messages = nullptr) {
        ScopedLocale locale(lang);
        if (messages != nullptr) ::setenv("LC_MESSAGES", messages, 1);
        char16_t buffer[260] = {};
        EXPECT_EQ(lm.library_path(handle, kInfo, u"VQR3UIRESModuleI", buffer, 260), 1) << lang;
        return fs::path(platform::utf16_to_utf8(buffer));
    };
    struct Case {
        const char* lang;
        const char* messages;
        const char* module;
    } const cases[] = {
        {"de_DE.UTF-8", nullptr, "VQRRES_DE.DLL"},
        {"de_AT", nullptr, "VQRRES_DE.DLL"},
        {"en_US.UTF-8", nullptr, "VQRRES_EN.DLL"},
        {"ja_JP.UTF-8", nullptr, "VQRRES_EN.DLL"},
        {"C", nullptr, "VQRRES_EN.DLL"},
        {"", nullptr, "VQRRES_EN.DLL"},
        {"en_US.UTF-8", "de_DE.UTF-8", "VQRRES_DE.DLL"},
        {"he_IL.UTF-8", nullptr, "VQRRES_HE.DLL"},
    };
    // ja_JP, C and an empty locale have no module of their own and fall back to English.
    for (const Case& c : cases) EXPECT_EQ(module_for(c.lang, c.messages), install_dir() / c.module) << c.lang;

    fs::remove(install_dir() / "VQRRES_DE.DLL");
    // The handle was created before the file was removed, and the English module still comes back.
    // The German file's presence therefore decides each lookup.
    EXPECT_EQ(module_for("de_DE.UTF-8"), install_dir() / "VQRRES_EN.DLL");
    EXPECT_EQ(lm.uninitialize(handle), 1);
}

// Each bad start returns 0 and leaves the handle null: mode 0, a 0 in the last field, a missing
// data file, a relative data file name and a null driver name. A null record is refused too.
TEST(InstalledLanguageModule, RefusesABadStart) {
    install();
    auto lm = load_language_module();
    const std::u16string driver = utf8_to_utf16(kDriver);
    const std::u16string dataFile = utf8_to_utf16((driver_dir() / "VQRIJ.INI").string());
    const std::u16string missing = utf8_to_utf16((driver_dir() / "NONE.INI").string());
    struct Case {
        int mode;
        LMWInitRecord record;
    };
    const Case cases[] = {
        {0, {driver.c_str(), dataFile.c_str(), -1}},
        {1, {driver.c_str(), dataFile.c_str(), 0}},
        {1, {driver.c_str(), missing.c_str(), -1}},
        {1, {driver.c_str(), u"VQRIJ.INI", -1}},
        {1, {nullptr, dataFile.c_str(), -1}},
    };
    for (const auto& c : cases) {
        void* handle = nullptr;
        EXPECT_EQ(lm.initialize(c.mode, &c.record, &handle), 0);
        EXPECT_EQ(handle, nullptr);
    }
    void* handle = nullptr;
    EXPECT_EQ(lm.initialize(1, nullptr, &handle), 0);
}

// The add-in's entry points, looked up by ordinal rather than by name.
struct Addin {
    platform::Module module;
    sim::addin::OpenKeyFn* open;
    sim::addin::CreateKeyFn* create;
    sim::addin::CloseKeyFn* close;
    sim::addin::QueryValueFn* query;
    sim::addin::SetValueFn* set;
};

Addin load_addin() {
    // The driver directory is not on any search path: the add-in is loaded by its full path.
    auto m = platform::Module::load((driver_dir() / "VQRADDIN.DLL").string());
    if (!m) throw std::runtime_error("add-in module does not load");
    Addin a{std::move(*m), nullptr, nullptr, nullptr, nullptr, nullptr};
    a.open = a.module.function_by_ordinal<sim::addin::OpenKeyFn>(sim::addin::kOrdinalOpenKey);
    a.create = a.module.function_by_ordinal<sim::addin::CreateKeyFn>(sim::addin::kOrdinalCreateKey);
    a.close = a.module.function_by_ordinal<sim::addin::CloseKeyFn>(sim::addin::kOrdinalCloseKey);
    a.query = a.module.function_by_ordinal<sim::addin::QueryValueFn>(sim::addin::kOrdinalQueryValue);
    a.set = a.module.function_by_ordinal<sim::addin::SetValueFn>(sim::addin::kOrdinalSetValue);
    return a;
}

TEST(InstalledAddinModule, OpensTheInstallersKeysAndReadsTheirValues) {
    install();
    auto a = load_addin();
    ASSERT_TRUE(a.open && a.create && a.close && a.query && a.set);
    void* key = nullptr;
    // The path is given in lower case ("software\\kalmo") while the installer wrote
    // Software\KALMO, so key lookup must ignore case. A result of 0 means success.
    ASSERT_EQ(a.open(sim::addin::kHkeyLocalMachine, u"software\\kalmo\\VQR Inkjet Series IO_URL", reg::KEY_READ, &key), 0);
    std::uint32_t type = 0, size = 0;
    // With a null data buffer the call reports only the type and size: 4 bytes for a DWORD.
    EXPECT_EQ(a.query(key, u"EnablePopup", &type, nullptr, &size), 0);
    EXPECT_EQ(type, reg::REG_DWORD);
    EXPECT_EQ(size, 4u);
    std::uint8_t dword[4] = {};
    EXPECT_EQ(a.query(key, u"EnablePopup", nullptr, dword, &size), 0);
    // The installer wrote EnablePopup as 1.
    EXPECT_EQ(reg::dword_from_bytes(std::string(reinterpret_cast<char*>(dword), 4)), 1u);

    // The two-call protocol: too small a buffer tells the size needed.
    const std::string url = reg::sz_bytes("https://www.example.com/vqr/ink");
    // The buffer holds exactly the value's bytes, terminator included. The first call is told it
    // has only 8 bytes.
    std::string buffer(url.size(), '\0');
    size = 8;
    EXPECT_EQ(a.query(key, u"INK_OrderURL", &type, reinterpret_cast<std::uint8_t*>(buffer.data()), &size),
              reg::ERROR_MORE_DATA);
    // ERROR_MORE_DATA comes with size set to the full length, and the second call uses that size
    // to read the whole value.
    EXPECT_EQ(size, url.size());
    EXPECT_EQ(a.query(key, u"INK_OrderURL", &type, reinterpret_cast<std::uint8_t*>(buffer.data()), &size), 0);
    EXPECT_EQ(buffer, url);
    EXPECT_EQ(a.query(key, u"Missing", &type, nullptr, &size), reg::ERROR_FILE_NOT_FOUND);
    // Opened for reading: no writes.
    EXPECT_EQ(a.set(key, u"EnablePopup", reg::REG_DWORD, dword, 4), reg::ERROR_ACCESS_DENIED);
    EXPECT_EQ(a.close(key), 0);
}

TEST(InstalledAddinModule, CreatesKeysAndWritesValues) {
    install();
    auto a = load_addin();
    constexpr const char16_t* kDataKey = u"Software\\KALMO\\VQR3\\VQRData";
    void* key = nullptr;
    // created starts at 7 so the test sees the module overwrite it: 1 when the key is made, 0 when
    // create finds it already there.
    std::uint32_t created = 7;
    ASSERT_EQ(a.create(sim::addin::kHkeyCurrentUser, kDataKey, reg::KEY_ALL_ACCESS, &key, &created), 0);
    EXPECT_EQ(created, 1u);
    const std::string text = reg::sz_bytes("on");
    EXPECT_EQ(a.set(key, u"Mode", reg::REG_SZ, reinterpret_cast<const std::uint8_t*>(text.data()),
                    static_cast<std::uint32_t>(text.size())),
              0);
    EXPECT_EQ(a.close(key), 0);
    ASSERT_EQ(a.create(sim::addin::kHkeyCurrentUser, kDataKey, reg::KEY_ALL_ACCESS, &key, &created), 0);
    EXPECT_EQ(created, 0u);
    EXPECT_EQ(a.close(key), 0);

    // Written through the module, read back directly.
    reg::Key direct;
    // Read back through the registry API, not the module, so the write is checked independently of
    // the module's own query code.
    ASSERT_EQ(reg::Key::open(reg::Hive::CurrentUser, "Software\\KALMO\\VQR3\\VQRData", reg::KEY_READ, direct), 0);
    std::string bytes;
    EXPECT_EQ(direct.query_value("Mode", nullptr, &bytes), 0);
    EXPECT_EQ(reg::sz_from_bytes(bytes), "on");

    // Bad roots, missing keys and null handles are results, not crashes.
    EXPECT_EQ(a.open(0x80000000u, u"Software", reg::KEY_READ, &key), reg::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(a.open(sim::addin::kHkeyLocalMachine, u"Software\\None", reg::KEY_READ, &key), reg::ERROR_FILE_NOT_FOUND);
    // A failed open writes null into the handle, which still held the closed key from before.
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(a.close(nullptr), reg::ERROR_INVALID_HANDLE);
    // created is reused here only as a size pointer; a null key handle is refused before the value
    // name is used.
    EXPECT_EQ(a.query(nullptr, u"x", nullptr, nullptr, &created), reg::ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace vqr::test
