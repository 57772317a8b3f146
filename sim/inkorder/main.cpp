// vqrinkorder: the ink-order program stand-in, installed as the driver's "DepExe". The status
// window starts it with "/FU" and a command file (UTF-16, one option a line: "/A", the notify code
// "/T", the printer "/P", driver "/D", model "/M", port "/O", the remaining amounts "/L", colour
// numbers "/N" and ink codes "/IC"); the tray menu starts it with "MENU". It deletes the command
// file and records what it was asked (requests.h), which is what tests, the gallery and the demo
// look at.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "foundation/cmdline/command_info.h"
#include "platform/core/clock.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "sim/inkorder/requests.h"
#include "sim/runner/runner_options.h"

namespace {

constexpr int kExitRecorded = 0;
constexpr int kExitUsage = 2;

std::optional<vqr::sim::inkorder::Request> read_request(const std::vector<std::string>& args) {
    if (args.size() == 1 && vqr::platform::equals_nocase(args[0], "MENU"))
        return vqr::sim::inkorder::Request{{"mode", "MENU"}};
    vqr::CommandInfo info;
    if (args.empty() || !info.parse(vqr::sim::option_line(args))) return std::nullopt;
    vqr::sim::inkorder::Request request{{"printer", info.m_szPrinterName},
                                        {"driver", info.m_szDriverName},
                                        {"model", info.m_szModelID},
                                        {"port", info.m_szPortName}};
    struct Option {
        const char* option;
        const char* field;
    };
    constexpr Option kOptions[] = {{"T", "mode"}, {"L", "levels"}, {"N", "colours"}, {"IC", "codes"}};
    for (const vqr::CommandOption& option : info.m_aOptions) {
        const std::string name = vqr::platform::utf16_to_utf8(option.m_strName);
        for (const Option& o : kOptions) {
            if (vqr::platform::equals_nocase(name, o.option))
                request[o.field] = vqr::platform::utf16_to_utf8(option.m_strValue);
        }
    }
    if (request["printer"].empty() || request["mode"].empty()) return std::nullopt;
    return request;
}

}  // namespace

int main(int argc, char** argv) {
    // The command file is read from the root's temporary folder, so the root is checked first.
    if (vqr::platform::report_root_problem("vqrinkorder")) return kExitUsage;
    const std::optional<vqr::sim::inkorder::Request> request =
        read_request(std::vector<std::string>(argv + 1, argv + argc));
    if (!request) {
        std::fputs("usage: vqrinkorder MENU | /FU \"command file\" (with /A /T /P /D /M /O /L /N /IC)\n", stderr);
        return kExitUsage;
    }
    return vqr::sim::inkorder::record(vqr::platform::current_process_id(), *request) ? kExitRecorded : kExitUsage;
}
