// Tray icons without a notification area, keys held by automation, opening through the desktop
// (a real stand-in opener program on PATH) and the "--screenshot DIR" run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/file.h"
#include "platform/ui/automation.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screenshot_run.h"
#include "platform/ui/shell.h"
#include "platform/ui/tray_icon.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/sample_dialog.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
namespace am = platform::ui::automation;
using ui::Hwnd;

// Ten-second ceiling for every pump and wait of these tests.
constexpr int kWaitMs = 10000;
// The automation calls below look up icons and keys by this process's id.
const std::uint32_t kSelf = platform::current_process_id();
constexpr ui::Uint kIconMessage = ui::WM_USER + 100;

// The offscreen platform has no notification area, yet the icon is still recorded, reported to
// automation with inTray false, and its mouse events are delivered as callback messages.
TEST(UiTray, AnIconWithoutNotificationAreaIsRecordedAndReportsTheMouse) {
    Recorder window;
    ui::NotifyIconData data;
    data.hwnd = window.hwnd;
    data.id = 7;
    data.flags = ui::NIF_MESSAGE | ui::NIF_ICON | ui::NIF_TIP;
    data.callbackMessage = kIconMessage;
    data.icon = ui::Image::decode(sample::png_of(16, 16, sample::kPictureColour));
    data.tip = "Printer ready";
    EXPECT_FALSE(ui::is_tray_available()) << "the offscreen platform has no notification area";
    ASSERT_TRUE(ui::shell_notify_icon(ui::NIM_ADD, data));
    EXPECT_FALSE(ui::shell_notify_icon(ui::NIM_ADD, data)) << "the icon exists";
    // With only NIF_TIP set, the modify changes just the tip; the icon and callback message stay
    // from the add, which hasIcon confirms below.
    data.flags = ui::NIF_TIP;
    data.tip = "Out of paper";
    ASSERT_TRUE(ui::shell_notify_icon(ui::NIM_MODIFY, data));

    std::vector<am::TrayIconInfo> icons;
    // Automation runs on a second thread while this thread pumps, since the callback messages
    // reach the window only through the pump.
    std::thread driver([&] {
        icons = am::tray_icons(kSelf);
        am::tray_mouse(window.hwnd, 7, ui::WM_LBUTTONDBLCLK);
        am::tray_mouse(window.hwnd, 7, ui::WM_RBUTTONDOWN);
    });
    ASSERT_TRUE(pump_until([&] { return window.received(kIconMessage).size() == 2; }, kWaitMs));
    driver.join();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hwnd, window.hwnd);
    EXPECT_EQ(icons[0].id, 7u);
    EXPECT_EQ(icons[0].tip, "Out of paper");
    EXPECT_TRUE(icons[0].hasIcon);
    EXPECT_FALSE(icons[0].inTray);
    const auto got = window.received(kIconMessage);
    // wParam carries the icon's id (7) and lParam the mouse message, in the order they were
    // driven.
    EXPECT_EQ(got[0].wParam, 7u);
    EXPECT_EQ(got[0].lParam, static_cast<ui::LParam>(ui::WM_LBUTTONDBLCLK));
    EXPECT_EQ(got[1].lParam, static_cast<ui::LParam>(ui::WM_RBUTTONDOWN));

    // Id 8 was never added, so there is nothing to click.
    EXPECT_FALSE(am::tray_mouse(window.hwnd, 8, ui::WM_RBUTTONDOWN)) << "no such icon";
    ASSERT_TRUE(ui::shell_notify_icon(ui::NIM_DELETE, data));
    // Once the icon is deleted, modifying it fails and automation lists none.
    EXPECT_FALSE(ui::shell_notify_icon(ui::NIM_MODIFY, data));
    EXPECT_TRUE(am::tray_icons(kSelf).empty());
    data.hwnd = 0x12345;
    EXPECT_FALSE(ui::shell_notify_icon(ui::NIM_ADD, data)) << "not a window of this process";
}

