#include "link/status_registry.h"

#include <optional>
#include <string>

#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"

namespace vqr {

namespace {

constexpr std::uint32_t kComStatusAbsent = 2;
constexpr std::uint32_t kComStatusNoKey = 1;

std::optional<std::string> TargetPath(std::string_view strPrinter, std::string_view strPort) {
    return FindTargetKey(TargetNameOf(strPrinter, strPort));
}

}  // namespace

int SetStatusToRegistry(std::string_view strPrinter, std::string_view strPort, const std::uint8_t* pReply,
                        int iSize, std::uint32_t dwChannel) {
    const auto path = TargetPath(strPrinter, strPort);
    if (!path) return STATUS_NO_TARGET_KEY;
    RegistryKey key(HKEY_CURRENT_USER, *path, true, KEY_ALL_ACCESS);
    if (!key.isOpen()) return STATUS_KEY_NOT_OPEN;
    if (!key.writeBinary("Status", pReply, iSize < 0 ? 0 : static_cast<std::uint32_t>(iSize)) ||
        !key.writeDword("Channel", dwChannel))
        return STATUS_NOT_WRITTEN;
    return STATUS_STORED;
}

void SetComStatus(std::string_view strPrinter, std::string_view strPort, std::uint32_t dwValue) {
    const auto path = TargetPath(strPrinter, strPort);
    if (!path) return;
    RegistryKey key(HKEY_CURRENT_USER, *path, true, KEY_ALL_ACCESS);
    if (key.isOpen()) key.writeDword("ComStatus", dwValue);
}

std::uint32_t GetComStatus(std::string_view strPrinter, std::string_view strPort) {
    const auto path = TargetPath(strPrinter, strPort);
    if (!path) return kComStatusNoKey;
    RegistryKey key(HKEY_CURRENT_USER, *path, true, KEY_ALL_ACCESS);
    if (!key.isOpen()) return kComStatusNoKey;
    return key.readDword("ComStatus", kComStatusAbsent);
}

std::vector<std::uint8_t> GetStatusFromRegistry(std::string_view strPrinter, std::string_view strPort) {
    const auto path = TargetPath(strPrinter, strPort);
    if (!path) return {};
    RegistryKey key(HKEY_CURRENT_USER, *path, false, KEY_READ);
    if (!key.isOpen() || key.valueSize("Status") == 0) return {};
    return key.readRaw("Status");
}

}  // namespace vqr
