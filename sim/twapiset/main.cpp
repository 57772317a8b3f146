// The stand-in set-up program of the link library:
//   twapiset.exe /Act=Ch /TWP=A:NC /Ret=WM:<window hex>;<message hex> /Agt=On|Off
// "/Act=Ch" changes the status agent: it allows monitoring through the agent ("AllowMonitoring"
// of the agent's machine key, 1 on, 0 off), then posts the message to the window (wParam 0,
// lParam 0 done or 1 failed). Exit code 0 done, 1 failed, 2 bad options.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/config/registry_key.h"
#include "platform/core/root.h"
#include "platform/ui/messages.h"

namespace {

constexpr const char* kAgentKey = "Software\\KALMO\\TWPrinter4\\SAgent4";

std::optional<std::uint32_t> hex(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'
                              ? c - '0'
                              : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1));
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (vqr::platform::report_root_problem("twapiset")) return 2;
    std::optional<bool> on;
    std::optional<std::uint32_t> window, message;
    bool change = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "/Act=Ch") change = true;
        if (arg == "/Agt=On") on = true;
        if (arg == "/Agt=Off") on = false;
        if (arg.rfind("/Ret=WM:", 0) == 0) {
            const std::string_view pair = arg.substr(8);
            const std::size_t semicolon = pair.find(';');
            if (semicolon != std::string_view::npos) {
                window = hex(pair.substr(0, semicolon));
                message = hex(pair.substr(semicolon + 1));
            }
        }
    }
    if (!change || !on) {
        std::fprintf(stderr, "usage: twapiset /Act=Ch /TWP=A:NC [/Ret=WM:<window>;<message>] /Agt=On|Off\n");
        return 2;
    }
    const bool done =
        vqr::RegistryKey(vqr::HKEY_LOCAL_MACHINE, kAgentKey, true).writeDword("AllowMonitoring", *on ? 1 : 0);
    if (window && message) vqr::platform::ui::post_message(*window, *message, 0, done ? 0 : 1);
    return done ? 0 : 1;
}
