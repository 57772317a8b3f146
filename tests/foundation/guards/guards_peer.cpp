// Helper program of the map file tests, a real second process:
//   guards_peer PRINTER KIND RESULT
// registers like a program whose window exists only after its check: the placeholder -1 first,
// then its window through SethWindow. Writes "<result> <found window> <own window>" to RESULT;
// when registered, serves until WM_CLOSE, then clears its slot and exits 0.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/guards/map_file.h"
#include "platform/core/file.h"
#include "platform/core/format.h"
#include "platform/ui/loop.h"
#include "platform/ui/window.h"

namespace ui = vqr::platform::ui;
using vqr::platform::format;
using vqr::platform::write_file;

namespace {

constexpr std::uint32_t kPlaceholder = 0xFFFFFFFF;

int run_window(const std::string& printer, int kind, const std::string& result) {
    vqr::MapHandle map;
    std::uint32_t found = 0;
    const int check = vqr::MultiExecuteCheck(printer, "", kind, kPlaceholder, &found, &map);
    ui::Hwnd hwnd = 0;
    if (check == vqr::MAP_REGISTERED) {
        ui::WindowParams params;
        params.caption = "guards peer";
        params.proc = [&](ui::Hwnd h, ui::Uint m, ui::WParam w, ui::LParam l) -> ui::LResult {
            if (m != ui::WM_CLOSE) return ui::def_window_proc(h, m, w, l);
            vqr::ClearMapSlot(map, printer, "", kind);
            ui::destroy_window(h);
            ui::post_quit_message(0);
            return 0;
        };
        hwnd = ui::create_window(params);
        if (hwnd == 0 || vqr::SethWindow(printer, "", hwnd, kind) != 0) return 3;
    }
    if (!write_file(result, format("%d %u %u\n", check, found, hwnd))) return 4;
    return check == vqr::MAP_REGISTERED ? ui::run_message_loop({}) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4) return run_window(argv[1], std::atoi(argv[2]), argv[3]);
    return 64;
}
