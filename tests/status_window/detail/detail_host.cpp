// A host of one status window: registers the meter classes and fills the library state for a
// printer of the virtual driver package as the library and its launch export do, then runs CDetail until it closes and exits with its result.
//   detail_host PRINTER PORT DIALOG_TYPE [JOB_ID]
// With a job id the window gets a job-data record naming that job (option 1).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/dialog/dialog_base.h"
#include "session/library_state.h"
#include "platform/profile/profile.h"
#include "platform/resource/module.h"
#include "status_window/detail/detail.h"
#include "status_window/ink_meter/ink_meter.h"
#include "tests/status_window/detail/job_block.h"

int main(int argc, char** argv) {
    using namespace vqr;
    if (argc < 4) {
        std::fprintf(stderr, "usage: detail_host PRINTER PORT DIALOG_TYPE [JOB_ID]\n");
        return 64;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The library registers its meter classes when it starts.
    RegisterInkMeterClasses();
    const std::string strPrinter = argv[1];
    const std::string strPort = argv[2];
    const int iDialogType = std::atoi(argv[3]);

    LibraryState& state = GetLibraryState();
    CBaseInfo& info = state.BaseInfo();
    if (info.SetPrinterInformation(strPrinter, test::kHostDriver, strPort, test::kHostModel, "", "", nullptr) < 1) return 65;
    const platform::res::ResourceModule module(info.GetResourceModule());
    if (!module.is_loaded()) return 66;
    SetResourceModule(&module);
    const std::string& strDataFile = info.GetDataFileName();
    state.m_iInkColorNum = platform::profile::read_int(strDataFile, test::kHostModel, "INKCOLORNUM", 4);
    state.m_iCommErrDisableTime = platform::profile::read_int(strDataFile, test::kHostModel, "CommErrDisableTime", 0);

    std::vector<std::uint8_t> block;
    if (argc > 4) block = test::MakeJobBlock(std::atoi(argv[4]), 1, {});

    CDetail detail;
    SetCurrentDetail(&detail);
    const LResult result = detail.DoModal(strPrinter, strPort, test::kHostModel, strDataFile, iDialogType,
                                          block.empty() ? nullptr : block.data(),
                                          static_cast<std::uint32_t>(block.size()), &module);
    SetCurrentDetail(nullptr);
    std::printf("result %ld\n", static_cast<long>(result));
    return static_cast<int>(result);
}
