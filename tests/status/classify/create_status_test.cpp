// CreateStatusObject: reply types, the status info search and its defaults, the button rules and
// the spooler checks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/spooler/spooler.h"
#include "status/status_info.h"
#include "tests/status/support/replies.h"

namespace vqr {
namespace {

using namespace test;
namespace spool = platform::spool;

// Used by both Session and the spooler fixture, so the status objects and the spooler refer to the
// same printer.
constexpr const char* PRINTER = "Office Ink";

// Returns a new session on every call; the offline test keeps one and changes its printer name
// between calls.
std::shared_ptr<StatusSession> Session() {
    auto session = std::make_shared<StatusSession>();
    session->strPrinterName = PRINTER;
    session->strDriverName = "Vequor Ink Driver";
    session->strPortName = "USB001";
    return session;
}

// SearchStatusInfo returns the table row for a reply type and status number, or -1 when the type
// has no row for that number; status number -1 asks for the type's default row, which is 26 for
// type 1, 28 for type 2 and 30 for type 0, and type 0 also lists 1000 at row 29.
TEST(StatusInfoSearch, RowsAndDefaults) {
    struct Case {
        int iType;
        int iStatusNo;
        int iRow;
    } cases[] = {
        {1, 14, 0}, {1, 61, 7}, {1, 59, 25}, {1, -1, 26}, {1, 1000, -1}, {1, 0, -1},
        {2, 22, 27}, {2, 21, -1}, {2, -1, 28},
        {0, 1000, 29}, {0, -1, 30}, {0, 22, -1},
        {3, -1, -1},  // the search stops at the type-0 default row
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStatusInfo::SearchStatusInfo(c.iType, c.iStatusNo), c.iRow) << c.iType << "/" << c.iStatusNo;
}

// GetReplyType compares whole channel values rather than bits: 0x10000003 and 0x10000005 give type
// 1, 0x10000004 gives 0, and zero and unlisted values give 0.
TEST(StatusInfoSearch, ReplyTypeOfChannels) {
    const std::pair<std::uint32_t, int> cases[] = {
        {0x00000004, 1}, {0x10000005, 1}, {0x10010003, 1}, {0x10000003, 1},
        {0x02000001, 2}, {0, 0}, {0x10000004, 0}, {0x12345678, 0},
    };
    for (const auto& [dwChannel, iType] : cases) EXPECT_EQ(CStatusInfo::GetReplyType(dwChannel), iType) << std::hex << dwChannel;
}

// The three inputs after the reply are passed as the forced status number, the network flag and
// the print server; bRecord states whether GetStatusBuff should return 1.
struct CreateCase {
    const char* pszName;
    std::uint32_t dwChannel;
    Bytes reply;
    int iForced;
    bool bNetwork;
    std::uint32_t dwPrintServer;
    int iStatusNo;  // of the row chosen
    int iMainButton;
    int iSubButton;
    int iPictureNo;
    bool bRecord;
};

// A reply decodes to a status number that picks a row, and the channel, network flag and print
// server then change that row's buttons. From the first four cases: channel 0x10000005 with
// neither flag keeps cancel and return; a print server clears the sub-button; on 0x10000003
// without a print server the main button becomes stop; the network flag with a print server clears
// the sub-button on 0x10000005 too.
TEST(CreateStatusObject, StatusRowsAndButtons) {
    // Error 06 decodes to status 5 and error 04 to status 6, as in the status code table test.
    const Bytes paperOut = BinaryReply({StatusField(0x00), ErrorField(0x06)});
    const Bytes paperJam = BinaryReply({StatusField(0x00), ErrorField(0x04)});
    const Bytes ready = BinaryReply({StatusField(0x04)});
    // Only type-1 replies that decode are recorded: a forced number keeps its reply recorded,
    // while a missing reply, the short form and type-0 channels record nothing. Status -1 means a
    // default row was used; the unlisted channel with forced 5 is type 0, which has no row for 5,
    // so it lands on the type-0 default row.
    const CreateCase cases[] = {
        {"local port keeps both buttons", 0x10000005, paperOut, 0, false, 0, 5, IDS_INK_CANCEL, IDS_INK_RETURN, 3, true},
        {"print server keeps the main button", 0x10000003, paperOut, 0, false, 1, 5, IDS_INK_CANCEL, 0, 3, true},
        {"no print server shows stop", 0x10000003, paperOut, 0, false, 0, 5, IDS_STOP, 0, 3, true},
        {"network bit on the local port", 0x10000005, paperOut, 0, true, 1, 5, IDS_INK_CANCEL, 0, 3, true},
        {"eject paper always becomes stop", 0x00000004, paperJam, 0, false, 1, 6, IDS_STOP, 0, 4, true},
        {"close without sub-button stays", 0x00000004, ready, 0, true, 0, 1, IDS_CLOSE, 0, 1, true},
        {"forced number replaces the reply's", 0x10000005, ready, 16, false, 0, 16, IDS_STOP, 0, 7, true},
        {"type 1 without reply takes the default row", 0x10000005, {}, 0, false, 0, -1, IDS_STOP, 0, 7, false},
        {"short form", 0x02000001, ShortReply({0xFE, 0x01, 22}), 0, false, 0, 22, IDS_STOP, 0, 6, false},
        {"short form, unknown number", 0x02000001, ShortReply({0xFE, 0x01, 7}), 0, false, 0, -1, IDS_STOP, 0, 6, false},
        {"not yet known", 0, {}, STATUS_NO_NOT_YET, false, 0, 1000, IDS_CLOSE, 0, 1, false},
        {"unlisted channel falls back on the last row", 0x12345678, ready, 5, false, 0, -1, IDS_CLOSE, 0, 6, false},
        {"communication error", 0x10000005, {}, STATUS_NO_COMM_ERROR, false, 0, 21, IDS_STOP, 0, 6, false},
    };
    const CStatusInfo info(Session());
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // An empty reply is passed as a null pointer with size 0.
        const auto pStatus = info.CreateStatusObject(c.dwChannel, c.reply.empty() ? nullptr : c.reply.data(),
                                                     c.reply.size(), c.iForced, c.bNetwork, c.dwPrintServer);
        ASSERT_NE(pStatus, nullptr);
        EXPECT_EQ(pStatus->GetStatusNo(), c.iStatusNo);
        EXPECT_EQ(pStatus->GetMainButton(), c.iMainButton);
        EXPECT_EQ(pStatus->GetSubButton(), c.iSubButton);
        PictureRow picture{};
        pStatus->GetPictureInfo(picture);
        EXPECT_EQ(picture.iPictureNo, c.iPictureNo);
        StatusBuff buff{};
        EXPECT_EQ(pStatus->GetStatusBuff(&buff), c.bRecord ? 1 : 0);
        EXPECT_EQ(pStatus->GetPrintServer(), c.dwPrintServer);
        EXPECT_EQ(pStatus->GetTroubleShootInfo(nullptr), TROUBLESHOOT_TYPE_NONE);  // no data file
    }
}

// The row chosen for error 04 and its picture row are compared column by column in table order, so
// a column that the copy drops or shifts shows up as a mismatch.
TEST(CreateStatusObject, RowAndPictureAreCopiedWhole) {
    const Bytes reply = BinaryReply({StatusField(0x00), ErrorField(0x04)});
    const auto pStatus = CStatusInfo(Session()).CreateStatusObject(0x10000005, reply.data(), reply.size(), 0, false, 0);
    ASSERT_NE(pStatus, nullptr);
    const StatusInfoRow& row = pStatus->GetStatusInfo();
    const std::vector<int> columns = {row.iReplyType, row.iStatusNo,  row.iSimpleStatusNo, row.iNotifyItem, row.iTextId,
                                      row.iMessageId, row.iPictureNo, row.iMode,           row.iTssGroup,   row.iReserved,
                                      row.iSound,     row.iMainButton, row.iSubButton};
    EXPECT_EQ(columns, (std::vector<int>{1, 6, 5, 12, 3510, 3010, 4, 1, 2, 0, 16003, IDS_DISCHARGE_PAPER, 0}));
    PictureRow picture{};
    pStatus->GetPictureInfo(picture);
    EXPECT_EQ((std::vector<int>{picture.iPictureNo, picture.iKind, picture.iOne, picture.iImage, picture.iSecondImage,
                                picture.iAnimated}),
              (std::vector<int>{4, 512, 1, 752, 0, 1}));
    EXPECT_EQ(pStatus->GetSimpleStatusNo(), 5);
    EXPECT_EQ(pStatus->GetNotifyItem(), 12);
    EXPECT_EQ(pStatus->GetSound(), 16003);
}

// The binary reply has no status field, and the short reply reaches its 0xFF tag before any 0xFE
// status record, so neither decodes.
TEST(CreateStatusObject, UndecodableRepliesGiveNoStatus) {
    const CStatusInfo info(Session());
    const Bytes noStatus = BinaryReply({ErrorField(0x05)});
    const Bytes shortWithout = ShortReply({0x10, 0x01, 0x00, 0xFF, 0x00});
    EXPECT_EQ(info.CreateStatusObject(0x00000004, noStatus.data(), noStatus.size(), 0, false, 0), nullptr);
    EXPECT_EQ(info.CreateStatusObject(0x02000001, shortWithout.data(), shortWithout.size(), 0, false, 0), nullptr);
    // A forced number does not rescue a reply that does not decode.
    EXPECT_EQ(info.CreateStatusObject(0x00000004, noStatus.data(), noStatus.size(), 21, false, 0), nullptr);
    // Type 0 channels decode nothing, so any bytes do.
    EXPECT_NE(info.CreateStatusObject(0x12345678, noStatus.data(), noStatus.size(), 0, false, 0), nullptr);
}

// SetUp registers a driver and a printer named PRINTER with the spooler, so the checks below can
// find the printer and queue jobs on it.
class SpoolerStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pSpooler = spool::spooler();
        ASSERT_NE(m_pSpooler, nullptr);
        spool::DriverInfo driver;
        driver.name = "Vequor Ink Driver";
        driver.driverPath = "/drivers/vqui.so";
        driver.dataFile = "VQDATA.INI";
        ASSERT_EQ(m_pSpooler->add_printer_driver(driver), spool::ERROR_SUCCESS);
        spool::PrinterInfo printer;
        printer.printerName = PRINTER;
        printer.driverName = driver.name;
        printer.portName = "USB001";
        ASSERT_EQ(m_pSpooler->add_printer(printer), spool::ERROR_SUCCESS);
    }

    // Returns the new job's id through the spooler's out parameter; EXPECT_EQ is used because
    // gtest's fatal ASSERT macros only work in functions that return void.
    std::uint32_t AddJob(const char* pszDataType) {
        spool::JobInfo job;
        job.document = "Report";
        job.dataType = pszDataType;
        std::uint32_t dwJobId = 0;
        EXPECT_EQ(m_pSpooler->add_job(PRINTER, job, &dwJobId), spool::ERROR_SUCCESS);
        return dwJobId;
    }

    std::shared_ptr<spool::Spooler> m_pSpooler;
};

