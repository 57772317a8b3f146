#pragma once
// The virtual printer's state: what `vqrsim printer` sets and the virtual link library answers
// from. Kept in one text file per printer under the root (see state_store.h).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vqr::sim::printer {

// How a status channel renders the status.
enum class ReplyForm { binary, text, short_tagged };

struct Channel {
    std::uint32_t id = 0;
    std::uint16_t mode = 0;
    std::optional<ReplyForm> form;  // unset: by identifier (0x02000001 short, others binary)
};

// Remaining amounts that are not numbers: 0x100 + the byte of the binary form.
inline constexpr std::uint16_t kLevelNotAvailable = 0x16E;  // 'n', text "NA"
inline constexpr std::uint16_t kLevelReadError = 0x172;     // 'r', text "RE"
inline constexpr std::uint16_t kLevelWriteError = 0x177;    // 'w', text "WE"
inline constexpr std::uint16_t kLevelChipInvalid = 0x169;   // 'i', text "CI"

struct Ink {
    std::uint8_t code = 0;
    std::uint8_t colour = 0;
    // 0-100 a percentage (values up to 255 are sent as they are), or one of the kLevel words.
    std::uint16_t level = 0;
    std::optional<std::uint8_t> extra;  // set: the ink field uses 4-byte entries
};

// One cartridge's chip, answered to the chip read command.
struct Chip {
    std::uint8_t year = 0;
    std::uint8_t month = 0;
    std::uint16_t code1 = 0;
    std::uint16_t code2 = 0;
    std::uint8_t kind1 = 0;
    std::uint8_t kind2 = 0;
    std::string logo;
};

// An entry point told to misbehave.
struct Fault {
    std::optional<int> result;    // return this instead of working
    std::uint32_t delay_ms = 0;   // sleep before answering
    bool raise = false;           // throw an exception
    std::optional<int> size;      // announce this reply size to any call without room for it
    bool buffered_only = false;   // only calls handed a buffer (the second call of a two-call read)
};

struct PrinterState {
    std::string name;
    std::string port;

    // Status, as the printer knows it.
    std::uint8_t status = 0x04;
    std::uint8_t error = 0xFF;  // 0xFF: no error field
    std::vector<Ink> inks;
    std::vector<std::uint8_t> warnings;
    std::uint32_t job_id = 0;
    std::string job_name;
    bool cancel = false;
    std::uint8_t paper_path = 0;  // 0: field absent; 1 or 2
    std::optional<std::uint32_t> cartridge_mask;
    std::optional<std::uint32_t> logo_flags;
    std::string serial;
    std::uint8_t rc = 0xFF;  // text form "RC:" (0xFF: absent)
    std::uint8_t short_status = 1;  // status number of the short tagged form
    std::optional<std::string> raw_reply;  // set: sent instead of the rendered status

    // Identity and reach.
    std::string model;
    std::optional<std::string> device_id;  // set: replaces the composed device ID
    bool network = false;
    bool print_server = false;
    // How channel 0x00000004 answers: the GetResponse's error-status, and how many variable
    // bindings it holds (each a copy of the one).
    std::uint8_t snmp_error_status = 0;
    std::uint8_t snmp_bindings = 1;
    std::optional<std::vector<Channel>> channels;  // unset: the default list for network/local

    // Command replies.
    std::uint16_t remain_black = 0x0050;
    std::uint16_t remain_colour = 0x0046;
    std::vector<Chip> chips;  // slot 1..n
    std::vector<std::pair<std::string, std::string>> queued_replies;  // (command code, reply bytes)
    // Whole packets the network channel puts out before its answer to the next command, once
    // each: stray or late replies a host has to tell from the answer to its request.
    std::vector<std::string> stray_packets;

    // Faults by entry point name.
    std::map<std::string, Fault> faults;
};

inline constexpr std::uint32_t kShortFormChannel = 0x02000001;
inline constexpr std::uint32_t kNetworkChannel = 0x00000004;

// The state a printer has after installation (and after `reset`).
PrinterState default_state(const std::string& name);

// The channel list in effect.
std::vector<Channel> effective_channels(const PrinterState& s);
ReplyForm reply_form(const Channel& c);

// "MFG:...;CMD:...;MDL:...;" unless replaced.
std::string device_id(const PrinterState& s);

// The names of the twelve entry points, in the order the binding resolves them.
const std::vector<std::string>& entry_point_names();

}  // namespace vqr::sim::printer
