// The binding against the real virtual printer link library, loaded by the file name the
// driver's configuration gives.
#include "link/tw_api.h"

#include <cstring>
#include <string>
#include <vector>

#include "tests/link/link_fixture.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace {

using sim::printer::Channel;
using sim::printer::Fault;
using sim::printer::PrinterState;

using TwApiTest = BoundLinkTest;

// Two rounds in a row show that the accessor's lifetime controls the binding. Each construction
// loads TWAPI.DLL from the install directory, initialises it and holds one reference. Destroying
// the last reference releases and frees the library, so each load and release trace grows by one
// per round.
TEST_F(TwApiTest, EachLastReferenceReleasesAndUnloadsSoTwoAccessorsInSequenceBindTwice) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        {
            CTwApi api(&m_base);
            EXPECT_EQ(api.IsEnable(), 1);
            EXPECT_TRUE(m_base.IsLoaded());
            EXPECT_EQ(m_base.GetReferenceCount(), 1);
            // The module is resolved inside the fixture's install directory, not found by a system
            // search.
            EXPECT_EQ(m_base.GetModulePath(), m_fixture->install_dir() / "TWAPI.DLL");
        }
        // Once the only accessor is gone, the base is unloaded and disabled, with no references
        // left.
        EXPECT_FALSE(m_base.IsLoaded());
        EXPECT_EQ(m_base.IsEnable(), 0);
        EXPECT_EQ(m_base.GetReferenceCount(), 0);
        // Trace counts add up over the whole test, so round r expects exactly r of each trace
        // line.
        EXPECT_EQ(TraceCount("After:TWInitialize(), m_hTwApi : 0, m_bEnable : 1\n"), round);
        EXPECT_EQ(TraceCount("After:TWRelease(), result : 0\n"), round);
        EXPECT_EQ(TraceCount("After:FreeLibrary()\n"), round);
    }
}

TEST_F(TwApiTest, AnExtraReferenceKeepsTheLibraryAcrossAccessorsUntilReleased) {
    {
        CTwApi session(&m_base);
        // AddRef adds a reference beyond the accessor's own. Destroying the session drops only its
        // own reference, which leaves a count of 1 and keeps the library loaded.
        session.AddRef();
    }
    EXPECT_TRUE(m_base.IsLoaded());
    EXPECT_EQ(m_base.GetReferenceCount(), 1);
    {
        CTwApi api(&m_base);
        // The new accessor adds its reference on top of the one still outstanding: 1 + 1 = 2.
        EXPECT_EQ(m_base.GetReferenceCount(), 2);
        api.Release();
        api.Release();  // drops the accessor's own reference too; the count stops at 0
    }
    // After two Release calls and the destructor, the count stays at 0 instead of going below it,
    // and the library is unloaded.
    EXPECT_EQ(m_base.GetReferenceCount(), 0);
    EXPECT_FALSE(m_base.IsLoaded());
    // TWInitialize is traced only once, because the second accessor reused the binding that was
    // still loaded.
    EXPECT_EQ(TraceCount("After:TWInitialize(), m_hTwApi : 0, m_bEnable : 1\n"), 1);
}