// With no spooled job the offline row shows close and no sub-button; once a job is queued the
// sub-button becomes the offline cancel.
TEST_F(SpoolerStatusTest, OfflineCancelNeedsASpooledJob) {
    auto session = Session();
    // Captures session by reference, so later calls see the renamed printer.
    const auto offline = [&] {
        return CStatusInfo(session).CreateStatusObject(0x10000005, nullptr, 0, STATUS_NO_OFFLINE, false, 0);
    };
    auto pStatus = offline();
    ASSERT_NE(pStatus, nullptr);
    EXPECT_EQ(pStatus->GetMainButton(), IDS_CLOSE);
    EXPECT_EQ(pStatus->GetSubButton(), 0);

    AddJob("RAW");
    pStatus = offline();
    EXPECT_EQ(pStatus->GetSubButton(), IDS_INK_OFFLINE_CANCEL);
    // Through a network channel too: the offline rule replaces the button change.
    pStatus = CStatusInfo(session).CreateStatusObject(0x00000004, nullptr, 0, STATUS_NO_OFFLINE, true, 0);
    EXPECT_EQ(pStatus->GetSubButton(), IDS_INK_OFFLINE_CANCEL);

    // A printer the spooler does not know keeps the button.
    session->strPrinterName = "Gone";
    EXPECT_EQ(offline()->GetSubButton(), IDS_INK_OFFLINE_CANCEL);
}

