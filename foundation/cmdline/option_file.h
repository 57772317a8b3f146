#pragma once
// Option files: UTF-16LE text without byte-order mark in the temporary folder, named
// "K_S<hex>.TMP". Their names arrive on command lines, so a name is only ever resolved to a
// regular file directly inside the temporary folder: option files are read and deleted, and an
// outside name must not reach any other file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vqr {

// The prefix of option file names.
inline constexpr const char* OPTION_FILE_PREFIX = "K_S";

// The option file `strName` names: the name as given, else the plain file name inside the
// temporary folder. nullopt when neither is a regular file (not a link) in the temporary folder.
std::optional<std::filesystem::path> FindOptionFile(std::string_view strName);

// The text of option file bytes: UTF-16LE up to the first NUL (an odd last byte is dropped).
std::u16string DecodeOptionFile(std::string_view bytes);

// The text of the option file `strName` names; nullopt when it cannot be found or read.
std::optional<std::u16string> ReadOptionFile(std::string_view strName);

// Deletes the option file `strName` names; false when there is none or it cannot be deleted.
bool DeleteOptionFile(std::string_view strName);

// Writes `text` as one string, with its terminating null, into a new option file in the
// temporary folder; its path, or nullopt (and no file left behind) when it cannot be written.
std::optional<std::filesystem::path> WriteOptionFileString(std::u16string_view text);

// "program /FU "option file" [more...]" with each part quoted by the command-line rules, so
// blanks or quotes in the paths stay inside their argument; nullopt when a part cannot be quoted.
std::optional<std::string> OptionFileCommand(std::string_view strProgram, const std::filesystem::path& optionFile,
                                             const std::vector<std::string>& aMore = {});

// Starts `strCommand`, which names `optionFile`; the started program owns the file, so on a failed
// start (or without a command) the file is deleted here. True when the program started.
bool StartWithOptionFile(const std::optional<std::string>& strCommand, const std::filesystem::path& optionFile);

}  // namespace vqr
