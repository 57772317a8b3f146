/*
 * Answers the progress interface's open, test and job information calls from the job model. Each
 * call reads current_jobs() afresh, so every progress value is computed at the moment of the call,
 * while writes go through update_jobs, which holds the model's lock and saves what the change
 * leaves. An engine handle maps to a local printer name kept in handles_ under mutex_; a job
 * matches a handle when its printer equals that name without regard to case and its interface id
 * (spooler id plus 1000) equals the id asked for. Reads encode their answer as raw bytes in
 * job_info; writes are applied by apply.
 */
#include "sim/progress/klma_engine.h"

#include <algorithm>
#include <cstring>

#include "platform/core/text.h"
#include "platform/core/user_language.h"
#include "progress/klma.h"
#include "sim/progress/job_model.h"

namespace vqr::sim::progress {

using namespace vqr::platform;
namespace {

// Appends each value as its 4 bytes in memory order, one after another: {3, 5} gives 8 bytes.
std::string u32_bytes(std::initializer_list<std::uint32_t> values) {
    std::string out;
    for (auto v : values) out.append(reinterpret_cast<const char*>(&v), 4);
    return out;
}

// Texts are answered in at most 64 UTF-16 units and a terminator: the 130 bytes readers ask for.
std::string text_bytes(std::string_view text) {
    // A 70-unit document name keeps its first 64 units, and the two zero bytes appended below make
    // a 130-byte answer; a shorter text gives 2 bytes per unit plus 2.
    std::u16string units = utf8_to_utf16(text);
    if (units.size() > KLM_SIZE_TEXT / 2 - 1) units.resize(KLM_SIZE_TEXT / 2 - 1);
    std::string bytes = utf16le_bytes(units);
    bytes.append(2, '\0');
    return bytes;
}

// The driver's names of the job's paper source and media type, in the user's language: German,
// else English.
struct PaperNames {
    const char* source;
    const char* media;
};
constexpr PaperNames kEnglishPaperNames = {"Rear tray", "Plain paper"};
constexpr PaperNames kGermanPaperNames = {"Hinteres Fach", "Normalpapier"};

// Chosen from the user's default language on every read, so a change of language shows at the next
// read; every primary language other than German gets English.
const PaperNames& paper_names() {
    return primary_lang_id(user_default_lang_id()) == kPrimaryLangGerman ? kGermanPaperNames : kEnglishPaperNames;
}

// What a read of `type` answers for `job`, nullopt for a type the job does not report.
std::optional<std::string> job_info(const Job& j, std::uint32_t type) {
    // Computed once per read from the advanced job; only the sheet answer uses it.
    const std::uint32_t done = j.pages_done();
    switch (type) {
    case KLM_JOBINFO_WINJOBID: return u32_bytes({j.winJobId});
    case KLM_JOBINFO_HOSTINFO: {
        // A zeroed block of KLM_SIZE_HOSTINFO bytes: a length byte counting the text plus the two
        // header bytes, a second header byte, the text from offset 2, and two fixed bytes at
        // offsets 32 and 33, so the block must be longer than 33 bytes.
        std::string host(KLM_SIZE_HOSTINFO, '\0');
        const std::string data = "VQR virtual host";
        host[0] = static_cast<char>(data.size() + 2);
        host[1] = 0x01;
        std::copy(data.begin(), data.end(), host.begin() + 2);
        host[32] = 0x12;
        host[33] = 0x34;
        return host;
    }
    case KLM_JOBINFO_PAPERIDS: return std::string("\x01\x00\x02\x00\x09\x00", 6);
    case KLM_JOBINFO_INKSET: {
        std::string set(KLM_SIZE_INKSET, '\0');
        // The first unit counts the four codes after it; the 10 bytes go into a zeroed block of
        // KLM_SIZE_INKSET bytes, which must hold them.
        const std::uint16_t codes[] = {4, 0x31, 0x32, 0x33, 0x34};
        std::memcpy(set.data(), codes, sizeof codes);
        return set;
    }
    case KLM_JOBINFO_DOCUMENT: return text_bytes(j.document);
    case KLM_JOBINFO_PAPERSOURCE:
        return text_bytes(paper_names().source);
    case KLM_JOBINFO_MEDIATYPE:
        return text_bytes(paper_names().media);
    case KLM_JOBINFO_PAPERSIZE: return text_bytes("A4");
    case KLM_JOBINFO_JOBSTATUS:
        // Two independent bits: a paused job reports PAUSED, a job with unacknowledged wait bits
        // reports NOCONTROL, and both can be set at once.
        return u32_bytes({(j.paused ? KLM_JOBSTATUS_PAUSED : 0u) | (j.raised != 0 ? KLM_JOBSTATUS_NOCONTROL : 0u)});
    // Current sheet and total: with 5 pages and 2 done this answers 3 and 5; once all 5 are done,
    // done + 1 is capped at pages and the answer stays 5 and 5.
    case KLM_JOBINFO_SHEETS: return u32_bytes({std::min(done + 1, j.pages), j.pages});
    case KLM_JOBINFO_PROGRESS:
        // Whole percent rounded down, with 100 as the scale: 3000 ms done of 5 pages at 2000 ms
        // gives 3000 * 100 / 10000 = 30. The max keeps a zero total, from zero pages or a zero
        // page time, from dividing by zero.
        return u32_bytes({static_cast<std::uint32_t>(j.doneMs * 100 / std::max<std::uint64_t>(j.total_ms(), 1)), 100});
    case KLM_JOBINFO_EXTRA: return u32_bytes({j.pages});
    case KLM_JOBINFO_WAITREASON: return u32_bytes({j.raised});
    default: return std::nullopt;
    }
}

// Applies a write to the job; false for a type or value it does not take.
bool apply(Job& j, std::uint32_t type, std::uint32_t value) {
    switch (type) {
    case KLM_JOBINFO_COMMAND:
        // Every command is counted, including values that are then refused.
        ++j.commands;
        if (value == KLM_COMMAND_PAUSE) j.paused = true;
        else if (value == KLM_COMMAND_RESUME) j.paused = false;
        else if (value == KLM_COMMAND_DELETE) j.deleted = true;
        // Values from BKSAVE to CLCONT_MSGOFF are accepted but change nothing besides the count.
        return value == KLM_COMMAND_PAUSE || value == KLM_COMMAND_RESUME || value == KLM_COMMAND_DELETE ||
               (value >= KLM_COMMAND_BKSAVE && value <= KLM_COMMAND_CLCONT_MSGOFF);
    case KLM_JOBINFO_DELREASON:
        // Kept for the delete command that follows; a reason alone deletes nothing.
        j.deleteReason = value;
        return true;
    case KLM_JOBINFO_WAITREASON:
        // Clears only the given bits. Once none are left, every raised rule becomes over so it is
        // not raised again, while pending rules stay pending; acknowledging only part of the bits
        // leaves the rules raised.
        j.raised &= ~value;
        if (j.raised == 0)
            for (auto& w : j.waits)
                if (w.state == 1) w.state = 2;
        return true;
    default: return false;
    }
}

}  // namespace

std::string KlmaEngine::printer_of(std::uint32_t handle) {
    // An unknown handle gives an empty name, which every caller takes as failure.
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(handle);
    return it == handles_.end() ? std::string{} : it->second;
}

std::uint32_t KlmaEngine::open(const std::string& printer, std::uint32_t winJobId) {
    // The name is kept without a server part, so opening through "\\server\printer" or "printer"
    // reaches the same jobs.
    const std::string name = local_printer_name(printer);
    const auto jobs = current_jobs();
    const bool known = std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) {
        return j.winJobId == winJobId && equals_nocase(j.printer, name);
    });
    // Only a job already in the model gets a handle; 0 can serve as the failure answer because
    // next_ starts at 1.
    if (!known) return 0;
    std::lock_guard lock(mutex_);
    // next_ only counts up, so a closed handle is not handed out again; several handles may name
    // the same printer.
    handles_[next_] = name;
    return next_++;
}