// Printer names match regardless of case, and unknown or empty names give 0.
TEST_F(SpoolerStatusTest, PrinterOffline) {
    EXPECT_EQ(CStatusInfo::CheckPrinterOffline(PRINTER), 0);
    ASSERT_EQ(m_pSpooler->set_printer_offline(PRINTER, true), spool::ERROR_SUCCESS);
    EXPECT_EQ(CStatusInfo::CheckPrinterOffline(PRINTER), 1);
    EXPECT_EQ(CStatusInfo::CheckPrinterOffline("office ink"), 1);
    EXPECT_EQ(CStatusInfo::CheckPrinterOffline("Unknown"), 0);
    EXPECT_EQ(CStatusInfo::CheckPrinterOffline(""), 0);
}

// Unlike printer names, the data type is compared case by case, so "nt emf 1.008" gives 0; each
// case queues a new job, so each check reads its own job's type.
TEST_F(SpoolerStatusTest, EmfSpoolByDataType) {
    struct Case {
        const char* pszDataType;
        int iEmf;
    } cases[] = {{"NT EMF 1.008", 1}, {"EMF", 1}, {"nt emf 1.008", 0}, {"RAW", 0}, {"TEXT", 0}};
    for (const Case& c : cases) {
        const std::uint32_t dwJobId = AddJob(c.pszDataType);
        EXPECT_EQ(CPrinterStatus::IsEMFSpool(dwJobId, PRINTER, "USB001"), c.iEmf) << c.pszDataType;
    }
    // An id with no job and a printer the spooler does not know both give 0.
    EXPECT_EQ(CPrinterStatus::IsEMFSpool(9999, PRINTER, "USB001"), 0);
    EXPECT_EQ(CPrinterStatus::IsEMFSpool(1, "Unknown", ""), 0);
}

}  // namespace
}  // namespace vqr
