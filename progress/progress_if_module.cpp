/*
 * Fronts the progress-meter interface in one of two modes that KLMA_Load picks. Mode 0 loads the
 * interface module from the executable's folder and calls its entry points by ordinal. Mode 1
 * binds over RPC to the spooler-side service and calls procedures by number. Each KLMA_ method
 * branches on m_iMode. In remote mode each well-formed answer's context handle replaces m_context,
 * and that context is sent first in the next call. Calls therefore run in the order Load, Open,
 * job calls, Close, Free. Caller handles are passed on only in module mode.
 */
#include "progress/progress_if_module.h"

#include <cstring>

#include "foundation/trace/trace_log.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/core/format.h"
#include "platform/core/sysinfo.h"
#include "platform/rpc/binding.h"
#include "platform/spooler/spooler.h"
#include "progress/klma.h"

namespace vqr {
namespace {

using platform::rpc::NdrReader;
using platform::rpc::NdrWriter;

// The server name, the endpoint and the module path must each fit a buffer of this many UTF-16
// units, or KLMA_Load fails.
constexpr std::size_t kPathUnits = 260;

// Byte length sent with KLMA_SetJobInfo in remote mode, by job information type.
struct SetLength {
    std::uint32_t dwType;
    std::uint32_t dwLength;
};
// Types not listed here get length 0, so the dummy text is sent in their place.
constexpr SetLength kSetLengths[] = {
    {2, 16}, {3, 4}, {21, 6}, {100, 4}, {101, 4}, {102, 8}, {103, 8}, {104, 4},
    {200, 4}, {201, 4}, {202, 4}, {203, 4}, {0xFFFFFFFF, 0},
};

std::uint32_t SetJobInfoLength(std::uint32_t dwType, const void* pData) {
    // Types 0 and 1 carry a narrow string, and the length counts its terminator: "ab" gives 3. For
    // other types the table decides, for example 102 gives 8.
    if (dwType == 0 || dwType == 1) return pData ? static_cast<std::uint32_t>(std::strlen(static_cast<const char*>(pData)) + 1) : 0;
    for (const auto& row : kSetLengths)
        if (row.dwType == dwType) return row.dwLength;
    return 0;
}

// The byte array actually sent: the dummy text stands in for an empty one.
std::string ArrayOrDummy(const void* pData, std::uint32_t dwLength) {
    // A null pointer or a zero length sends the dummy bytes, so the array on the wire is never
    // empty.
    if (pData == nullptr || dwLength == 0) return klma_rpc::kDummyData;
    return std::string(static_cast<const char*>(pData), dwLength);
}

// "\\server\printer" → "server" when both parts are present.
std::optional<std::string> ServerPart(const std::string& strPrinter) {
    // "\\srv\p" gives "srv". "\\\p", which has an empty server, gives nothing, and so does "\\srv"
    // with no second backslash.
    if (strPrinter.size() < 3 || strPrinter[0] != '\\' || strPrinter[1] != '\\') return std::nullopt;
    const auto slash = strPrinter.find('\\', 2);
    if (slash == std::string::npos || slash == 2) return std::nullopt;
    return strPrinter.substr(2, slash - 2);
}

// Calls an interface module's entry point; a missing entry point or an exception answers 0.
template <class Fn, class... Args>
auto Guarded(Fn* pfn, Args... args) -> decltype(pfn(args...)) {
    // A missing entry point and a thrown exception both answer 0, the same value as a failed call.
    if (pfn == nullptr) return 0;
    try {
        return pfn(args...);
    } catch (...) {
        return 0;
    }
}

// The job procedures pass (handle, job) in module mode and (context, job) remotely.
std::string JobStub(std::uint32_t dwJob) {
    // Only the job id is marshalled. Remote puts the context in front of it, so the handle
    // argument never goes on the wire.
    NdrWriter in;
    in.u32(dwJob);
    return in.bytes();
}

}  // namespace

CProgressIFModule::~CProgressIFModule() {
    // m_hOpen is set only by a successful remote Open. m_hInstance is nonzero after a successful
    // Load in either mode.
    if (m_hOpen != 0) KLMA_Close(m_hOpen);
    if (m_hInstance != 0) KLMA_Free();
}

const platform::rpc::Binding* CProgressIFModule::GetBinding() const { return m_binding ? &*m_binding : nullptr; }

bool CProgressIFModule::ChooseRemote(const std::string& strPrinter, std::uint32_t dwStartJob,
                                     std::string& strServer) const {
    // Remote mode needs all of these: an NT-family system, a "\\server\printer" name, a printer
    // that opens, and a start job whose data type contains "EMF". Below major version 6 that is
    // enough. From version 6 on, the printer's EMFDespoolingSetting must also be nonzero; a
    // missing value or one shorter than 4 bytes counts as 0. strServer is filled as soon as the
    // name parses, even when the answer is false.
    TraceScope scope("CProgressIFModule::ChooseRemote");
    const auto os = platform::os_version();
    const auto server = ServerPart(strPrinter);
    if (!os.ntFamily || !server) return false;
    strServer = *server;
    auto spooler = platform::spool::spooler();
    platform::spool::PrinterHandle hPrinter;
    if (!spooler || spooler->open_printer(strPrinter, hPrinter) != 0) return false;
    platform::spool::JobInfo job;
    if (hPrinter.get_job(dwStartJob, 2, job) != 0 || job.dataType.find("EMF") == std::string::npos) return false;
    if (os.major < 6) return true;
    std::uint32_t dwType = 0;
    std::string bytes;
    std::uint32_t dwDespool = 0;
    if (hPrinter.get_printer_data("EMFDespoolingSetting", &dwType, &bytes) == 0 && bytes.size() >= 4)
        std::memcpy(&dwDespool, bytes.data(), 4);
    TraceWrite(scope, "EMFDespoolingSetting = %u\n", dwDespool);
    return dwDespool != 0;
}

bool CProgressIFModule::Bind(const std::string& strServer, const std::string& strEndpoint) {
    static const std::string s_strComputerName = platform::rpc::computer_name();
    std::string strBinding = platform::rpc::compose_string_binding("ncacn_np", strServer, strEndpoint);
    // A local server (empty, starting with '.', or equal to this computer's name) uses a local RPC
    // binding without an endpoint. Any other server gets a named-pipe binding to the given
    // endpoint.
    if (strServer.empty() || strServer[0] == '.' || strServer == s_strComputerName)
        strBinding = platform::rpc::compose_string_binding("ncalrpc", "", "");
    platform::rpc::Binding binding;
    if (platform::rpc::Binding::from_string(strBinding, binding) != platform::rpc::RPC_S_OK) return false;
    static const auto s_interface = platform::rpc::SyntaxId{*platform::rpc::Uuid::parse(klma_rpc::kInterfaceUuid), 1, 0};
    // m_binding is assigned before binding is moved into the client; GetBinding hands out
    // m_binding.
    m_binding = binding;
    m_pBinding = std::make_unique<platform::rpc::Client>(std::move(binding), s_interface);
    return true;
}

std::uint32_t CProgressIFModule::KLMA_Load(const std::string& strModule, const std::string& strPrinter,
                                           std::uint32_t dwStartJob, const char* pszService) {
    TraceScope scope("CProgressIFModule::KLMA_Load");
    std::string strServer;
    if (ChooseRemote(strPrinter, dwStartJob, strServer)) {
        // The mode becomes 1 before any check. A remote load that fails afterwards still leaves
        // later calls on the remote path.
        m_iMode = 1;
        if (!platform::fits_utf16_buffer(strServer, kPathUnits)) return 0;
        const std::string strEndpoint =
            platform::format("\\pipe\\%s", pszService ? pszService : klma_rpc::kDefaultService);
        if (!platform::fits_utf16_buffer(strEndpoint, kPathUnits) || !Bind(strServer, strEndpoint)) return 0;
        NdrWriter in;
        in.wide_string(platform::utf8_to_utf16(strPrinter));
        in.wide_string(platform::utf8_to_utf16(strModule));
        // Only an answer of exactly a context handle and a nonzero 32-bit result is accepted.
        // Extra bytes or a 0 result fail the load.
        const auto answer = m_pBinding->call(klma_rpc::kLoad, in.bytes());
        if (!answer) {
            TraceWrite(scope, "RPC status = %u\n", m_pBinding->status());
            return 0;
        }
        NdrReader out(*answer);
        const auto context = out.context();
        const std::uint32_t dwResult = out.u32();
        if (!out.at_end() || dwResult == 0) return 0;
        m_context = context;
        m_hInstance = dwResult;
        return m_hInstance;
    }
    const std::filesystem::path exeDir = platform::self_exe_path().parent_path();
    if (!platform::fits_utf16_buffer((exeDir / strModule).string(), kPathUnits)) return 0;
    // Mode 0 is set only after the path fits. In this mode, 1 in m_hInstance just marks the module
    // as loaded.
    m_iMode = 0;
    m_module = platform::Module::load(strModule, exeDir);
    if (!m_module) {
        TraceWrite(scope, "cannot load %s\n", strModule.c_str());
        return 0;
    }
    m_hInstance = 1;
    return m_hInstance;
}

std::int32_t CProgressIFModule::KLMA_Free() {
    // Freeing in module mode always succeeds. Remotely, the binding is dropped only when the
    // service answers 1 and is kept otherwise.
    if (m_iMode == 0) {
        m_module.reset();
        m_hInstance = 0;
        return 1;
    }
    if (m_iMode != 1 || !m_pBinding) return 0;
    const std::int32_t iResult = Remote(klma_rpc::kFree, {});
    if (iResult == 1) {
        m_pBinding.reset();
        m_hInstance = 0;
    }
    return iResult;
}

template <class Fn>
Fn* CProgressIFModule::Entry(unsigned uOrdinal) const {
    // Returns null when the mode is remote or no module is loaded, and Guarded turns that into 0.
    if (m_iMode != 0 || !m_module) return nullptr;
    return m_module->function_by_ordinal<Fn>(uOrdinal);
}

// The answer is read as the context, an optional middle part read by readMiddle, and then a 32-bit
// result. Trailing bytes give 0 and leave m_context unchanged.
std::int32_t CProgressIFModule::Remote(std::uint16_t wProc, const std::string& strIn,
                                       void (*readMiddle)(NdrReader&, void*), void* pMiddle) {
    if (m_iMode != 1 || !m_pBinding) return 0;
    NdrWriter in;
    in.context(m_context);
    const std::string stub = in.bytes() + strIn;
    const auto answer = m_pBinding->call(wProc, stub);
    if (!answer) return 0;
    NdrReader out(*answer);
    const auto context = out.context();
    if (readMiddle) readMiddle(out, pMiddle);
    const auto iResult = static_cast<std::int32_t>(out.u32());
    if (!out.at_end()) return 0;
    m_context = context;
    return iResult;
}

std::uint32_t CProgressIFModule::KLMA_Open(const char* pszPrinter, const char* pszPort, std::uint32_t dwLevel,
                                           const void* pData, std::uint32_t dwLength) {
    // Null names answer 0 in both modes. In module mode the level and the data pointer are passed
    // on unchecked.
    if (pszPrinter == nullptr || pszPort == nullptr) return 0;
    if (m_iMode == 0) {
        const std::u16string strPrinter = platform::utf8_to_utf16(pszPrinter);
        const std::u16string strPort = platform::utf8_to_utf16(pszPort);
        return Guarded(Entry<klma_module::OpenFn>(klma_module::kOpen), strPrinter.c_str(), strPort.c_str(), dwLevel,
                       pData);
    }
    std::string strPrinter = pszPrinter;
    // "\\srv\p" is sent as "p", because the binding already names the server.
    if (ServerPart(strPrinter)) strPrinter = strPrinter.substr(strPrinter.find('\\', 2) + 1);
    NdrWriter in;
    in.wide_string(platform::utf8_to_utf16(strPrinter));
    in.wide_string(platform::utf8_to_utf16(pszPort));
    in.u32(dwLevel);
    const std::string data = ArrayOrDummy(pData, dwLength);
    in.u32(static_cast<std::uint32_t>(data.size()));
    in.byte_array(data);
    const auto hResult = static_cast<std::uint32_t>(Remote(klma_rpc::kOpen, in.bytes()));
    if (hResult != 0) m_hOpen = hResult;
    return hResult;
}

std::int32_t CProgressIFModule::KLMA_Close(std::uint32_t hHandle) {
    if (m_iMode == 0) {
        return Guarded(Entry<klma_module::HandleFn>(klma_module::kClose), hHandle);
    }
    // hHandle is not sent; the context names the open instance. m_hOpen is cleared only when the
    // service answers 1.
    const std::int32_t iResult = Remote(klma_rpc::kClose, {});
    if (iResult == 1) m_hOpen = 0;
    return iResult;
}

std::int32_t CProgressIFModule::KLMA_Test(std::uint32_t hHandle) {
    if (m_iMode == 0) {
        return Guarded(Entry<klma_module::HandleFn>(klma_module::kTest), hHandle);
    }
    return Remote(klma_rpc::kTest, {});
}

// The job id comes back through the signed result and is cast back to unsigned.
std::uint32_t CProgressIFModule::KLMA_GetCurrentJob(std::uint32_t hHandle) {
    if (m_iMode == 0) {
        return static_cast<std::uint32_t>(Guarded(Entry<klma_module::HandleFn>(klma_module::kGetCurrentJob), hHandle));
    }
    return static_cast<std::uint32_t>(Remote(klma_rpc::kGetCurrentJob, {}));
}


std::int32_t CProgressIFModule::KLMA_TestJob(std::uint32_t hHandle, std::uint32_t dwJob) {
    if (m_iMode == 0) return Guarded(Entry<klma_module::JobFn>(klma_module::kTestJob), hHandle, dwJob);
    return Remote(klma_rpc::kTestJob, JobStub(dwJob));
}

std::int32_t CProgressIFModule::KLMA_StartProgress(std::uint32_t hHandle, std::uint32_t dwJob) {
    if (m_iMode == 0) return Guarded(Entry<klma_module::JobFn>(klma_module::kStartProgress), hHandle, dwJob);
    return Remote(klma_rpc::kStartProgress, JobStub(dwJob));
}

std::int32_t CProgressIFModule::KLMA_EndProgress(std::uint32_t hHandle, std::uint32_t dwJob) {
    if (m_iMode == 0) return Guarded(Entry<klma_module::JobFn>(klma_module::kEndProgress), hHandle, dwJob);
    return Remote(klma_rpc::kEndProgress, JobStub(dwJob));
}

std::int32_t CProgressIFModule::KLMA_SetJobInfo(std::uint32_t hHandle, std::uint32_t dwJob, std::uint32_t dwType,
                                                const void* pData) {
    if (m_iMode == 0) {
        return Guarded(Entry<klma_module::SetJobInfoFn>(klma_module::kSetJobInfo), hHandle, dwJob, dwType, pData);
    }
    // The byte count comes from the type, not from the caller. For example, KLM_JOBINFO_COMMAND
    // sends 4 bytes, and KLM_JOBINFO_INKSET, which is not in the table, sends the dummy text.
    const std::string data = ArrayOrDummy(pData, SetJobInfoLength(dwType, pData));
    NdrWriter in;
    in.u32(dwJob);
    in.u32(dwType);
    in.u32(static_cast<std::uint32_t>(data.size()));
    in.byte_array(data);
    return Remote(klma_rpc::kSetJobInfo, in.bytes());
}

std::int32_t CProgressIFModule::KLMA_GetJobInfo(std::uint32_t hHandle, std::uint32_t dwJob, std::uint32_t dwType,
                                                void* pBuffer, std::uint32_t dwSize, std::uint32_t* pdwNeeded) {
    if (m_iMode == 0) {
        return Guarded(Entry<klma_module::GetJobInfoFn>(klma_module::kGetJobInfo), hHandle, dwJob, dwType, pBuffer,
                       dwSize, pdwNeeded);
    }
    // The caller's dwSize bytes are read and sent as the in-array, and the answer's array is
    // limited to that same size. A null buffer or a zero size sends the dummy text.
    const std::string sent = ArrayOrDummy(pBuffer, dwSize);
    NdrWriter in;
    in.u32(dwJob);
    in.u32(dwType);
    in.u32(static_cast<std::uint32_t>(sent.size()));
    in.byte_array(sent);
    // *pdwNeeded is sent as an input as well, or 0 when the pointer is null.
    in.u32(pdwNeeded ? *pdwNeeded : 0);
    struct Middle {
        std::string buffer;
        std::uint32_t dwNeeded = 0;
        std::size_t limit = 0;
    } middle{{}, 0, sent.size()};
    const std::int32_t iResult = Remote(
        klma_rpc::kGetJobInfo, in.bytes(),
        [](NdrReader& out, void* p) {
            auto* m = static_cast<Middle*>(p);
            m->buffer = out.byte_array(m->limit);
            m->dwNeeded = out.u32();
        },
        &middle);
    // The copy is min(dwSize, received) bytes: with dwSize 130 and 40 bytes received, 40 are
    // copied and the rest stays as it was. If the call fails before the middle part is read,
    // *pdwNeeded is set to 0.
    if (pBuffer != nullptr && dwSize != 0) std::memcpy(pBuffer, middle.buffer.data(), std::min<std::size_t>(dwSize, middle.buffer.size()));
    if (pdwNeeded) *pdwNeeded = middle.dwNeeded;
    return iResult;
}

}  // namespace vqr
