/* libvqrmon.so: the printer status monitor library's exports, for the hosts that load it.
 *
 * Every export has C linkage and is declared here once, through its function type `<Name>Fn`;
 * `PFN_<Name>` is the pointer a host gets when it looks the export up by name.
 *
 * Texts: `const char16_t*` arguments are zero-terminated UTF-16 (host byte order); a null pointer
 * is the empty text; a name of 260 units or more makes the export fail. `char*` arguments are
 * UTF-8. Output text buffers are sized in UTF-16 units, terminator included.
 * Window handles are the library's 32-bit handles, valid across processes (0: none).
 * No export throws: a fault inside one answers its failure value. */
#ifndef VQRMON_H
#define VQRMON_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#define VQRMON_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Monitoring session: a polling host's calls, in the order it makes them. ---- */

/* Starts the session for a printer: driver, port, model id, the driver's data file and the
 * resource module's path. pJobBlock: the host's job block (first 32-bit word its size) or null;
 * a block that prints to a file makes the call wait until that job has printed.
 * 0 when the session started, 1 when not. */
typedef int PrMonitoringStartFn(uint32_t hMonWnd, const char16_t* pszPrinter, const char16_t* pszDriver,
                                const char16_t* pszPort, const char16_t* pszModelId, const char16_t* pszDataFile,
                                const char16_t* pszResource, const void* pJobBlock);
typedef PrMonitoringStartFn* PFN_PrMonitoringStart;
VQRMON_API PrMonitoringStartFn PrMonitoringStart;

/* Selects the session's status channel and writes its number to *pdwChannel. 0, or 1 on failure. */
typedef int PrGetChannelFn(uint32_t* pdwChannel);
typedef PrGetChannelFn* PFN_PrGetChannel;
VQRMON_API PrGetChannelFn PrGetChannel;

/* Whether the printer on the session's channel is the configured model: 1 yes, 2 another model,
 * 0 unknown (no session, no link or no device id). */
typedef int PrCheckModelIDFn(void);
typedef PrCheckModelIDFn* PFN_PrCheckModelID;
VQRMON_API PrCheckModelIDFn PrCheckModelID;

/* The polling interval in seconds for a channel; *pbNetwork (may be null) is set to 1 for a
 * network channel. -1 when there is none. */
typedef int PrGetTimerValueFn(uint32_t dwChannel, int* pbNetwork);
typedef PrGetTimerValueFn* PFN_PrGetTimerValue;
VQRMON_API PrGetTimerValueFn PrGetTimerValue;

/* Reads and classifies one status reply. All five outputs must be given: whether to pop up the
 * status window, whether to play its sound, whether a job prints, the real and the simple status
 * number. When no reply can be read, a stored, offline or communication-error status stands in
 * (iEnableGetStatusErr > 0 picks the reported communication error).
 * 1 (also without a session, outputs then untouched); -1 for a missing output. */
typedef int PrGetStatusFn(int iEnableGetStatusErr, int* pbPopup, int* pbSoundPlay, int* bPrinting,
                          int* pnRealStatusNo, int* pnSimpleStatusNo);
typedef PrGetStatusFn* PFN_PrGetStatus;
VQRMON_API PrGetStatusFn PrGetStatus;

/* Ends the session and closes its channel. 0, or 1 when there was nothing to end. */
typedef int PrMonitoringEndFn(void);
typedef PrMonitoringEndFn* PFN_PrMonitoringEnd;
VQRMON_API PrMonitoringEndFn PrMonitoringEnd;

/* Refills the library's printer record from these names (its per-printer settings are read
 * again on the next call). 0, or 1 for invalid names. */
typedef int PrReleaseRegistryFn(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                                const char16_t* pszModelId);
typedef PrReleaseRegistryFn* PFN_PrReleaseRegistry;
VQRMON_API PrReleaseRegistryFn PrReleaseRegistry;

