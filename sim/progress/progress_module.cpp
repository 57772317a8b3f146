// The progress interface module stand-in ("vqrprog1.dll"): the interface's entry points by
// ordinal, answered from the virtual printer's job model.
#include "platform/core/text.h"
#include "progress/klma.h"
#include "sim/progress/klma_engine.h"

namespace {

using vqr::sim::progress::KlmaEngine;

// One engine for the whole module, made on first use, so a handle answered by the open entry point
// is valid in every other entry point of the process.
KlmaEngine& engine() {
    static KlmaEngine e;
    return e;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) std::uint32_t vqr_ordinal_53(const char16_t* printer, const char16_t* port,
                                                                    std::uint32_t, const void* data) {
    // Any null argument fails with handle 0 before data is read; the third argument is not used.
    if (printer == nullptr || port == nullptr || data == nullptr) return 0;
    std::uint32_t winJobId = 0;
    // The data's first 4 bytes are taken as the spooler job id.
    __builtin_memcpy(&winJobId, data, 4);
    return engine().open(vqr::platform::utf16_to_utf8(printer), winJobId);
}

__attribute__((visibility("default"))) std::int32_t vqr_ordinal_4(std::uint32_t handle) { return engine().close(handle); }

__attribute__((visibility("default"))) std::int32_t vqr_ordinal_5(std::uint32_t handle) { return engine().test(handle); }

__attribute__((visibility("default"))) std::int32_t vqr_ordinal_102(std::uint32_t handle) {
    // 0 means the handle's printer has no job or the handle is unknown.
    return static_cast<std::int32_t>(engine().current_job(handle));
}

__attribute__((visibility("default"))) std::int32_t vqr_ordinal_103(std::uint32_t handle, std::uint32_t job) {
    return engine().test_job(handle, job);
}

__attribute__((visibility("default"))) std::int32_t vqr_ordinal_200(std::uint32_t handle, std::uint32_t job,
                                                                   std::uint32_t type, const void* data) {
    // This entry point takes no length: a non-null pointer counts as 4 bytes and a null one as 0,
    // which set_job_info refuses.
    return engine().set_job_info(handle, job, type, data, data ? 4 : 0);
}

__attribute__((visibility("default"))) std::int32_t vqr_ordinal_202(std::uint32_t handle, std::uint32_t job,
                                                                   std::uint32_t type, void* buffer,
                                                                   std::uint32_t size, std::uint32_t* needed) {
    return engine().get_job_info(handle, job, type, buffer, size, needed);
}

// This and the next entry point answer exactly as the job test does: 1 while the handle's printer
// holds the job, else 0.
__attribute__((visibility("default"))) std::int32_t vqr_ordinal_300(std::uint32_t handle, std::uint32_t job) {
    return engine().test_job(handle, job);
}

__attribute__((visibility("default"))) std::int32_t vqr_ordinal_301(std::uint32_t handle, std::uint32_t job) {
    return engine().test_job(handle, job);
}
}
