#include "sim/printer/printer_state.h"

#include "platform/core/format.h"
#include "sim/package/package.h"

namespace vqr::sim::printer {

namespace {

// Local printers answer status on the first three channels and commands on the first; a
// network printer adds the SNMP-capable channel 0x00000004 in front.
const std::vector<Channel> kLocalChannels = {
    {0x10000005, 0x0007, std::nullopt},
    {0x10010003, 0x0004, std::nullopt},
    {0x10000003, 0x0004, ReplyForm::text},
    {kShortFormChannel, 0x0004, std::nullopt},
};

}  // namespace

PrinterState default_state(const std::string& name) {
    PrinterState s;
    s.name = name;
    // The installed printers report the model the package registers its driver for.
    s.model = std::string(sim::kModelId);
    // The model's four cartridge positions in their order, so each meter is named as on a real
    // printer: yellow, black, light cyan and light magenta.
    s.inks = {
        {0x05, 0x03, 80, std::nullopt},
        {0x01, 0x00, 70, std::nullopt},
        {0x06, 0x04, 60, std::nullopt},
        {0x07, 0x05, 50, std::nullopt},
    };
    for (std::uint16_t slot = 1; slot <= 4; ++slot) {
        s.chips.push_back({0x18, 0x05, static_cast<std::uint16_t>(0x0100 + slot), static_cast<std::uint16_t>(0x0200 + slot),
                           0x01, static_cast<std::uint8_t>(slot), "VQR"});
    }
    return s;
}

std::vector<Channel> effective_channels(const PrinterState& s) {
    if (s.channels) return *s.channels;
    std::vector<Channel> list;
    if (s.network) list.push_back({kNetworkChannel, 0x8007, std::nullopt});
    for (Channel c : kLocalChannels) {
        if (s.network) c.mode |= 0x8000;
        list.push_back(c);
    }
    return list;
}

ReplyForm reply_form(const Channel& c) {
    if (c.form) return *c.form;
    return c.id == kShortFormChannel ? ReplyForm::short_tagged : ReplyForm::binary;
}

std::string device_id(const PrinterState& s) {
    if (s.device_id) return *s.device_id;
    return platform::format("MFG:VQR;CMD:VQRL,ST2%s;MDL:%s;", s.print_server ? ",D4" : "", s.model.c_str());
}

const std::vector<std::string>& entry_point_names() {
    static const std::vector<std::string> names = {
        "TWInitialize",  "TWRelease",       "TWGetDeviceID",   "TWGetAvailableChannel",
        "TWOpenChannel", "TWCloseChannel",  "TWSetOption",     "TWGetOption",
        "TWReceiveCancel", "TWGetStatus",   "TWReceive",       "TWSend",
    };
    return names;
}

}  // namespace vqr::sim::printer
