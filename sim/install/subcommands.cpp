/*
 * Holds the fixed table of vqrsim subcommands; main matches the first word against each name in
 * table order, and its usage text lists the rows in that order with their summaries.
 */
#include "sim/install/subcommands.h"

#include "sim/install/install_command.h"
#include "sim/printer/printer_command.h"
#include "sim/progress/job_command.h"
#include "sim/progress/jobmon.h"

namespace vqr::sim {
namespace {

constexpr Subcommand kSubcommands[] = {
    {"install", "lay down the virtual driver package and register its driver and printers", install_main},
    {"job", "spool print jobs on a virtual printer, list or cancel them", vqr::sim::progress::job_main},
    {"jobmon", "follow a virtual printer's jobs, storing its status for the status window", vqr::sim::progress::jobmon_main},
    {"printer", "show or change a virtual printer's state: status, inks, channels, replies, faults", vqr::sim::printer::printer_main},
};

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const Subcommand> subcommands() { return kSubcommands; }

}  // namespace vqr::sim
