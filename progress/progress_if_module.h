#pragma once
// CProgressIFModule: the eleven progress-meter interface operations, answered either by an
// interface module loaded into the process (module mode) or by the spooler-side progress service
// of a print server through RPC (remote mode). Every failure answers 0; nothing throws.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/module/module.h"
#include "platform/rpc/client.h"
#include "platform/rpc/ndr.h"

namespace vqr {

class CProgressIFModule {
public:
    CProgressIFModule() = default;
    ~CProgressIFModule();
    CProgressIFModule(const CProgressIFModule&) = delete;
    CProgressIFModule& operator=(const CProgressIFModule&) = delete;

    // Names are UTF-8; `pszService` may be null (the default service name is used).
    std::uint32_t KLMA_Load(const std::string& strModule, const std::string& strPrinter, std::uint32_t dwStartJob,
                            const char* pszService);
    std::int32_t KLMA_Free();
    std::uint32_t KLMA_Open(const char* pszPrinter, const char* pszPort, std::uint32_t dwLevel, const void* pData,
                            std::uint32_t dwLength);
    std::int32_t KLMA_Close(std::uint32_t hHandle);
    std::int32_t KLMA_Test(std::uint32_t hHandle);
    std::uint32_t KLMA_GetCurrentJob(std::uint32_t hHandle);
    std::int32_t KLMA_TestJob(std::uint32_t hHandle, std::uint32_t dwJob);
    std::int32_t KLMA_SetJobInfo(std::uint32_t hHandle, std::uint32_t dwJob, std::uint32_t dwType, const void* pData);
    std::int32_t KLMA_GetJobInfo(std::uint32_t hHandle, std::uint32_t dwJob, std::uint32_t dwType, void* pBuffer,
                                 std::uint32_t dwSize, std::uint32_t* pdwNeeded);
    std::int32_t KLMA_StartProgress(std::uint32_t hHandle, std::uint32_t dwJob);
    std::int32_t KLMA_EndProgress(std::uint32_t hHandle, std::uint32_t dwJob);

    // −1 not loaded, 0 module mode, 1 remote mode.
    int GetMode() const { return m_iMode; }
    // The remote binding's protocol sequence, network address and endpoint (empty in module mode).
    const platform::rpc::Binding* GetBinding() const;

private:
    bool ChooseRemote(const std::string& strPrinter, std::uint32_t dwStartJob, std::string& strServer) const;
    bool Bind(const std::string& strServer, const std::string& strEndpoint);
    // One remote call: the context handle, then `strIn`; the answer's context handle replaces
    // ours, `readMiddle` reads what comes between it and the result. 0 on any failure.
    std::int32_t Remote(std::uint16_t wProc, const std::string& strIn,
                        void (*readMiddle)(platform::rpc::NdrReader&, void*) = nullptr, void* pMiddle = nullptr);
    template <class Fn>
    Fn* Entry(unsigned uOrdinal) const;

    std::unique_ptr<platform::rpc::Client> m_pBinding;
    std::optional<platform::rpc::Binding> m_binding;
    std::uint32_t m_hOpen = 0;
    std::uint32_t m_hInstance = 0;
    int m_iMode = -1;
    platform::rpc::ContextHandle m_context;
    std::optional<platform::Module> m_module;
};

}  // namespace vqr