// Each printer has its own cached channel list and device ID; both hold, whatever the printer
// reports meanwhile, until the binding is destroyed.
TEST_F(TwApiTest, TheCachedAnswersBelongToTheirPrinterUntilTheBindingIsDestroyed) {
    // A keeps the default channels, while B sets network. In this test, that changes B's
    // available-channel answer from 4 to 5.
    SetPrinter("A", [](PrinterState& s) { s.model = "Model A"; });
    SetPrinter("B", [](PrinterState& s) {
        s.model = "Model B";
        s.network = true;
    });
    {
        CTwApi api(&m_base);
        EXPECT_EQ(api.TWGetAvailableChannel(TW_NAME_PRINTER, u"A"), 4);
        EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, u"A"), "MFG:VQR;CMD:VQRL,ST2;MDL:Model A;");
        EXPECT_EQ(api.TWGetAvailableChannel(TW_NAME_PRINTER, u"B"), 5);
        // The channel list is read through the binding. After B's query, its first entry is
        // channel 4 with mode 0x8007.
        ASSERT_NE(api.GetChannelList(), nullptr);
        EXPECT_EQ(api.GetChannelList()[0].dwChannel, 0x00000004u);
        EXPECT_EQ(api.GetChannelList()[0].wMode, 0x8007);
        EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, u"B"), "MFG:VQR;CMD:VQRL,ST2;MDL:Model B;");
        // GetDeviceID returns the last device ID read, here B's.
        EXPECT_EQ(api.GetDeviceID(), "MFG:VQR;CMD:VQRL,ST2;MDL:Model B;");

        // A's answers stay cached while the binding lives.
        SetPrinter("A", [](PrinterState& s) {
            // A now reports a new model and the network setting, which the still-live binding must
            // not pick up for A's cached answers.
            s.model = "Model A2";
            s.network = true;
        });
        // A's count stays at 4 from the cache, yet the channel list read at the next line already
        // shows 0x10000005 as its first entry.
        EXPECT_EQ(api.TWGetAvailableChannel(TW_NAME_PRINTER, u"A"), 4);
        EXPECT_EQ(api.GetChannelList()[0].dwChannel, 0x10000005u);
        EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, u"A"), "MFG:VQR;CMD:VQRL,ST2;MDL:Model A;");
    }
    // A fresh binding after the old one was destroyed asks again, so A now gets 5 and Model A2.
    CTwApi api(&m_base);
    EXPECT_EQ(api.TWGetAvailableChannel(TW_NAME_PRINTER, u"A"), 5);
    EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, u"A"), "MFG:VQR;CMD:VQRL,ST2;MDL:Model A2;");
}

TEST_F(TwApiTest, MissingAndUnconvertibleNamesFailWithoutCallingTheLibrary) {
    CTwApi api(&m_base);
    // 0xD800 is a high surrogate with no low surrogate after it, so the name cannot be converted
    // to UTF-8.
    const char16_t lone[] = {u'P', 0xD800, u'1', 0};
    // A null name gives TW_ERR_NO_LIBRARY through the accessor but -1 through the base directly.
    EXPECT_EQ(api.TWGetAvailableChannel(TW_NAME_PRINTER, nullptr), TW_ERR_NO_LIBRARY);
    EXPECT_EQ(m_base.TWGetAvailableChannel(TW_NAME_PRINTER, nullptr), -1);
    EXPECT_EQ(api.TWGetAvailableChannel(TW_NAME_PRINTER, lone), -1);
    EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, lone), "");
    EXPECT_EQ(api.TWOpenChannel(TW_NAME_PRINTER, lone, 0x10000005), -1);
    EXPECT_EQ(api.TWOpenChannel(TW_NAME_PRINTER, nullptr, 0x10000005), -1);
    // Exactly three conversion traces appear, one for each call with the lone surrogate. The
    // null-name calls fail without this trace.
    EXPECT_EQ(TraceCount("PrinterName Convert Error : 1113\n"), 3);
    EXPECT_EQ(TraceCount("leave : CTwApiBase::TWGetAvailableChannel : 4\n"), 1);
    EXPECT_EQ(TraceCount("leave : CTwApiBase::TWGetDeviceID : 4\n"), 1);
    // A printer name with characters beyond ASCII travels as UTF-8.
    SetPrinter("Drucker \xC3\x9C", [](PrinterState& s) { s.model = "\xC3\x9C" "ber"; });
    // U+00DC converts to the UTF-8 bytes C3 9C, matching the name the simulated printer was
    // registered under.
    EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, u"Drucker \u00DC"), "MFG:VQR;CMD:VQRL,ST2;MDL:\xC3\x9C" "ber;");
}

TEST_F(TwApiTest, AnAccessorWithoutABindingFailsEveryCall) {
    // With no binding, every call fails without reaching a library. TWOpenChannel returns 0 here,
    // unlike the negative codes of the others.
    CTwApi api(nullptr);
    int size = 0;
    EXPECT_EQ(api.IsEnable(), 0);
    EXPECT_EQ(api.TWGetAvailableChannel(TW_NAME_PRINTER, kPrinterW.c_str()), TW_ERR_NO_LIBRARY);
    EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, kPrinterW.c_str()), "");
    EXPECT_EQ(api.TWOpenChannel(TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005), 0);
    EXPECT_EQ(api.TWGetStatus(1, nullptr, &size), TW_ERR_NO_LIBRARY);
    EXPECT_EQ(api.TWCloseChannel(1), TW_ERR_NO_LIBRARY);
}

