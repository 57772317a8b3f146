/*
 * Drives one monitoring session through the loaded exports: the constructor starts it and checks
 * channel and model, poll reads status, text and inks, and the destructor ends it only if it
 * started. The session holds a reference to the exports table, which must outlive it.
 */
#include "tools/vqrstat/monitor_session.h"

#include "platform/core/text.h"

namespace vqr::tools::vqrstat {

using namespace vqr::platform;

namespace {

constexpr int kTextUnits = 4096;
constexpr int kNameUnits = 260;

// Reads up to the first NUL, so the unused tail of a fixed buffer is dropped.
std::string narrow(const std::u16string& buffer) { return utf16_to_utf8(buffer.c_str()); }

}  // namespace

monitor_session::monitor_session(const monitor_exports& exports, const printer_identity& printer,
                                 std::vector<std::string>& warnings)
    : exports_(exports) {
    const std::u16string name = utf8_to_utf16(printer.printer), driver = utf8_to_utf16(printer.driver),
                         port = utf8_to_utf16(printer.port), model = utf8_to_utf16(printer.model);
    if (exports_.monitoring_start(0, name.c_str(), driver.c_str(), port.c_str(), model.c_str(), nullptr, nullptr,
                                  nullptr) != 0) {
        // A start that failed may still have taken its reference on the link library.
        exports_.monitoring_end();
        return;
    }
    opened_ = true;
    // A channel failure does not close the session: it stays opened and polls go on, with a
    // warning that depends on whether any channel was reported.
    if (exports_.get_channel(&channel_) != 0)
        warnings.push_back(channel_ == 0 ? "no status channel found" : "the status channel does not open");
    if (exports_.check_model_id() == 2) warnings.push_back("the printer reports another model than " + printer.model);
}

monitor_session::~monitor_session() {
    if (opened_) exports_.monitoring_end();
}

std::optional<unsigned> monitor_session::interval() const {
    int network = 0;
    const int timer = exports_.get_timer_value(channel_, &network);
    // A timer of 0 or less gives nullopt so the caller falls back to its default; e.g. 30 gives 30
    // seconds.
    if (timer <= 0) return std::nullopt;
    return static_cast<unsigned>(timer);
}

poll_result monitor_session::poll() const {
    poll_result r;
    r.result = exports_.get_status(1, &r.popup, &r.sound, &r.printing, &r.real, &r.simple);
    std::u16string text(kTextUnits, u'\0'), message(kTextUnits, u'\0');
    if (exports_.last_status_text(text.data(), kTextUnits, message.data(), kTextUnits) == 0) {
        r.text = narrow(text);
        r.message = narrow(message);
    }
    // Inks are read by index from 0 until the export fails; e.g. four inks take five calls and
    // leave four readings.
    for (int i = 0;; ++i) {
        ink_reading ink;
        std::u16string ink_name(kNameUnits, u'\0');
        if (exports_.last_status_ink(i, &ink.code, &ink.level, ink_name.data(), kNameUnits) != 0) break;
        ink.name = narrow(ink_name);
        r.inks.push_back(ink);
    }
    return r;
}

}  // namespace vqr::tools::vqrstat
