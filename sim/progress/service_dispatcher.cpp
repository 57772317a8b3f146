/*
 * Serves the progress interface over RPC: call reads a procedure's arguments from the NDR stub,
 * runs the matching KlmaEngine operation and writes the context handle and result back. Load makes
 * a random context handle bound to the caller's connection with no engine handle; Open then binds
 * an engine handle to it, and Close, Free or the end of the connection releases it. contexts_,
 * keyed by the handle's UUID text and guarded by mutex_, is the state all procedures share. A
 * malformed stub, an unknown context or a procedure not served here answers nullopt instead of a
 * result.
 */
#include "sim/progress/service_dispatcher.h"

#include <cstring>
#include <random>

#include "platform/core/text.h"

#include "progress/klma.h"

namespace vqr::sim::progress {

using namespace vqr::platform;
namespace {

// Buffers a client may send or ask for.
constexpr std::size_t kMaxArray = 4096;
// The limit passed when reading each printer, port or module name.
constexpr std::size_t kMaxUnits = 260;

rpc::ContextHandle new_context() {
    std::random_device random;
    rpc::ContextHandle h;
    // Every byte comes from random_device; byte 7 then keeps its low four bits and gets 4 in its
    // high four.
    for (auto& b : h.uuid.wire) b = static_cast<std::uint8_t>(random());
    h.uuid.wire[7] = static_cast<std::uint8_t>((h.uuid.wire[7] & 0x0F) | 0x40);  // version 4
    return h;
}

std::string answer(const rpc::ContextHandle& h, std::int32_t result) {
    rpc::NdrWriter w;
    w.context(h);
    // The result travels as its unsigned bit pattern, so a negative value arrives unchanged.
    w.u32(static_cast<std::uint32_t>(result));
    return w.bytes();
}

}  // namespace

std::optional<ServiceDispatcher::Context> ServiceDispatcher::find(std::uint64_t connection,
                                                                  const rpc::ContextHandle& h) {
    std::lock_guard lock(mutex_);
    const auto it = contexts_.find(h.uuid.to_string());
    // A UUID made on another connection counts as unknown, so one client cannot use another
    // client's context.
    if (it == contexts_.end() || it->second.connection != connection) return std::nullopt;
    return it->second;
}

void ServiceDispatcher::store(const rpc::ContextHandle& h, const Context& c) {
    std::lock_guard lock(mutex_);
    contexts_[h.uuid.to_string()] = c;
}

void ServiceDispatcher::disconnected(std::uint64_t connection) {
    std::lock_guard lock(mutex_);
    // Runs under mutex_ while closing each removed context's engine handle; a context with handle
    // 0 closes nothing, since the engine never hands out 0.
    std::erase_if(contexts_, [&](const auto& entry) {
        if (entry.second.connection != connection) return false;
        engine_.close(entry.second.handle);
        return true;
    });
}

std::optional<std::string> ServiceDispatcher::call(std::uint64_t connection, std::uint16_t opnum,
                                                   std::string_view stub) {
    rpc::NdrReader in(stub);
    if (opnum == klma_rpc::kLoad) {
        // The printer and module names: this service follows every printer of its root.
        in.wide_string(kMaxUnits);
        in.wide_string(kMaxUnits);
        if (!in.at_end()) return std::nullopt;
        // Each Load gets a new context whose engine handle stays 0 until an Open succeeds, so
        // handle calls made before that fail in the engine.
        const rpc::ContextHandle h = new_context();
        store(h, {connection, 0});
        return answer(h, 1);
    }
    // Every other procedure starts with a context handle; its context is looked up once here, and
    // each procedure refuses the call when it is nullopt.
    const rpc::ContextHandle h = in.context();
    const HandleCall handle_call{in, connection, h, find(connection, h)};
    switch (opnum) {
    case klma_rpc::kFree:
        return free_handle(handle_call);
    case klma_rpc::kOpen:
        return open(handle_call);
    case klma_rpc::kClose:
    case klma_rpc::kTest:
    case klma_rpc::kGetCurrentJob:
        return handle_only(opnum, handle_call);
    case klma_rpc::kTestJob:
    case klma_rpc::kStartProgress:
    case klma_rpc::kEndProgress:
        return test_job(handle_call);
    case klma_rpc::kSetJobInfo:
        return set_job_info(handle_call);
    case klma_rpc::kGetJobInfo:
        return get_job_info(handle_call);
    default:
        // Procedures of the interface that no client here calls.
        return std::nullopt;
    }
}

void ServiceDispatcher::log_call(const char* name, std::uint32_t type, std::uint32_t length) {
    if (calls_ == nullptr) return;
    std::lock_guard lock(mutex_);
    // Flushed at once, so a test reading the file sees each line while the service runs.
    std::fprintf(calls_, "%s %u %u\n", name, type, length);
    std::fflush(calls_);
}

std::optional<std::string> ServiceDispatcher::free_handle(const HandleCall& call) {
    if (!call.in.at_end() || !call.context) return std::nullopt;
    // Releases the engine handle first, then forgets the context; the answer carries an empty
    // context handle, which ends it for the client.
    engine_.close(call.context->handle);
    {
        std::lock_guard lock(mutex_);
        contexts_.erase(call.h.uuid.to_string());
    }
    return answer({}, 1);
}

std::optional<std::string> ServiceDispatcher::open(const HandleCall& call) {
    rpc::NdrReader& in = call.in;
    const auto printer = in.wide_string(kMaxUnits);
    in.wide_string(kMaxUnits);  // the port
    in.u32();                   // the interface level
    const std::uint32_t length = in.u32();
    const std::string data = in.byte_array(kMaxArray);
    // The declared length must match the array read, or the call is malformed.
    if (!in.at_end() || !call.context || data.size() != length) return std::nullopt;
    std::uint32_t winJobId = 0;
    // Data of any other length leaves the job id 0.
    if (data.size() == 4) std::memcpy(&winJobId, data.data(), 4);
    const std::uint32_t handle = engine_.open(utf16_to_utf8(printer), winJobId);
    // A failed open keeps the context's earlier engine handle; a successful one closes that handle
    // first, so a context holds at most one.
    if (handle != 0) {
        engine_.close(call.context->handle);
        store(call.h, {call.connection, handle});
    }
    return answer(call.h, static_cast<std::int32_t>(handle));
}

std::optional<std::string> ServiceDispatcher::handle_only(std::uint16_t opnum, const HandleCall& call) {
    if (!call.in.at_end() || !call.context) return std::nullopt;
    if (opnum == klma_rpc::kTest) return answer(call.h, engine_.test(call.context->handle));
    if (opnum == klma_rpc::kGetCurrentJob)
        return answer(call.h, static_cast<std::int32_t>(engine_.current_job(call.context->handle)));
    // Close releases the engine handle but keeps the context, now with handle 0, so the client can
    // open again on it.
    const std::int32_t closed = engine_.close(call.context->handle);
    store(call.h, {call.connection, 0});
    return answer(call.h, closed);
}

std::optional<std::string> ServiceDispatcher::test_job(const HandleCall& call) {
    const std::uint32_t job = call.in.u32();
    if (!call.in.at_end() || !call.context) return std::nullopt;
    return answer(call.h, engine_.test_job(call.context->handle, job));
}

std::optional<std::string> ServiceDispatcher::set_job_info(const HandleCall& call) {
    rpc::NdrReader& in = call.in;
    const std::uint32_t job = in.u32();
    const std::uint32_t type = in.u32();
    const std::uint32_t length = in.u32();
    // The data goes to the engine at its full length; the engine reads only its first 4 bytes.
    const std::string data = in.byte_array(kMaxArray);
    if (!in.at_end() || !call.context || data.size() != length) return std::nullopt;
    log_call("SetJobInfo", type, length);
    return answer(call.h, engine_.set_job_info(call.context->handle, job, type, data.data(),
                                               static_cast<std::uint32_t>(data.size())));
}

std::optional<std::string> ServiceDispatcher::get_job_info(const HandleCall& call) {
    rpc::NdrReader& in = call.in;
    const std::uint32_t job = in.u32();
    const std::uint32_t type = in.u32();
    const std::uint32_t size = in.u32();
    // The client's buffer arrives as an array of size bytes and goes back at that size, filled on
    // success; when the job or type is unknown, needed goes back as the client sent it.
    std::string buffer = in.byte_array(kMaxArray);
    std::uint32_t needed = in.u32();
    if (!in.at_end() || !call.context || buffer.size() != size) return std::nullopt;
    log_call("GetJobInfo", type, size);
    const std::int32_t result = engine_.get_job_info(call.context->handle, job, type, buffer.data(), size, &needed);
    rpc::NdrWriter out;
    out.context(call.h);
    out.byte_array(buffer);
    out.u32(needed);
    // The result comes last, after the buffer and needed.
    out.u32(static_cast<std::uint32_t>(result));
    return out.bytes();
}

}  // namespace vqr::sim::progress