// Every guarded per-handle call: a thrown exception is -99 and traced; a result is passed on.
TEST_F(TwApiTest, GuardedCallsTurnExceptionsIntoMinus99AndPassResultsThrough) {
    // Each case pairs the library entry whose fault is injected with a call that invokes it on an
    // open handle.
    struct Case {
        const char* entry;
        std::function<int(CTwApi&, int)> call;
    };
    const std::vector<Case> cases = {
        {"TWGetStatus", [](CTwApi& a, int h) { int n = 0; return a.TWGetStatus(h, nullptr, &n); }},
        {"TWSend", [](CTwApi& a, int h) { return a.TWSend(h, "pe\x01\x00\x01", 5); }},
        {"TWReceive", [](CTwApi& a, int h) { int n = 0; return a.TWReceive(h, nullptr, &n, TW_RECEIVE_TIMEOUT); }},
        {"TWReceiveCancel", [](CTwApi& a, int h) { return a.TWReceiveCancel(h); }},
        {"TWCloseChannel", [](CTwApi& a, int h) { return a.TWCloseChannel(h); }},
    };
    CTwApi api(&m_base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // A fresh handle is opened for each case, because the end of the previous case closed its
        // handle.
        const int handle = api.TWOpenChannel(TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005);
        ASSERT_GT(handle, 0);
        // A fault with the throw flag makes the simulated entry throw. The accessor catches it,
        // returns TW_ERR_EXCEPTION and traces the entry name once.
        SetPrinter(kPrinter, [&](PrinterState& s) { s.faults[c.entry] = Fault{std::nullopt, 0, true}; });
        EXPECT_EQ(c.call(api, handle), TW_ERR_EXCEPTION);
        EXPECT_EQ(TraceCount(std::string("Exception Error : ") + c.entry + "\n"), 1);
        // A fault with result -17 and no throw is passed back unchanged.
        SetPrinter(kPrinter, [&](PrinterState& s) { s.faults[c.entry] = Fault{-17, 0, false}; });
        EXPECT_EQ(c.call(api, handle), -17);
        // Clearing the faults before closing lets the handle close normally, even in the
        // TWCloseChannel case.
        SetPrinter(kPrinter, [&](PrinterState& s) { s.faults.clear(); });
        api.TWCloseChannel(handle);
    }
}

TEST_F(TwApiTest, AThrowingOrFailingInitialisationLeavesTheLibraryUnusable) {
    // When initialisation throws, the accessor is disabled. Calls then return -1 rather than
    // TW_ERR_NO_LIBRARY.
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults["TWInitialize"] = Fault{std::nullopt, 0, true}; });
    {
        CTwApi api(&m_base);
        EXPECT_EQ(api.IsEnable(), 0);
        EXPECT_EQ(api.TWGetAvailableChannel(TW_NAME_PRINTER, kPrinterW.c_str()), -1);
        EXPECT_EQ(TraceCount("Exception Error : TWInitialize\n"), 1);
    }
    // A negative result is retried by the next accessor.
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults["TWInitialize"] = Fault{3, 0, false}; });
    // held keeps a reference, so the binding and its failed initialisation stay in place for the
    // next accessor.
    CTwApi held(&m_base);
    EXPECT_EQ(held.IsEnable(), 0);
    // A non-negative failure is not retried while the library stays bound...
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults.clear(); });
    // Even with the faults cleared, a new accessor still reports 0. Initialisation is not retried
    // while held keeps the library bound.
    EXPECT_EQ(CTwApi(&m_base).IsEnable(), 0);
    EXPECT_TRUE(m_base.IsLoaded());
}

TEST_F(TwApiTest, ANonNegativeInitialisationFailureIsRetriedAfterTheRelease) {
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults["TWInitialize"] = Fault{3, 0, false}; });
    // The temporary is destroyed at the end of this statement, releasing the binding. The next
    // temporary then initialises anew and succeeds.
    EXPECT_EQ(CTwApi(&m_base).IsEnable(), 0);
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults.clear(); });
    EXPECT_EQ(CTwApi(&m_base).IsEnable(), 1);
}

