#pragma once
// The spooler-side progress service's procedures: unmarshals each call, runs it on the job
// model and marshals the answer. Context handles belong to the association that made them.
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rpc/ndr.h"
#include "platform/rpc/server.h"
#include "sim/progress/klma_engine.h"

namespace vqr::sim::progress {

using namespace vqr::platform;

class ServiceDispatcher : public rpc::Dispatcher {
public:
    // With `calls`, every job information call is written there as a line "SetJobInfo TYPE
    // LENGTH" or "GetJobInfo TYPE SIZE": the lengths as they arrived, for tests of the client.
    explicit ServiceDispatcher(std::FILE* calls = nullptr) : calls_(calls) {}

    std::optional<std::string> call(std::uint64_t connection, std::uint16_t opnum, std::string_view stub) override;
    void disconnected(std::uint64_t connection) override;

private:
    struct Context {
        std::uint64_t connection = 0;
        std::uint32_t handle = 0;  // the engine handle of the last successful open
    };
    // A call on a context handle: its reader past the handle, its association, the handle and
    // the handle's context (nullopt as find answers).
    struct HandleCall {
        rpc::NdrReader& in;
        std::uint64_t connection;
        rpc::ContextHandle h;
        std::optional<Context> context;
    };

    // The call's context, nullopt when it is unknown or another association's.
    std::optional<Context> find(std::uint64_t connection, const rpc::ContextHandle& h);
    void store(const rpc::ContextHandle& h, const Context& c);

    // The procedures on a context handle, one per argument layout; nullopt for a malformed call.
    std::optional<std::string> free_handle(const HandleCall& call);
    std::optional<std::string> open(const HandleCall& call);
    // Close, Test and GetCurrentJob, which take the handle alone.
    std::optional<std::string> handle_only(std::uint16_t opnum, const HandleCall& call);
    // TestJob, StartProgress and EndProgress, which take a job and answer as TestJob.
    std::optional<std::string> test_job(const HandleCall& call);
    std::optional<std::string> set_job_info(const HandleCall& call);
    std::optional<std::string> get_job_info(const HandleCall& call);

    void log_call(const char* name, std::uint32_t type, std::uint32_t length);

    std::FILE* calls_;
    KlmaEngine engine_;
    std::mutex mutex_;
    std::map<std::string, Context> contexts_;  // by the handle's UUID text
};

}  // namespace vqr::sim::progress
