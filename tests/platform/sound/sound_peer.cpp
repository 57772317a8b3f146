// Helper program of the sound tests: a process with a window that asks for sounds.
//   sound_peer LABEL...   plays a short sound under each label (a label "broken" gets bytes that
//                         are no WAVE file), then serves its window until it is closed; exit 0
#include <string>

#include "platform/sound/player.h"
#include "platform/ui/loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "tests/platform/sound/wav_bytes.h"

namespace ui = vqr::platform::ui;

int main(int argc, char** argv) {
    ui::WindowParams params;
    params.caption = "sound peer";
    params.proc = [](ui::Hwnd h, ui::Uint m, ui::WParam w, ui::LParam l) -> ui::LResult {
        if (m != ui::WM_CLOSE) return ui::def_window_proc(h, m, w, l);
        ui::destroy_window(h);
        ui::post_quit_message(0);
        return 0;
    };
    if (ui::create_window(params) == 0) return 2;
    // No ALSA configuration knows this device: the test must not depend on a sound card.
    vqr::platform::sound::Player player("vqr_no_such_device");
    for (int i = 1; i < argc; ++i) {
        const std::string label = argv[i];
        player.play(label == "broken" ? std::string("RIFF") : vqr::test::wav::file({}, 800), label);
    }
    return ui::run_message_loop({});
}