TEST_F(TwApiTest, AFailedReleaseStillForgetsTheUnloadedLibrary) {
    // TWRelease fails with -1, yet the destructor still unloads the module and clears the enabled
    // state.
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults["TWRelease"] = Fault{-1, 0, false}; });
    EXPECT_EQ(CTwApi(&m_base).IsEnable(), 1);
    EXPECT_FALSE(m_base.IsLoaded());
    EXPECT_EQ(m_base.IsEnable(), 0);
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults.clear(); });
    // The next accessor loads and initialises anew instead of calling into the unloaded module.
    CTwApi api(&m_base);
    EXPECT_EQ(api.IsEnable(), 1);
    EXPECT_GT(api.TWOpenChannel(TW_NAME_PRINTER, kPrinterW.c_str(), 0x10000005), 0);
}

TEST_F(TwApiTest, ADeviceIdReadWithAPositiveLengthIsCached) {
    CTwApi api(&m_base);
    EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, kPrinterW.c_str()), "MFG:VQR;CMD:VQRL,ST2;MDL:VQR-IJ100;");
    // 35 is the length of the ID string: 8 + 13 + 14 characters.
    EXPECT_EQ(m_base.GetDeviceIDResult(), 35);
    // Cached: a failing library is not asked again.
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults["TWGetDeviceID"] = Fault{std::nullopt, 0, true}; });
    EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, kPrinterW.c_str()), "MFG:VQR;CMD:VQRL,ST2;MDL:VQR-IJ100;");
    // The read trace is counted once, and the cached string is returned even though the library
    // would now throw.
    EXPECT_EQ(TraceCount("leave : CTwApiBase::TWGetDeviceID : 3\n"), 1);
}

TEST_F(TwApiTest, AnExceptionInTheDeviceIdQueryLeavesItEmpty) {
    SetPrinter(kPrinter, [](PrinterState& s) { s.faults["TWGetDeviceID"] = Fault{std::nullopt, 0, true}; });
    CTwApi api(&m_base);
    EXPECT_EQ(api.TWGetDeviceID(TW_NAME_PRINTER, kPrinterW.c_str()), "");
    // The thrown query is recorded as TW_ERR_EXCEPTION. The trace tags the first of the query's
    // calls.
    EXPECT_EQ(m_base.GetDeviceIDResult(), TW_ERR_EXCEPTION);
    EXPECT_EQ(TraceCount("Exception Error : TWGetDeviceID(1st)\n"), 1);
}

TEST_F(TwApiTest, TheLibraryFileComesFromTheConfigurationAndStaysInTheInstallDirectory) {
    struct Case {
        const char* twapi32;
        const char* installedAs;
        bool loaded;
    };
    const Case cases[] = {
        {"TWAPI4.DLL", "TWAPI4.DLL", true},
        {"twapi4.dll", "TWAPI4.DLL", true},  // file names match ignoring case
        {"../TWAPI.DLL", "TWAPI.DLL", false},  // a path out of the install directory is refused
        {"", "TWAPI.DLL", false},  // no value: only the system search, where there is none
        {"TWAPI3.DLL", "TWAPI.DLL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twapi32);
        // Each case starts with an empty install directory, so only that case's library file is
        // present.
        std::filesystem::remove_all(m_fixture->install_dir());
        Configure({.twapi32 = c.twapi32});
        // The link library is installed under the case's file name, independent of the configured
        // one.
        InstallLinkLibrary(c.installedAs);
        CTwApi api(&m_base);
        EXPECT_EQ(api.IsEnable(), c.loaded ? 1 : 0);
        if (c.loaded) {
            EXPECT_EQ(m_base.GetModulePath(), m_fixture->install_dir() / c.installedAs);
        }
    }
    // The three refused cases each retry by the name TWAPI.DLL, traced once apiece. That retry
    // does not find the copy in the install directory.
    EXPECT_EQ(TraceCount("Before:[2nd]LoadLibrary(TWAPI.DLL)\n"), 3);
}

TEST_F(TwApiTest, AModuleWithoutTheEntryPointsStaysLoadedButUnusable) {
    Configure({.twapi32 = "TWAPI2.DLL"});
    // A test module is placed under the configured name. It loads, but TWInitialize is never
    // reached.
    std::filesystem::copy_file(bin_dir() / "vqr_test_TwApi.Dll", m_fixture->install_dir() / "TWAPI2.DLL");
    CTwApi api(&m_base);
    EXPECT_EQ(api.IsEnable(), 0);
    EXPECT_TRUE(m_base.IsLoaded());
    EXPECT_EQ(TraceCount("Before:TWInitialize()\n"), 0);
}

}  // namespace
}  // namespace vqr::test
