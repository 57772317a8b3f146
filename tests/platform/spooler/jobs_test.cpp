/*
 * Tests a printer's job queue. enum_jobs and get_job report the bytes each level needs and fail
 * below that. Jobs carry the fields they were submitted with plus defaults. set_job commands
 * change status bits or remove jobs. A job is reachable only through the printer it was added to.
 */
#include <gtest/gtest.h>

#include "tests/platform/spooler/spool_fixture.h"

namespace vqr::platform::spool::test {
namespace {

class SpoolJobs : public SpoolTest {
protected:
    // Fills in machine, user, pages and size so the expected structure sizes can be computed. An
    // empty dataType leaves the printer's default, RAW. It uses EXPECT because an ASSERT cannot
    // sit in a function that returns a value. On failure, id stays 0.
    std::uint32_t add_named_job(const char* document, const char* dataType) {
        JobInfo job;
        job.document = document;
        job.dataType = dataType;
        job.machineName = "\\\\HOST";
        job.userName = "ann";
        job.totalPages = 4;
        job.size = 5000;
        std::uint32_t id = 0;
        EXPECT_EQ(spooler_->add_job(kPrinter, job, &id), ERROR_SUCCESS);
        return id;
    }
};

TEST_F(SpoolJobs, AnEmptyQueueNeedsNoBytesWhateverTheBuffer) {
    const PrinterHandle h = open();
    // For levels 1 and 2 and buffers of 0, 1 and any size, an empty queue succeeds with needed set
    // to 0. It also empties a vector that started with one element.
    for (const std::uint32_t level : {1u, 2u}) {
        for (const std::size_t buffer : {std::size_t{0}, std::size_t{1}, kAnySize}) {
            std::vector<JobInfo> jobs(1);
            std::uint32_t needed = 99;
            EXPECT_EQ(h.enum_jobs(0, 2, level, jobs, &needed, buffer), ERROR_SUCCESS);
            EXPECT_EQ(needed, 0u);
            EXPECT_TRUE(jobs.empty());
        }
    }
    // Past the end of a queue that has jobs is empty as well.
    add_job("only");
    std::vector<JobInfo> jobs;
    std::uint32_t needed = 99;
    // first = 1 is past the only job, at index 0. A count of 0 also yields nothing and needs 0
    // bytes.
    EXPECT_EQ(h.enum_jobs(1, 2, 1, jobs, &needed, 1), ERROR_SUCCESS);
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(h.enum_jobs(0, 0, 1, jobs, &needed, 1), ERROR_SUCCESS);
    EXPECT_EQ(needed, 0u);
}

TEST_F(SpoolJobs, EnumerationAndLookupAnswerTheBytesTheStructuresNeed) {
    // Level 1: 64 fixed + "Office Ink" 22 + "\\HOST" 14 + "ann" 8 + document + data type.
    const std::uint32_t report = add_named_job("Report", "");                 // 14 + "RAW" 8
    const std::uint32_t clef = add_named_job("\xF0\x9D\x84\x9E\xC3\x9C", "NT EMF 1.008");  // "𝄞Ü" 8 + 26
    // Strings count as UTF-16 units plus a terminator. "Report" is 7 units, 14 bytes. The
    // four-byte UTF-8 character takes two units, so the clef name is 4 units, 8 bytes. That gives
    // kReport1 = 130, kClef1 = 142 and kReport2 = 232.
    constexpr std::uint32_t kReport1 = 64 + 22 + 14 + 8 + 14 + 8;
    constexpr std::uint32_t kClef1 = 64 + 22 + 14 + 8 + 8 + 26;
    // Level 2 adds 40 fixed bytes, the notify name "ann" 8, "winprint" 18 and the driver name 36.
    constexpr std::uint32_t kReport2 = kReport1 + 40 + 8 + 18 + 36;

    const PrinterHandle h = open();
    const struct {
        std::uint32_t first, count, level;
        std::size_t buffer;
        long result;
        std::uint32_t needed;
        std::vector<std::uint32_t> ids;
    } cases[] = {
        {0, 2, 1, 0, ERROR_INSUFFICIENT_BUFFER, kReport1 + kClef1, {}},
        {0, 2, 1, 1, ERROR_INSUFFICIENT_BUFFER, kReport1 + kClef1, {}},
        {0, 2, 1, kReport1 + kClef1 - 1, ERROR_INSUFFICIENT_BUFFER, kReport1 + kClef1, {}},
        {0, 2, 1, kReport1 + kClef1, ERROR_SUCCESS, kReport1 + kClef1, {report, clef}},
        {0, 1, 1, kReport1, ERROR_SUCCESS, kReport1, {report}},
        {1, 5, 1, kAnySize, ERROR_SUCCESS, kClef1, {clef}},
        {0, 1, 2, 0, ERROR_INSUFFICIENT_BUFFER, kReport2, {}},
        {0, 1, 2, kReport2, ERROR_SUCCESS, kReport2, {report}},
        {0, 2, 3, kAnySize, ERROR_INVALID_LEVEL, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<JobInfo> jobs;
        // needed starts at 12345, so every row proves the call writes it.
        std::uint32_t needed = 12345;
        EXPECT_EQ(h.enum_jobs(c.first, c.count, c.level, jobs, &needed, c.buffer), c.result)
            << c.first << "/" << c.count << " level " << c.level << " buffer " << c.buffer;
        EXPECT_EQ(needed, c.needed);
        std::vector<std::uint32_t> ids;
        for (const auto& j : jobs) ids.push_back(j.jobId);
        EXPECT_EQ(ids, c.ids);
    }

    JobInfo job;
    std::uint32_t needed = 0;
    // get_job follows the same protocol. Its position is 1-based, so the second job added is at 2.
    EXPECT_EQ(h.get_job(clef, 1, job, &needed, 1), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, kClef1);
    EXPECT_EQ(h.get_job(clef, 1, job, &needed, kClef1), ERROR_SUCCESS);
    EXPECT_EQ(job.dataType, "NT EMF 1.008");
    EXPECT_EQ(job.position, 2u);
    needed = 7;
    // An unknown id gives ERROR_INVALID_PARAMETER, not a not-found code, and it resets needed to
    // 0.
    EXPECT_EQ(h.get_job(clef + 100, 1, job, &needed, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(h.get_job(clef, 4, job, &needed), ERROR_INVALID_LEVEL);
}

TEST_F(SpoolJobs, JobInformationCarriesTheJobAndItsPrinter) {
    const std::uint32_t first = add_named_job("First", "");
    const std::uint32_t second = add_named_job("Second", "NT EMF 1.008");
    EXPECT_GT(second, first);
    // update_job sets the status and the pages printed in one call.
    ASSERT_EQ(spooler_->update_job(kPrinter, second, JOB_STATUS_PRINTING, 3), ERROR_SUCCESS);

    JobInfo job;
    ASSERT_EQ(open().get_job(second, 2, job), ERROR_SUCCESS);
    EXPECT_EQ(job.jobId, second);
    EXPECT_EQ(job.printerName, kPrinter);
    EXPECT_EQ(job.machineName, "\\\\HOST");
    EXPECT_EQ(job.userName, "ann");
    // The notify name comes back as the user name, the print processor as "winprint", the driver
    // as the printer's, and the priority as 1.
    EXPECT_EQ(job.notifyName, "ann");
    EXPECT_EQ(job.document, "Second");
    EXPECT_EQ(job.dataType, "NT EMF 1.008");
    EXPECT_EQ(job.printProcessor, "winprint");
    EXPECT_EQ(job.driverName, kDriver);
    EXPECT_EQ(job.status, JOB_STATUS_PRINTING);
    EXPECT_EQ(job.priority, 1u);
    EXPECT_EQ(job.position, 2u);
    EXPECT_EQ(job.totalPages, 4u);
    EXPECT_EQ(job.pagesPrinted, 3u);
    EXPECT_EQ(job.size, 5000u);
    const SystemTime now = system_time_utc();
    // The submission time is only bounded: the year lies between 2024 and the current UTC year,
    // and the month lies between 1 and 12.
    EXPECT_GE(job.submitted.year, 2024);
    EXPECT_LE(job.submitted.year, now.year);
    EXPECT_GE(job.submitted.month, 1);
    EXPECT_LE(job.submitted.month, 12);

    // Defaults: this machine and user, the printer's data type.
    const std::uint32_t plain = add_job("Plain");
    // add_job leaves machine, user and data type unset. The spooler fills in a machine name that
    // starts with two backslashes and has more after them, a non-empty user name, and RAW.
    ASSERT_EQ(open().get_job(plain, 1, job), ERROR_SUCCESS);
    EXPECT_TRUE(job.machineName.starts_with("\\\\")) << job.machineName;
    EXPECT_GT(job.machineName.size(), 2u);
    EXPECT_FALSE(job.userName.empty());
    EXPECT_EQ(job.dataType, "RAW");

    // Removing the first job moves the others up.
    ASSERT_EQ(spooler_->remove_job(kPrinter, first), ERROR_SUCCESS);
    // The queue was First, Second, Plain. Removing First moves Plain from position 3 to 2, and
    // cJobs drops to 2.
    ASSERT_EQ(open().get_job(plain, 1, job), ERROR_SUCCESS);
    EXPECT_EQ(job.position, 2u);
    PrinterInfo info;
    ASSERT_EQ(open().get_printer(info), ERROR_SUCCESS);
    EXPECT_EQ(info.cJobs, 2u);
}

// Each job starts with the given status and 2 pages printed, then receives one command. Cancel or
// delete of a job that is not printing removes it. Cancelling a printing job adds DELETING and
// keeps it. Pause and resume touch only PAUSED. Restart sets RESTART and resets pages to 0.
// Command 99 is refused and changes nothing.
TEST_F(SpoolJobs, CommandsChangeStatusOrLeaveTheQueue) {
    const struct {
        const char* what;
        std::uint32_t before;
        std::uint32_t command;
        long result;
        std::optional<std::uint32_t> after;  // nullopt: the job is gone
        std::uint32_t pagesAfter;
    } cases[] = {
        {"cancel waiting", 0, JOB_CONTROL_CANCEL, ERROR_SUCCESS, std::nullopt, 0},
        {"delete paused", JOB_STATUS_PAUSED, JOB_CONTROL_DELETE, ERROR_SUCCESS, std::nullopt, 0},
        {"cancel printing", JOB_STATUS_PRINTING, JOB_CONTROL_CANCEL, ERROR_SUCCESS,
         JOB_STATUS_PRINTING | JOB_STATUS_DELETING, 2},
        {"pause", JOB_STATUS_PRINTING, JOB_CONTROL_PAUSE, ERROR_SUCCESS, JOB_STATUS_PRINTING | JOB_STATUS_PAUSED, 2},
        {"resume", JOB_STATUS_PAUSED | JOB_STATUS_ERROR, JOB_CONTROL_RESUME, ERROR_SUCCESS, JOB_STATUS_ERROR, 2},
        {"restart", JOB_STATUS_PRINTING, JOB_CONTROL_RESTART, ERROR_SUCCESS, JOB_STATUS_PRINTING | JOB_STATUS_RESTART,
         0},
        {"unknown command", JOB_STATUS_PRINTING, 99, ERROR_INVALID_PARAMETER, JOB_STATUS_PRINTING, 2},
    };
    const PrinterHandle h = open();
    for (const auto& c : cases) {
        const std::uint32_t id = add_job(c.what, c.before);
        // A nullopt status changes only the pages printed.
        ASSERT_EQ(spooler_->update_job(kPrinter, id, std::nullopt, 2), ERROR_SUCCESS);
        EXPECT_EQ(h.set_job(id, c.command), c.result) << c.what;
        JobInfo job;
        const long found = h.get_job(id, 1, job);
        if (!c.after) {
            // Once a job is removed, get_job reports it as ERROR_INVALID_PARAMETER.
            EXPECT_EQ(found, ERROR_INVALID_PARAMETER) << c.what;
            continue;
        }
        ASSERT_EQ(found, ERROR_SUCCESS) << c.what;
        EXPECT_EQ(job.status, *c.after) << c.what;
        EXPECT_EQ(job.pagesPrinted, c.pagesAfter) << c.what;
    }
    EXPECT_EQ(h.set_job(999999, JOB_CONTROL_CANCEL), ERROR_INVALID_PARAMETER);
    // The printer's next progress report keeps the deletion mark of a cancelled printing job.
    const std::uint32_t printing = add_job("cancelled while printing", JOB_STATUS_PRINTING);
    ASSERT_EQ(h.set_job(printing, JOB_CONTROL_CANCEL), ERROR_SUCCESS);
    // This update sets the status to PRINTING alone, yet the job read back still has DELETING.
    ASSERT_EQ(spooler_->update_job(kPrinter, printing, JOB_STATUS_PRINTING, 3), ERROR_SUCCESS);
    JobInfo job;
    ASSERT_EQ(h.get_job(printing, 1, job), ERROR_SUCCESS);
    EXPECT_EQ(job.status, JOB_STATUS_PRINTING | JOB_STATUS_DELETING);
}

TEST_F(SpoolJobs, JobsBelongToTheirPrinter) {
    ASSERT_EQ(spooler_->add_printer(sample_printer("Other")), ERROR_SUCCESS);
    const std::uint32_t theirs = add_job("theirs", 0, "", "Other");
    const PrinterHandle mine = open();
    JobInfo job;
    // A handle or printer name other than the job's own can neither read, control, update nor
    // remove the job; each gets ERROR_INVALID_PARAMETER. Adding to an unknown printer fails on the
    // name, even with a null id pointer.
    EXPECT_EQ(mine.get_job(theirs, 1, job), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(mine.set_job(theirs, JOB_CONTROL_CANCEL), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(spooler_->update_job(kPrinter, theirs, JOB_STATUS_ERROR, std::nullopt), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(spooler_->remove_job(kPrinter, theirs), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(spooler_->add_job("Nowhere", JobInfo{}, nullptr), ERROR_INVALID_PRINTER_NAME);

    ASSERT_EQ(open("Other").get_job(theirs, 1, job), ERROR_SUCCESS);
    EXPECT_EQ(job.status, 0u);

    // Status and pages change independently.
    ASSERT_EQ(spooler_->update_job("other", theirs, JOB_STATUS_PRINTING, std::nullopt), ERROR_SUCCESS);
    // The printer is named as "other" and still matches "Other". Updating only the pages keeps the
    // PRINTING status set just before.
    ASSERT_EQ(spooler_->update_job("other", theirs, std::nullopt, 1), ERROR_SUCCESS);
    ASSERT_EQ(open("Other").get_job(theirs, 1, job), ERROR_SUCCESS);
    EXPECT_EQ(job.status, JOB_STATUS_PRINTING);
    EXPECT_EQ(job.pagesPrinted, 1u);
}

}  // namespace
}  // namespace vqr::platform::spool::test