/* The status text and message of PrGetStatus's last answer, each copied with its terminator into
 * a buffer of the given number of UTF-16 units. 0 copied; 1 when that answer held no status;
 * -1 for a null or too small buffer. */
typedef int PrGetLastStatusTextFn(char16_t* pszText, int iTextUnits, char16_t* pszMessage, int iMessageUnits);
typedef PrGetLastStatusTextFn* PFN_PrGetLastStatusText;
VQRMON_API PrGetLastStatusTextFn PrGetLastStatusText;

/* Ink iIndex (from 0) of PrGetStatus's last answer: its code, its level (0-100, or 253 cartridge
 * error, 254 end, 255 not available) and its cartridge name in iNameUnits UTF-16 units.
 * 0 found; 1 no such ink; -1 for a null pointer or a too small name buffer. */
typedef int PrGetLastStatusInkFn(int iIndex, int* piCode, int* piLevel, char16_t* pszName, int iNameUnits);
typedef PrGetLastStatusInkFn* PFN_PrGetLastStatusInk;
VQRMON_API PrGetLastStatusInkFn PrGetLastStatusInk;

/* ---- Settings ---- */

/* Writes the printer's per-user default settings (sound, tray icon, notifications) from the
 * driver's data file (found from the model id when pszDataFile is empty).
 * 0; 1 for invalid names or no settings key; 4 when the notification defaults fail. */
typedef int PrSetRegDefaultValueFn(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                                   const char16_t* pszModelId, const char16_t* pszDataFile);
typedef PrSetRegDefaultValueFn* PFN_PrSetRegDefaultValue;
VQRMON_API PrSetRegDefaultValueFn PrSetRegDefaultValue;

/* ---- One-shot status query ---- */

/* Reads one status of the printer (pszPrinter UTF-8) and hands *ppBuffer a record allocated by
 * the library, to be freed with PrReleasePrinterStatus. 0 or more on success, negative on failure
 * (-99 for a fault inside the link library). */
typedef int PrGetPrinterStatusFn(const char* pszPrinter, uint8_t** ppBuffer);
typedef PrGetPrinterStatusFn* PFN_PrGetPrinterStatus;
VQRMON_API PrGetPrinterStatusFn PrGetPrinterStatus;

/* PrGetPrinterStatus for a UTF-16 printer name, on a worker thread; *pbyGenuine (may be null)
 * receives the genuine-cartridge answer. */
typedef int PrGetPrinterStatus2Fn(const char16_t* pszPrinter, uint8_t** ppBuffer, uint8_t* pbyGenuine);
typedef PrGetPrinterStatus2Fn* PFN_PrGetPrinterStatus2;
VQRMON_API PrGetPrinterStatus2Fn PrGetPrinterStatus2;

/* Frees a record of PrGetPrinterStatus or PrGetPrinterStatus2; null is ignored. */
typedef void PrReleasePrinterStatusFn(uint8_t* pBuffer);
typedef PrReleasePrinterStatusFn* PFN_PrReleasePrinterStatus;
VQRMON_API PrReleasePrinterStatusFn PrReleasePrinterStatus;

/* ---- Launch ---- */

/* Runs the status window of the printer on the caller's thread until it closes. iViewType picks
 * the first form; pJobBlock (dwJobBlockSize bytes, or null) describes the job to follow.
 * 0 when the window ran, 1 when monitoring is off or the arguments are invalid. */
typedef int PrStartViewFn(int iViewType, const char16_t* pszPrinter, const char16_t* pszDriver,
                          const char16_t* pszPort, const char16_t* pszModelId, const char16_t* pszDataFile,
                          const char16_t* pszResource, const void* pJobBlock, uint32_t dwJobBlockSize);
typedef PrStartViewFn* PFN_PrStartView;
VQRMON_API PrStartViewFn PrStartView;

/* Shows the driver's document properties dialog for the printer, one per printer at a time:
 * 1 when shown, 0 when already open. */
