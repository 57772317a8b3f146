#pragma once
// "vqrsim printer NAME scenario SCENARIO [--step-ms MS]": plays a named sequence of printer
// states, one step every MS milliseconds, so a status window can be watched going through them.
// A step is a list of ordinary `vqrsim printer` commands, applied together in one save.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "sim/printer/printer_state.h"

namespace vqr::sim::printer {

struct ScenarioStep {
    const char* name;      // printed when the step is applied
    const char* commands;  // `vqrsim printer` commands separated by ';', their words by blanks
};

struct Scenario {
    const char* name;
    const char* summary;
    std::span<const ScenarioStep> steps;
};

std::span<const Scenario> scenarios();
const Scenario* find_scenario(std::string_view name);

// Applies every command of the step to `s`: empty when done, else what went wrong.
std::string apply_step(PrinterState& s, const ScenarioStep& step);

// `args` are the words after "scenario". Exit code as printer_main's.
int scenario_main(const std::string& printer, std::span<const std::string> args, std::FILE* out, std::FILE* err);
const char* scenario_usage();

}  // namespace vqr::sim::printer
