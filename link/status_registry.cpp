#include "link/status_registry.h"

#include <functional>
#include <optional>
#include <string>

#include "foundation/config/registry_key.h"
#include "foundation/config/target_keys.h"

namespace vqr {

namespace {

constexpr std::uint32_t kComStatusAbsent = 2;
constexpr std::uint32_t kComStatusNoKey = 1;

bool OpenTarget(std::string_view strPrinter, std::string_view strPort, std::uint32_t access, RegistryKey& key) {
    return OpenTargetKey(TargetNameOf(strPrinter, strPort), access, key);
}

// Each call finds the target key and uses it inside one transaction (or read snapshot) of the
// hive: the key cannot go in between, and the hive is looked up once rather than per key.
// A write that fails is undone alone; what the others wrote commits.
bool InWriteTransaction(const std::function<void()>& body) {
    return platform::reg::transact(HKEY_CURRENT_USER, [&] {
               body();
               return platform::reg::ERROR_SUCCESS;
           }) == platform::reg::ERROR_SUCCESS;
}

void InSnapshot(const std::function<void()>& body) {
    platform::reg::snapshot(HKEY_CURRENT_USER, [&] {
        body();
        return platform::reg::ERROR_SUCCESS;
    });
}

// Finds the target key and writes "Status" and "Channel" (and, when given and both were stored,
// "ComStatus"); SetStatusToRegistry's result. Runs inside a transaction.
int StoreStatus(std::string_view strPrinter, std::string_view strPort, const std::uint8_t* pReply, int iSize,
                std::uint32_t dwChannel, std::optional<std::uint32_t> dwComStatus) {
    // Found inside the transaction, the key is open with it: it cannot go in between.
    RegistryKey key;
    if (!OpenTarget(strPrinter, strPort, KEY_ALL_ACCESS, key)) return STATUS_NO_TARGET_KEY;
    if (!key.writeBinary("Status", pReply, iSize < 0 ? 0 : static_cast<std::uint32_t>(iSize)) ||
        !key.writeDword("Channel", dwChannel))
        return STATUS_NOT_WRITTEN;
    if (dwComStatus) key.writeDword("ComStatus", *dwComStatus);
    return STATUS_STORED;
}

int StoreStatusCommitted(std::string_view strPrinter, std::string_view strPort, const std::uint8_t* pReply, int iSize,
                         std::uint32_t dwChannel, std::optional<std::uint32_t> dwComStatus) {
    int iResult = STATUS_NO_TARGET_KEY;
    const bool bCommitted =
        InWriteTransaction([&] { iResult = StoreStatus(strPrinter, strPort, pReply, iSize, dwChannel, dwComStatus); });
    return !bCommitted && iResult == STATUS_STORED ? STATUS_NOT_WRITTEN : iResult;
}

}  // namespace

int SetStatusToRegistry(std::string_view strPrinter, std::string_view strPort, const std::uint8_t* pReply, int iSize,
                        std::uint32_t dwChannel) {
    return StoreStatusCommitted(strPrinter, strPort, pReply, iSize, dwChannel, std::nullopt);
}

int SetStatusAndComStatus(std::string_view strPrinter, std::string_view strPort, const std::uint8_t* pReply, int iSize,
                          std::uint32_t dwChannel, std::uint32_t dwComStatus) {
    return StoreStatusCommitted(strPrinter, strPort, pReply, iSize, dwChannel, dwComStatus);
}

void SetComStatus(std::string_view strPrinter, std::string_view strPort, std::uint32_t dwValue) {
    InWriteTransaction([&] {
        RegistryKey key;
        if (OpenTarget(strPrinter, strPort, KEY_ALL_ACCESS, key)) key.writeDword("ComStatus", dwValue);
    });
}

std::uint32_t GetComStatus(std::string_view strPrinter, std::string_view strPort) {
    std::uint32_t dwValue = kComStatusNoKey;
    InSnapshot([&] {
        RegistryKey key;
        if (OpenTarget(strPrinter, strPort, KEY_READ, key)) dwValue = key.readDword("ComStatus", kComStatusAbsent);
    });
    return dwValue;
}

std::vector<std::uint8_t> GetStatusFromRegistry(std::string_view strPrinter, std::string_view strPort) {
    std::vector<std::uint8_t> aStatus;
    InSnapshot([&] {
        RegistryKey key;
        if (OpenTarget(strPrinter, strPort, KEY_READ, key)) aStatus = key.readRaw("Status");
    });
    return aStatus;
}

}  // namespace vqr