// Destroying the window removes its icons with no NIM_DELETE.
TEST(UiTray, AWindowsIconsGoWithIt) {
    auto window = std::make_unique<Recorder>();
    ui::NotifyIconData data;
    data.hwnd = window->hwnd;
    data.flags = ui::NIF_MESSAGE;
    data.callbackMessage = kIconMessage;
    ASSERT_TRUE(ui::shell_notify_icon(ui::NIM_ADD, data));
    window.reset();
    EXPECT_TRUE(am::tray_icons(kSelf).empty());
}

// Each hold_keys call replaces the whole held set: the second call keeps only SPACE, and the empty
// list releases everything.
TEST(UiKeys, KeysHeldByAutomationAreDownUntilReleased) {
    Recorder window;  // the window layer runs
    ASSERT_TRUE(am::hold_keys(kSelf, {ui::VK_CONTROL, ui::VK_SHIFT, ui::VK_SPACE}));
    for (int vk : {ui::VK_CONTROL, ui::VK_SHIFT, ui::VK_SPACE}) EXPECT_TRUE(ui::is_key_down(vk)) << vk;
    EXPECT_FALSE(ui::is_key_down(ui::VK_MENU));
    ASSERT_TRUE(am::hold_keys(kSelf, {ui::VK_SPACE}));
    EXPECT_FALSE(ui::is_key_down(ui::VK_CONTROL));
    EXPECT_TRUE(ui::is_key_down(ui::VK_SPACE));
    ASSERT_TRUE(am::hold_keys(kSelf, {}));
    EXPECT_FALSE(ui::is_key_down(ui::VK_SPACE));
}

