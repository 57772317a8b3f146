// The resource module loader, on modules built from resource sources by the real compiler.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <thread>
#include <tuple>

#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/resource/blob.h"
#include "platform/elf/section.h"
#include "platform/resource/module.h"
#include "tests/platform/resource/fixture_ids.h"
#include "tests/support/test_env.h"

namespace vqr::platform::res {

// Google Test finds PrintTo through argument-dependent lookup, so it must live in the same
// namespace as the type. It lets a failed EXPECT_EQ on controls print readable fields instead of
// raw bytes.
void PrintTo(const ControlTemplate& c, std::ostream* os) {
    *os << format("{id %d, class \"%s\", text \"%s\", %d,%d %dx%d, style 0x%08X, exStyle 0x%X}", c.id,
                  c.className.c_str(), c.text.c_str(), c.x, c.y, c.cx, c.cy, c.style, c.exStyle);
}

// Prints only how many children an item has, not the children themselves, so a mismatch deep in a
// menu tree shows up only as a differing count or field at the top.
void PrintTo(const MenuItem& m, std::ostream* os) {
    *os << format("{id %d, \"%s\", flags 0x%X, %zu children}", m.id, m.text.c_str(), m.flags, m.children.size());
}

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

fs::path fixture_module() { return test::lib_dir() / "VQRRES_FIXTURE.DLL"; }
fs::path fixture_file(const char* name) { return test::source_dir() / "tests/platform/resource" / name; }

// A missing file adds a non-fatal failure and yields an empty string, so the calling test keeps
// running and its own comparison fails as well.
std::string file_bytes(const fs::path& path) {
    auto bytes = read_file(path);
    EXPECT_TRUE(bytes) << path;
    return bytes.value_or("");
}

// Base style of most expected controls. The list view is listed with WS_CHILD alone, without
// WS_VISIBLE.
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

// A missing id reads as empty, the same as an empty string. exists() is the only way to tell
// IDS_EMPTY, which exists, apart from 999, which does not.
TEST(ResourceModule, StringsComeBackExactly) {
    const ResourceModule m(fixture_module());
    ASSERT_TRUE(m.is_loaded()) << m.error();
    // The "s" suffix on the escapes and inline cases makes a std::string of the full literal, so
    // the embedded \0 and the text after it are kept. A plain const char* would stop at the NUL.
    const struct {
        int id;
        std::string text;
    } cases[] = {
        {IDS_GREETING, "Cannot link Resource Dll"},
        {IDS_ESCAPES, "tab\there\nline \\ \"q\" AB\0end"s},
        {IDS_UNICODE, "Größe — 印刷 ✓"},
        {IDS_QUOTES, "say \"hi\""},
        {IDS_LAST, "last"},
        {IDS_EMPTY, ""},
        {999, ""},  // missing: empty, as a missing string must read
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(m.string(c.id), c.text) << "string " << c.id;
    EXPECT_TRUE(m.exists(ResourceType::String, IDS_EMPTY));
    EXPECT_FALSE(m.exists(ResourceType::String, 999));
    // exists() looks at the type as well as the id, so a string id is not found among dialogs.
    EXPECT_FALSE(m.exists(ResourceType::Dialog, IDS_GREETING));
}

TEST(ResourceModule, DialogTemplatesKeepEveryFieldAndControl) {
    const ResourceModule m(fixture_module());
    ASSERT_TRUE(m.is_loaded()) << m.error();
    const auto d = m.dialog(IDD_MAIN);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->id, IDD_MAIN);
    EXPECT_EQ(d->caption, "Printer status");
    // Packing the four geometry fields into tuples compares them in one check with one failure
    // message.
    EXPECT_EQ(std::tuple(d->x, d->y, d->cx, d->cy), std::tuple(10, 20, 200, 120));
    EXPECT_EQ(d->style, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | DS_SETFONT);
    EXPECT_EQ(d->exStyle, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    EXPECT_EQ(d->fontFace, "MS Shell Dlg");
    EXPECT_EQ(d->fontPoints, 8);
    // Expected in source order. The "#401" and "#400" texts name IDI_PICTURE and IDB_PICTURE by
    // number, and IDC_OFFSET appears here as the x coordinate -7.
    const std::vector<ControlTemplate> controls = {
        {-1, "STATIC", "Left", -3, 6, 40, 8, kChild | SS_LEFT | WS_GROUP, 0},
        {-1, "STATIC", "Centre", 5, 16, 40, 8, kChild | SS_CENTER | WS_GROUP | SS_NOPREFIX, 0},
        {1010, "STATIC", "Right", IDC_OFFSET, 26, 40, 8, kChild | SS_RIGHT, WS_EX_STATICEDGE},
        {2, "BUTTON", "&Cancel", 140, 100, 50, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP, 0},
        {1, "BUTTON", "OK", 85, 100, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_DISABLED, 0},
        {IDC_OPTION, "BUTTON", "Check", 5, 40, 60, 10, kChild | BS_CHECKBOX | WS_TABSTOP, 0},
        {1007, "BUTTON", "Auto check", 5, 52, 60, 10, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | BS_LEFTTEXT, 0},
        {1008, "BUTTON", "Radio", 70, 40, 60, 10, kChild | BS_RADIOBUTTON | WS_TABSTOP | WS_GROUP, 0},
        {1009, "BUTTON", "Auto radio", 70, 52, 60, 10, kChild | BS_AUTORADIOBUTTON | WS_TABSTOP, 0},
        {-1, "BUTTON", "Group", 2, 34, 196, 32, kChild | BS_GROUPBOX, 0},
        {IDC_NAME, "EDIT", "", 5, 70, 100, 12, kChild | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
        {IDC_PICTURE, "STATIC", "#401", 170, 5, 0, 0, kChild | SS_ICON, 0},
        {-1, "STATIC", "named", 150, 5, 16, 16, kChild | SS_ICON | SS_CENTERIMAGE, WS_EX_TRANSPARENT},
        {IDC_METER, "KLInkMeterLIB", "", 110, 70, 80, 20, kChild | WS_BORDER, WS_EX_CLIENTEDGE},
        {-1, "STATIC", "#400", 5, 84, 32, 32, kChild | SS_BITMAP | SS_REALSIZEIMAGE, 0},
        {IDC_LIST, "SysListView32", "List", 40, 84, 60, 30, WS_CHILD | LVS_REPORT | LVS_NOCOLUMNHEADER, 0},
        {IDC_PROGRESS, "msctls_progress32", "", 105, 92, 30, 6, kChild | PBS_SMOOTH | 0x2, 0},
    };
    // Asserting the size first keeps the indexing of d->controls in the loop below within range.
    ASSERT_EQ(d->controls.size(), controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(d->controls[i], controls[i]) << "control " << i;

    // Lower-case keywords, rc's default dialog style, and CAPTION adding WS_CAPTION even when empty.
    const DialogTemplate plain{IDD_PLAIN,
                               "",
                               0,
                               0,
                               50,
                               40,
                               WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION,
                               0,
                               "",
                               0,
                               {{1, "EDIT", "", 1, 2, 3, 4, kChild | ES_LEFT | WS_BORDER | WS_TABSTOP, 0}}};
    EXPECT_EQ(m.dialog(IDD_PLAIN), plain);
    // A menu id asked for as a dialog gives nothing.
    EXPECT_FALSE(m.dialog(IDM_TRAY));
}

TEST(ResourceModule, MenusKeepTheirTree) {
    const ResourceModule m(fixture_module());
    ASSERT_TRUE(m.is_loaded()) << m.error();
    // Popup items carry id 0 and hold their children. The separator has empty text, and "Empty" is
    // a popup with no children, which must come back as such and not be dropped.
    const MenuTemplate expected{IDM_TRAY,
                                {
                                    {0,
                                     "&Printer",
                                     MF_POPUP,
                                     {
                                         {IDM_OPEN, "&Open status window", 0, {}},
                                         {IDM_SOUND, "Sound", MF_CHECKED, {}},
                                         {0, "", MF_SEPARATOR, {}},
                                         {IDM_INK, "Ink", MF_OWNERDRAW | MF_GRAYED, {}},
                                         {0,
                                          "More",
                                          MF_POPUP | MF_GRAYED,
                                          {
                                              {IDM_DEEP, "Deep", MF_CHECKED | MF_OWNERDRAW, {}},
                                              {0, "Empty", MF_POPUP, {}},
                                          }},
                                     }},
                                    {IDM_EXIT, "E&xit", 0, {}},
                                }};
    const auto menu = m.menu(IDM_TRAY);
    ASSERT_TRUE(menu);
    EXPECT_EQ(*menu, expected);
    // A dialog id asked for as a menu gives nothing.
    EXPECT_FALSE(m.menu(IDD_MAIN));
}

TEST(ResourceModule, BinaryResourcesAreTheFilesBytes) {
    const ResourceModule m(fixture_module());
    ASSERT_TRUE(m.is_loaded()) << m.error();
    const struct {
        ResourceType type;
        int id;
        std::string bytes;
    } cases[] = {
        {ResourceType::Bitmap, IDB_PICTURE, file_bytes(fixture_file("picture.png"))},
        {ResourceType::Icon, IDI_PICTURE, file_bytes(fixture_file("picture.png"))},
        {ResourceType::Wave, IDW_SOUND, file_bytes(fixture_file("sound.wav"))},
        {ResourceType::RcData, IDR_FILE, file_bytes(fixture_file("data.bin"))},
        {ResourceType::RcData, IDR_INLINE, "\x01\x02\xFFtext\0\0\n\xFF"s},
        {ResourceType::RcData, IDR_EMPTY, ""},
    };
    for (const auto& c : cases) {
        const auto data = m.data(c.type, c.id);
        // IDR_EMPTY must still come back as present data, only zero bytes long. That keeps an
        // empty resource distinct from a missing one.
        ASSERT_TRUE(data) << "resource " << c.id;
        EXPECT_EQ(*data, c.bytes) << "resource " << c.id;
        EXPECT_TRUE(m.exists(c.type, c.id));
    }
    // IDW_SOUND exists, but only as a Wave, so asking for it as a Bitmap fails.
    EXPECT_FALSE(m.data(ResourceType::Bitmap, IDW_SOUND));
    EXPECT_FALSE(m.data(ResourceType::Wave, 12345));
}

TEST(ResourceModule, VersionValuesInSourceOrder) {
    const ResourceModule m(fixture_module());
    ASSERT_TRUE(m.is_loaded()) << m.error();
    // Compared as a whole, so both the order and the contents must match. ProductVersion comes
    // from the build definition VQR_TEST_PRODUCT_VERSION.
    const VersionValues expected = {
        {"CompanyName", "Kalmo"},
        {"FileDescription", "Test resources"},
        {"FileVersion", "1.2.3.4"},
        {"ProductName", "Vequor ✓"},
        {"ProductVersion", VQR_TEST_PRODUCT_VERSION},
        {"LegalCopyright", "Copyright (C) Kalmo"},
    };
    EXPECT_EQ(m.version_values(), expected);
    EXPECT_EQ(m.version_value("FileVersion"), "1.2.3.4");
    // A key absent from the version block reads as empty.
    EXPECT_EQ(m.version_value("Comments"), "");
}

TEST(ResourceModule, EnglishModuleCarriesItsResources) {
    // Checks the real English module rather than the fixture, using its ids 61000 and 61001
    // directly.
    const ResourceModule m(test::lib_dir() / "libvqrres_en.so");
    ASSERT_TRUE(m.is_loaded()) << m.error();
    EXPECT_EQ(m.string(61001), "Cannot link Resource Dll");
    EXPECT_EQ(m.version_value("CompanyName"), "Kalmo");
    EXPECT_EQ(m.version_value("ProductVersion"), VQR_TEST_PRODUCT_VERSION);
    EXPECT_EQ(m.data(ResourceType::Bitmap, 61000), file_bytes(test::source_dir() / "resources/en/printer.png"));
    EXPECT_EQ(m.data(ResourceType::Wave, 61000), file_bytes(test::source_dir() / "resources/en/beep.wav"));
}

// Four threads share one const module and make 200 rounds each of string, dialog and menu reads.
// Mismatches are counted in an atomic and checked only after every thread has joined.
TEST(ResourceModule, ReadsFromManyThreadsAtOnce) {
    const ResourceModule m(fixture_module());
    ASSERT_TRUE(m.is_loaded()) << m.error();
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (m.string(IDS_GREETING) != "Cannot link Resource Dll" || !m.dialog(IDD_MAIN) || !m.menu(IDM_TRAY))
                    ++mismatches;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches, 0);
}

TEST(ResourceModule, MovedModuleKeepsItsResources) {
    ResourceModule a(fixture_module());
    // before views memory owned by a. It still reads correctly after the move only if the move
    // hands that memory to b rather than freeing it.
    const std::string_view before = *a.data(ResourceType::Wave, IDW_SOUND);
    ResourceModule b = std::move(a);
    EXPECT_EQ(b.data(ResourceType::Wave, IDW_SOUND), before);
    EXPECT_EQ(b.string(IDS_GREETING), "Cannot link Resource Dll");
    // Assigning a default-constructed module leaves it unloaded, and every string then reads
    // empty.
    a = ResourceModule();
    EXPECT_FALSE(a.is_loaded());
    EXPECT_EQ(a.string(IDS_GREETING), "");
}

// The module is an ordinary shared object whose exported blob is the section the loader reads.
TEST(ResourceModule, ModuleIsALoadableSharedObject) {
    // Takes the resource section from the file image, then loads the same file with dlopen. The
    // exported symbol must point at bytes equal to that section over the section's full size.
    const std::string image = file_bytes(fixture_module());
    std::string error;
    const auto section = elf::section_in_image(image, kBlobSection, error);
    ASSERT_TRUE(section) << error;
    void* handle = dlopen(fixture_module().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const void* symbol = dlsym(handle, std::string(kBlobSymbol).c_str());
    ASSERT_NE(symbol, nullptr) << dlerror();
    EXPECT_EQ(std::string_view(static_cast<const char*>(symbol), section->size()), *section);
    dlclose(handle);
}

// A copy of the fixture module changed by `damage`, which gets the file bytes, the offset of the
// resource section and its directory.
fs::path damaged_copy(const std::function<void(std::string&, std::size_t, const std::vector<BlobView>&)>& damage) {
    // Uses EXPECT rather than ASSERT because Google Test's ASSERT macros can only be used in
    // functions returning void. Every call writes the same damaged.so, so each case must load it
    // before the next case is made.
    std::string image = file_bytes(fixture_module());
    std::string error;
    const auto section = elf::section_in_image(image, kBlobSection, error);
    EXPECT_TRUE(section) << error;
    const auto views = parse_blob(*section, error);
    EXPECT_TRUE(views) << error;
    // The section is a view into image, so this pointer difference is its file offset. The damage
    // lambdas write relative to this offset.
    const std::size_t offset = static_cast<std::size_t>(section->data() - image.data());
    damage(image, offset, *views);
    const fs::path path = test::test_root() / "damaged.so";
    EXPECT_TRUE(write_file(path, image));
    return path;
}

// Index in the directory of the first entry of `type`.
std::size_t entry_of(const std::vector<BlobView>& views, ResourceType type) {
    // When no entry of the type exists it records a failure and returns 0, so the caller then
    // damages the first entry instead.
    for (std::size_t i = 0; i < views.size(); ++i)
        if (views[i].type == type) return i;
    ADD_FAILURE() << "no entry of the type";
    return 0;
}

// Little-endian with no bounds check: byte i gets bits 8i to 8i+7, so 0x10000000 is written as 00
// 00 00 10. The bytes at at through at+3 must lie inside image.
void put_u32(std::string& image, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(v >> (8 * i));
}

// The damage offsets follow the layout these cases rely on. The header is 16 bytes, with the
// version byte at 4 and the entry count at 8, and 16-byte directory entries follow it.
TEST(ResourceModule, LoadFailuresAreClear) {
    const struct {
        const char* name;
        std::function<fs::path()> make;
        const char* error;
    } cases[] = {
        {"relative path", [] { return fs::path("lib/VQRRES_FIXTURE.DLL"); }, "not absolute"},
        {"missing file", [] { return test::test_root() / "none.so"; }, "not found"},
        {"directory", [] { return test::test_root(); }, "not found"},
        {"not ELF",
         [] {
             // A file of five ASCII bytes, which cannot carry an ELF header.
             write_file(test::test_root() / "text.so", "hello");
             return test::test_root() / "text.so";
         },
         "not an ELF file"},
        {"ELF without resources", [] { return self_exe_path(); }, "no .vqr.resources section"},
        {"truncated file",
         [] {
             // Keeps only the first half of the fixture, so the section data runs past the end of
             // the file. Only "ELF" is required in the message.
             const std::string image = file_bytes(fixture_module());
             write_file(test::test_root() / "cut.so", std::string_view(image).substr(0, image.size() / 2));
             return test::test_root() / "cut.so";
         },
         "ELF"},
        {"bad magic", [] { return damaged_copy([](std::string& img, std::size_t at, auto&) { img[at] = 'X'; }); },
         "no valid header"},
        {"format version",
         [] { return damaged_copy([](std::string& img, std::size_t at, auto&) { img[at + 4] = 2; }); },
         "format version 2"},
        {"entry count too large",
         [] { return damaged_copy([](std::string& img, std::size_t at, auto&) { put_u32(img, at + 8, 0x10000000); }); },
         "truncated"},
        {"entry outside the data",
         [] {
             // Overwrites the u32 at byte 8 of the first entry with a value near 2^32, which must
             // be reported as lying outside the resource data.
             return damaged_copy(
                 [](std::string& img, std::size_t at, auto&) { put_u32(img, at + 16 + 8, 0xFFFFFFF0); });
         },
         "outside the resource data"},
        {"entries out of order",
         [] { return damaged_copy([](std::string& img, std::size_t at, auto&) { img[at + 16 + 16] = 0; }); },
         "not sorted"},
        {"damaged dialog",
         [] {
             return damaged_copy([](std::string& img, std::size_t at, const std::vector<BlobView>& views) {
                 // Overwrites the u32 at byte 12 of the dialog's entry with 3. The dialog's
                 // loading must then fail, and the error must name id 200 and type 5.
                 put_u32(img, at + 16 + 16 * entry_of(views, ResourceType::Dialog) + 12, 3);
             });
         },
         "resource 200 of type 5 is damaged"},
        {"damaged menu",
         [] {
             return damaged_copy([](std::string& img, std::size_t, const std::vector<BlobView>& views) {
                 // The menu bar's item count, made far larger than the data.
                 const BlobView& menu = views[entry_of(views, ResourceType::Menu)];
                 // menu.data points into img, so the difference is the file offset of the menu's
                 // own data. The item count sits at its start.
                 put_u32(img, static_cast<std::size_t>(menu.data.data() - img.data()), 0x7FFFFFFF);
             });
         },
         "resource 300 of type 4 is damaged"},
    };
    // SCOPED_TRACE adds the case name to every failure inside the loop. Each module must fail to
    // load with the expected substring in its error and then answer every query with empty
    // results.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ResourceModule m(c.make());
        EXPECT_FALSE(m.is_loaded());
        EXPECT_NE(m.error().find(c.error), std::string::npos) << m.error();
        EXPECT_EQ(m.string(IDS_GREETING), "");
        EXPECT_FALSE(m.dialog(IDD_MAIN));
        EXPECT_TRUE(m.version_values().empty());
    }
}

}  // namespace
}  // namespace vqr::platform::res
