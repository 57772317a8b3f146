// vqrprogsvc: the spooler-side progress service stand-in. Serves the progress interface over
// ncalrpc (this root) and over the named pipe "\pipe\SERVICE" on TCP until SIGINT or SIGTERM.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rpc/server.h"
#include "platform/rpc/transport.h"
#include "progress/klma.h"
#include "sim/progress/service_dispatcher.h"

namespace {

// Printed for an unknown option, a missing value or a bad port, always with exit code 2.
constexpr const char* kUsage =
    "usage: vqrprogsvc [--service NAME] [--listen ADDRESS] [--port N] [--calls FILE]\n"
    "  --service NAME   pipe \\pipe\\NAME (default KALMO_PM_RPCV2_01)\n"
    "  --listen ADDRESS numeric address of the pipe listener (default 127.0.0.1); clients\n"
    "                   anywhere must prove the user's pipe secret (<root>/rpc/pipe.key)\n"
    "  --port N         TCP port (default $VQR_RPC_PIPE_PORT or 4455; 0 = any)\n"
    "  --calls FILE     append a line per job information call: its name, type and length\n";

// Lets the unique_ptr close the calls file on every return path, including the early error exits.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

int main(int argc, char** argv) {
    std::string service = vqr::klma_rpc::kDefaultService;
    std::string address = "127.0.0.1";
    unsigned port = vqr::platform::rpc::pipe_port();
    std::unique_ptr<std::FILE, FileCloser> calls;
    // Options come in pairs, so an option at the end with no value ("vqrprogsvc --port") is a
    // usage error. A repeated option overrides the earlier one, and a second --calls closes the
    // first file.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        const std::string_view value = argv[++i];
        if (option == "--service") service = value;
        else if (option == "--listen") address = value;
        else if (option == "--calls") {
            // Opened for appending, so lines from earlier runs are kept.
            calls.reset(std::fopen(std::string(value).c_str(), "a"));
            if (!calls) {
                std::fprintf(stderr, "vqrprogsvc: cannot open %s (%s)\n", std::string(value).c_str(), std::strerror(errno));
                return 1;
            }
        }
        else if (option == "--port") {
            // Rejects a sign, an empty value, trailing text such as "80x" and overflow of
            // unsigned. "70000" parses but fails the 65535 check.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc{} || end != value.data() + value.size() || port > 65535) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Signals are taken synchronously by this thread; the server's threads never see them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // This has to come before the server is built, because threads it creates inherit this mask. A
    // thread without it could take the default action and end the process without stop().
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    // The dispatcher gets a FILE* that is null without --calls. `calls` is declared earlier, so it
    // is destroyed after the dispatcher and server.
    vqr::sim::progress::ServiceDispatcher dispatcher(calls.get());
    const auto iface =
        vqr::platform::rpc::SyntaxId{*vqr::platform::rpc::Uuid::parse(vqr::klma_rpc::kInterfaceUuid), 1, 0};
    vqr::platform::rpc::Server server(iface, vqr::klma_rpc::kProcedureCount, dispatcher);
    // The returned port is 0 on failure. With --port 0 it is the port actually chosen, which is
    // why "ready" prints `bound` and not `port`.
    const std::uint16_t bound =
        server.listen_pipe("\\pipe\\" + service, address, static_cast<std::uint16_t>(port));
    // Both listeners are tried, and if either one fails the program exits 1.
    if (!server.listen_local("") || bound == 0) {
        std::fprintf(stderr, "vqrprogsvc: cannot listen (%s)\n", std::strerror(errno));
        return 1;
    }
    std::printf("ready %u\n", bound);
    // The flush makes the ready line visible at once to a parent reading stdout through a pipe,
    // where it would otherwise sit in the buffer.
    std::fflush(stdout);
    int signal = 0;
    // Blocks until SIGINT or SIGTERM; which one came is not used.
    sigwait(&stop, &signal);
    server.stop();
    return 0;
}