// A stand-in for the desktop's opener and for a program: each appends its arguments, one per
// line, then "--", to a log file of the test's root, in a single write.
class OpenerOnPath : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = test_root() / "opener-bin";
        std::filesystem::create_directories(bin_);
        log_ = test_root() / "opened.log";
        // One printf, so runs that overlap never interleave their lines in the log.
        script_ = "#!/bin/sh\nprintf '%s\\n' \"$@\" -- >> '" + log_.string() + "'\n";
        write_script(bin_ / "xdg-open");
        saved_path_ = ::getenv("PATH") ? ::getenv("PATH") : "";
        ::setenv("PATH", (bin_.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

    // Mode 0700 makes the script executable for its owner, so it can be run directly as a program.
    void write_script(const std::filesystem::path& path) const {
        ASSERT_TRUE(platform::write_file(path, script_));
        ::chmod(path.c_str(), 0700);
    }

    // The argument lists logged so far, once `count` have arrived.
    std::vector<std::vector<std::string>> runs(std::size_t count) const {
        // Each poll rereads the log from the start: lines up to a "--" form one run, so "a", "b",
        // "--", "c", "--" gives {{a, b}, {c}}. On time-out whatever was read is returned, and the
        // caller's size check then fails.
        std::vector<std::vector<std::string>> out;
        wait_until([&] {
            out.clear();
            std::ifstream in(log_);
            std::vector<std::string> run;
            for (std::string line; std::getline(in, line);) {
                if (line == "--") {
                    out.push_back(run);
                    run.clear();
                } else {
                    run.push_back(line);
                }
            }
            return out.size() >= count;
        }, kWaitMs);
        return out;
    }

    std::filesystem::path bin_, log_;
    std::string script_, saved_path_;
};

// Makes `dir` the working folder for the life of the object.
class WorkingFolder {
public:
    // The old folder is saved before the change so that the destructor can restore it.
    explicit WorkingFolder(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingFolder() { std::filesystem::current_path(saved_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path saved_;
};

TEST_F(OpenerOnPath, DocumentsAndAddressesGoToTheOpenerAndProgramsStartThemselves) {
    const std::filesystem::path program = test_root() / "tool.sh";
    write_script(program);
    const std::filesystem::path help = test_root() / "help dir";
    std::filesystem::create_directories(help);
    ASSERT_TRUE(platform::write_file(help / "index.html", "<html></html>"));

    // An address goes to the opener alone; the "/ignored" parameters do not appear in its run.
    EXPECT_TRUE(ui::shell_open("https://shop.invalid/ink?model=T100", "/ignored"));
    // A program starts itself, and its parameter string is split like a command line, the quotes
    // keeping "VQR Test 1" one argument.
    EXPECT_TRUE(ui::shell_open(program.string(), "/P \"VQR Test 1\" /X"));
    {
        // Nothing runs from the working folder, even a program lying there.
        const WorkingFolder here(test_root());
        // Every relative target is refused, even tool.sh, which does exist in the working folder;
        // "-rf" would otherwise reach the opener as an option.
        for (const char* relative : {"tool.sh", "./tool.sh", "-rf", "C:tool.sh", "help dir/index.html"})
            EXPECT_FALSE(ui::shell_open(relative, "")) << relative;
    }
    EXPECT_TRUE(ui::open_html_help(help, 15));
    EXPECT_FALSE(ui::open_html_help(test_root() / "missing.html", std::nullopt));
    // The failed calls start nothing, so exactly three runs are awaited.
    EXPECT_FALSE(ui::shell_open("", ""));

    const auto got = runs(3);
    ASSERT_EQ(got.size(), 3u);
    // Started one after the other, they may finish in any order.
    const std::vector<std::vector<std::string>> wanted = {
        {"https://shop.invalid/ink?model=T100"},
        {"/P", "VQR Test 1", "/X"},
        {"file://" + (help / "index.html").lexically_normal().string() + "#topic15"},
    };
    // w is taken by value so that escaping edits a copy; the expected file address has spaces as
    // %20, so "help dir" becomes "help%20dir".
    for (auto w : wanted) {
        if (w.size() == 1 && w[0].starts_with("file://")) {
            std::string escaped;
            for (char c : w[0]) escaped += c == ' ' ? std::string("%20") : std::string(1, c);
            w[0] = escaped;
        }
        EXPECT_NE(std::find(got.begin(), got.end(), w), got.end()) << w[0];
    }
}

// The option and its folder are removed from the arguments; a lone "--screenshot" with no folder
// is left in place and gives no folder.
TEST(UiScreenshotRun, TheOptionIsTakenAndWindowsAreSavedAndClosed) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> dir;
        std::vector<std::string> rest;
    };
    const Case cases[] = {
        {{"/P", "x", "--screenshot", "shots", "/R"}, "shots", {"/P", "x", "/R"}},
        {{"/P"}, std::nullopt, {"/P"}},
        {{"--screenshot"}, std::nullopt, {"--screenshot"}},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        const auto dir = ui::take_screenshot_option(args);
        EXPECT_EQ(dir ? std::optional<std::string>(dir->string()) : std::nullopt, c.dir);
        EXPECT_EQ(args, c.rest);
    }
    // A dialog id gives dialog-ID.png; otherwise the caption with unsafe characters turned into
    // '_' (": " to "__", "/" to "_", dots kept); otherwise the handle as eight hex digits.
    EXPECT_EQ(ui::screenshot_name(5, 104, "Version"), "dialog-104.png");
    EXPECT_EQ(ui::screenshot_name(5, 0, "Ink: ../low"), "Ink__.._low.png");
    EXPECT_EQ(ui::screenshot_name(0x100001, 0, ""), "window-00100001.png");

    ui::WindowParams params;
    params.caption = "Tray window";
    params.visible = true;
    params.rect = ui::Rect{0, 0, 120, 80};
    params.proc = ui::def_window_proc;
    const Hwnd hwnd = ui::create_window(params);
    ASSERT_NE(hwnd, 0u);
    const std::filesystem::path dir = test_root() / "shots";
    // The shot runs from the pump after 50 ms, saves the window under its caption's name and
    // closes it.
    ASSERT_TRUE(ui::schedule_screenshots(dir, 50));
    ASSERT_TRUE(pump_until([&] { return !ui::is_window(hwnd); }, kWaitMs)) << "closed after its shot";
    EXPECT_TRUE(std::filesystem::exists(dir / "Tray_window.png"));
}

}  // namespace
}  // namespace vqr::test