typedef int PrDocumentPropertiesFn(const char16_t* pszPrinter);
typedef PrDocumentPropertiesFn* PFN_PrDocumentProperties;
VQRMON_API PrDocumentPropertiesFn PrDocumentProperties;

/* Runs the printer's queue window on the caller's thread until it closes. 0, or -1 for an empty
 * printer name. */
typedef int PrDisplaySpoolJobFn(const char16_t* pszPrinter, uint32_t hParent);
typedef PrDisplaySpoolJobFn* PFN_PrDisplaySpoolJob;
VQRMON_API PrDisplaySpoolJobFn PrDisplaySpoolJob;

/* ---- Tray icon ---- */

/* Installs the tray program for every printer of the driver (or only the printer pszPrinter
 * names, up to its first comma), when called from the program the driver names for it: default
 * settings, log-on entry and autostart entry, program start. One installation at a time on the
 * machine; a second caller waits. Always 1. */
typedef int PrIconInstallFn(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszModelId);
typedef PrIconInstallFn* PFN_PrIconInstall;
VQRMON_API PrIconInstallFn PrIconInstall;

/* Asks the user whether the printer gets a notification-area icon: OK writes its log-on entry
 * and starts the tray program, Cancel switches the icon off. 0 after the dialog closed; -1 when
 * it could not be shown (also when one is open for the printer already). */
typedef int PrEntryIconDlgFn(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                             const char16_t* pszModelId);
typedef PrEntryIconDlgFn* PFN_PrEntryIconDlg;
VQRMON_API PrEntryIconDlgFn PrEntryIconDlg;

/* ---- Preferences ---- */

/* Runs the monitoring preferences of the printer on the caller's thread until they close (empty
 * data file and resource module: the printer's own). 0 after OK; 1 when monitoring is off, the
 * names are invalid or the dialog was cancelled; 253 for another end; 255 when the dialog cannot
 * be shown. */
typedef int PrStartPreferenceFn(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                                const char16_t* pszModelId, const char16_t* pszDataFile, const char16_t* pszResource);
typedef PrStartPreferenceFn* PFN_PrStartPreference;
VQRMON_API PrStartPreferenceFn PrStartPreference;

/* ---- Shop addresses ---- */

/* The web address of a category for the printer (2 buy ink, 6 support, 7 smart order, 11 shop
 * introduction; any other category is answered by the driver's URL-redirection module), with an
 * optional additional text for the module. *pnSize counts BYTES: on entry the buffer's size, on
 * return the size the address needs (2 x length + 2). 0 copied with its terminator; 2 the buffer
 * is too small (nothing copied); 1 no address (size and buffer untouched); -1 invalid names. */
typedef int PrGetGoKalmoUrlFn(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                              const char16_t* pszModelId, int iCategory, const char16_t* pszAdditional,
                              uint32_t* pnSize, char16_t* pszBuffer);
typedef PrGetGoKalmoUrlFn* PFN_PrGetGoKalmoUrl;
VQRMON_API PrGetGoKalmoUrlFn PrGetGoKalmoUrl;

/* With mode "MENU", starts the calling program once for every printer of the driver with the
 * ink-order options (/A or /ASMRT, /T mode, /P, /O, /D, /M). Always 1. */
typedef int PrVendSameDrvsFn(const char16_t* pszDriver, const char16_t* pszModelId, const char16_t* pszMode);
typedef PrVendSameDrvsFn* PFN_PrVendSameDrvs;
VQRMON_API PrVendSameDrvsFn PrVendSameDrvs;

/* Shows the ink-order pop-up for the printer, when the calling program is the ink-order program its
 * driver names and no pop-up is open for the printer: mode "MENU", "AUTO20", "AUTO10", "AUTO05" or
 * "AUTO00" (any letter case); the ink levels (two hexadecimal digits an ink, or "NA", "RE", "WE",
 * "CI"), colour numbers and ink codes (two decimal digits an ink) as the command file gave them.
 * Returns after the pop-up closed, or at once when none is shown. Always 1. */
