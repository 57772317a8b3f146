/*
 * Splits a command line into positional words and "--name value" options, checked against a
 * blank-separated list of allowed names, and reads option values as strings or 32-bit numbers;
 * every problem is thrown as UsageError.
 */
#include "tools/vqrspool/options.h"

#include <charconv>

namespace vqr::tools::vqrspool {

Args::Args(const std::vector<std::string>& words, std::size_t positionals, std::string_view allowed) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Any word starting with "--" takes the next word as its value, even when that word starts
        // with "--" too; single-dash words are positionals.
        if (!w.starts_with("--")) {
            positional_.push_back(w);
            continue;
        }
        // Padding with blanks makes the lookup match whole names only: "--pa" is not found in "
        // --path --data-file ".
        const std::string padded = " " + std::string(allowed) + " ";
        if (padded.find(" " + w + " ") == std::string::npos) throw UsageError("unknown option " + w);
        if (i + 1 == words.size()) throw UsageError("option " + w + " needs a value");
        if (!options_.emplace(w, words[i + 1]).second) throw UsageError("option " + w + " given twice");
        ++i;
    }
    if (positional_.size() != positionals) throw UsageError("wrong number of arguments");
}

std::optional<std::string> Args::option(std::string_view name) const {
    const auto it = options_.find(name);
    if (it == options_.end()) return std::nullopt;
    return it->second;
}

std::string Args::required(std::string_view name) const {
    auto value = option(name);
    if (!value) throw UsageError("option " + std::string(name) + " is required");
    return *value;
}

std::optional<std::uint32_t> Args::number(std::string_view name) const {
    const auto text = option(name);
    if (!text) return std::nullopt;
    const auto value = parse_u32(*text);
    // An absent option gives nullopt, but one present with text that is not a number throws.
    if (!value) throw UsageError("option " + std::string(name) + " needs a number, not \"" + *text + "\"");
    return value;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars fails on out-of-range text, so "4294967296" and "0x100000000" give nullopt, as
    // does "0x" alone.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace vqr::tools::vqrspool
