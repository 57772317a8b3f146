/*
 * Resolves option file names that arrive on command lines to regular files lying directly in the
 * temporary folder, and reads, decodes, deletes and writes such files. FindOptionFile is the gate
 * that ReadOptionFile and DeleteOptionFile both pass through. It tries the name as given first,
 * then as a plain name joined to the temporary folder. WriteOptionFileString appends a terminating
 * null, which DecodeOptionFile cuts off again. OptionFileCommand names the file after "/FU", and
 * StartWithOptionFile deletes the file when no program was started to take it over.
 */
#include "foundation/cmdline/option_file.h"

#include <system_error>

#include "foundation/config/driver_files.h"
#include "platform/core/file.h"
#include "platform/core/root.h"
#include "platform/core/text.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

namespace vqr {

namespace fs = std::filesystem;

namespace {

// True when `path` is a regular file, not a link, whose folder is the temporary folder.
bool IsInTempFolder(const fs::path& path) {
    // The error_code overloads report failures through ec instead of throwing. symlink_status
    // looks at a link itself, so a link is never counted as a regular file.
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
    const fs::path folder = fs::canonical(fs::absolute(path, ec).parent_path(), ec);
    if (ec) return false;
    // Both folders are made canonical so that spellings with links or ".." still compare equal.
    // Any error on either side gives false.
    const fs::path temp = fs::canonical(platform::temp_dir(), ec);
    return !ec && folder == temp;
}

}  // namespace

std::optional<fs::path> FindOptionFile(std::string_view strName) {
    if (strName.empty() || strName.find('\0') != std::string_view::npos) return std::nullopt;
    const fs::path given(strName);
    // A relative name such as "K_S1A.TMP" is resolved against the current directory here, so it
    // passes this first try only when that directory is the temporary folder.
    if (IsInTempFolder(given)) return given;
    // Only names accepted by IsPlainFileName reach the second try. Its result is checked again by
    // IsInTempFolder.
    if (!IsPlainFileName(strName)) return std::nullopt;
    const fs::path inTemp = platform::temp_dir() / given;
    if (IsInTempFolder(inTemp)) return inTemp;
    return std::nullopt;
}

std::u16string DecodeOptionFile(std::string_view bytes) {
    std::u16string text = platform::utf16_from_le_bytes(bytes);
    // Files written as one string end with their terminating null; the text stops there.
    if (const std::size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    return text;
}

std::optional<std::u16string> ReadOptionFile(std::string_view strName) {
    const std::optional<fs::path> path = FindOptionFile(strName);
    if (!path) return std::nullopt;
    const std::optional<std::string> bytes = platform::read_file(*path);
    if (!bytes) return std::nullopt;
    return DecodeOptionFile(*bytes);
}

bool DeleteOptionFile(std::string_view strName) {
    const std::optional<fs::path> path = FindOptionFile(strName);
    // The delete runs only when the name resolved to a file.
    return path && platform::delete_file(*path);
}

std::optional<fs::path> WriteOptionFileString(std::u16string_view text) {
    const std::optional<fs::path> file = platform::create_temp_file(platform::temp_dir(), OPTION_FILE_PREFIX);
    if (!file) return std::nullopt;
    // The null makes the bytes the text plus two zero bytes. For example, a 7-unit text is written
    // as 16 bytes, and DecodeOptionFile stops at that null.
    std::u16string withNull(text);
    withNull.push_back(u'\0');
    if (platform::write_file(*file, platform::utf16le_bytes(withNull))) return file;
    // Removed on a failed write, so no partly written option file stays behind.
    platform::delete_file(*file);
    return std::nullopt;
}

std::optional<std::string> OptionFileCommand(std::string_view strProgram, const fs::path& optionFile,
                                             const std::vector<std::string>& aMore) {
    std::vector<std::string> aArgs = {std::string(strProgram), "/FU", optionFile.string()};
    aArgs.insert(aArgs.end(), aMore.begin(), aMore.end());
    return platform::quote_command_line(aArgs);
}

bool StartWithOptionFile(const std::optional<std::string>& strCommand, const fs::path& optionFile) {
    if (strCommand && platform::Process::start(*strCommand)) return true;
    // This also runs when strCommand is nullopt, for example because OptionFileCommand could not
    // quote a part.
    platform::delete_file(optionFile);
    return false;
}

}  // namespace vqr