typedef int PrVendixPopUpFn(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                            const char16_t* pszModelId, const char16_t* pszMode, const char16_t* pszInkLeft,
                            const char16_t* pszNotifyCode, const char16_t* pszInkCode);
typedef PrVendixPopUpFn* PFN_PrVendixPopUp;
VQRMON_API PrVendixPopUpFn PrVendixPopUp;

/* Shows the package pop-up of one ink (its number as the per-ink keys name it, "01"; its state "L"
 * low, "LH" the second low level, anything else out of ink) unless the user switched it off or it
 * is up already: the cartridge package's picture, which the user can print on the printer, and in
 * the second version the shop button. Returns after the pop-up closed, or at once. Always 1. */
typedef int PrPackagePopUpFn(const char16_t* pszPrinter, const char16_t* pszDriver, const char16_t* pszPort,
                             const char16_t* pszModelId, const char16_t* pszInkNumber, const char16_t* pszInkStatus);
typedef PrPackagePopUpFn* PFN_PrPackagePopUp;
VQRMON_API PrPackagePopUpFn PrPackagePopUp;

/* ---- Genuine cartridge query ---- */

/* One cartridge of the genuine-cartridge record: its ink code (m1) and colour code (m2) from the
 * status reply, and 1 in iLogoError when its logo is not accepted. */
typedef struct VQR_GENUINE_ENTRY {
    uint8_t m1;
    uint8_t m2;
    uint8_t reserved[2];
    int32_t iLogoError;
} VQR_GENUINE_ENTRY;

/* The 56-byte record, little-endian: the count (6), where the first entry starts and the six
 * entries in cartridge order. A 64-bit address does not fit the fixed 32-bit field, so it holds
 * the first entry's offset from the record's start (8). */
#define VQR_GENUINE_ENTRIES 6
#define VQR_GENUINE_RECORD_SIZE 56
typedef struct VQR_GENUINE_RECORD {
    int32_t iCount;
    uint32_t dwFirstEntry;
    VQR_GENUINE_ENTRY Entry[VQR_GENUINE_ENTRIES];
} VQR_GENUINE_RECORD;
#ifdef __cplusplus
static_assert(sizeof(VQR_GENUINE_RECORD) == VQR_GENUINE_RECORD_SIZE, "fixed layout");
#else
_Static_assert(sizeof(VQR_GENUINE_RECORD) == VQR_GENUINE_RECORD_SIZE, "fixed layout");
#endif

/* Checks the printer's cartridges and warns the user about those whose logo is not accepted.
 * piAnswer[0]: 1 when a cartridge has a logo error; piAnswer[1]: 2 when the user chose to cancel,
 * else 1. *pdwSize must be at least 56 (else -62 and *pdwSize becomes 56). 0 when done; negative
 * codes: -50 no printer, -51 no size, -52 no driver, -53 no driver or port, -54 no model id,
 * -55 no resource module, -62 buffer, -63 status check, -64 no cartridge, -65 chip read. */
typedef int PrCheckGenuineCartridgeAFn(const char* pszPrinter, int32_t* piAnswer, VQR_GENUINE_RECORD* pRecord,
                                       uint32_t* pdwSize);
typedef PrCheckGenuineCartridgeAFn* PFN_PrCheckGenuineCartridgeA;
VQRMON_API PrCheckGenuineCartridgeAFn PrCheckGenuineCartridgeA;
typedef int PrCheckGenuineCartridgeWFn(const char16_t* pszPrinter, int32_t* piAnswer, VQR_GENUINE_RECORD* pRecord,
                                       uint32_t* pdwSize);
typedef PrCheckGenuineCartridgeWFn* PFN_PrCheckGenuineCartridgeW;
VQRMON_API PrCheckGenuineCartridgeWFn PrCheckGenuineCartridgeW;

#ifdef __cplusplus
}
#endif

#endif
