#pragma once
// The spooler-side progress service's procedures: unmarshals each call, runs it on the job
// model and marshals the answer. Context handles belong to the association that made them.
#include <cstdint>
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
    std::optional<std::string> call(std::uint64_t connection, std::uint16_t opnum, std::string_view stub) override;
    void disconnected(std::uint64_t connection) override;

private:
    struct Context {
        std::uint64_t connection = 0;
        std::uint32_t handle = 0;  // the engine handle of the last successful open
    };
    // The call's context, nullopt when it is unknown or another association's.
    std::optional<Context> find(std::uint64_t connection, const rpc::ContextHandle& h);
    void store(const rpc::ContextHandle& h, const Context& c);

    KlmaEngine engine_;
    std::mutex mutex_;
    std::map<std::string, Context> contexts_;  // by the handle's UUID text
};

}  // namespace vqr::sim::progress