std::int32_t KlmaEngine::close(std::uint32_t handle) {
    std::lock_guard lock(mutex_);
    // Closing an unknown or already closed handle answers 0.
    return handles_.erase(handle) == 1 ? 1 : 0;
}

std::int32_t KlmaEngine::test(std::uint32_t handle) { return current_job(handle) != 0 ? 1 : 0; }

std::uint32_t KlmaEngine::current_job(std::uint32_t handle) {
    const std::string printer = printer_of(handle);
    if (printer.empty()) return 0;
    // The first of the printer's jobs in model order.
    for (const auto& j : current_jobs())
        if (equals_nocase(j.printer, printer)) return j.interface_id();
    return 0;
}

std::int32_t KlmaEngine::test_job(std::uint32_t handle, std::uint32_t job) {
    const std::string printer = printer_of(handle);
    for (const auto& j : current_jobs())
        if (!printer.empty() && j.interface_id() == job && equals_nocase(j.printer, printer)) return 1;
    return 0;
}

std::int32_t KlmaEngine::get_job_info(std::uint32_t handle, std::uint32_t job, std::uint32_t type, void* buffer,
                                      std::uint32_t size, std::uint32_t* needed) {
    const std::string printer = printer_of(handle);
    std::optional<std::string> answer;
    for (const auto& j : current_jobs())
        if (!printer.empty() && j.interface_id() == job && equals_nocase(j.printer, printer)) answer = job_info(j, type);
    // A job that does not report the type leaves answer empty and fails the same way as an unknown
    // job.
    if (!answer) return 0;
    // needed is set before the size check, so a caller can pass a null or short buffer to learn
    // the size and then ask again; nothing is copied in that case.
    if (needed) *needed = static_cast<std::uint32_t>(answer->size());
    if (buffer == nullptr || size < answer->size()) return 0;
    std::memcpy(buffer, answer->data(), answer->size());
    return 1;
}

std::int32_t KlmaEngine::set_job_info(std::uint32_t handle, std::uint32_t job, std::uint32_t type, const void* data,
                                      std::uint32_t length) {
    const std::string printer = printer_of(handle);
    // Only the first 4 bytes are read; longer data is accepted and the rest ignored.
    if (printer.empty() || data == nullptr || length < 4) return 0;
    std::uint32_t value = 0;
    std::memcpy(&value, data, 4);
    bool done = false;
    // The change runs under the model's exclusive lock on freshly advanced jobs, so a pause or
    // acknowledgement takes effect at the current progress and is saved with it; a job marked
    // deleted leaves the list and the spooler queue afterwards.
    update_jobs([&](std::vector<Job>& jobs) {
        for (auto& j : jobs)
            if (j.interface_id() == job && equals_nocase(j.printer, printer)) done = apply(j, type, value);
    });
    // 0 both when no job matched and when apply refused the type or value.
    return done ? 1 : 0;
}

}  // namespace vqr::sim::progress
