#pragma once
// The tray program log "VQRTRAY.LOG": 8-bit lines "pid; mmmmm:ss.mmm; " + text, each ending
// CR LF, appended one open-write-close at a time. Off unless HKEY_CURRENT_USER
// "SOFTWARE\\KALMO\\VQR3" value "K_SIC" is set when the log is opened.
namespace vqr {

// Reads the switch and builds the path; the switch holds until TrayLogClose, after which no
// line is written.
void TrayLogOpen();
void TrayLogClose();

// Each answers 1 when the line was written, 0 when the log is off, an argument is null or the
// file cannot be opened.
int TrayLog(const char* pszText);                      // "%s\n"
int TrayLog(const char* pszLabel, const char* pszText);  // "%s : %s\n"
int TrayLog(const char* pszLabel, int nNumber);          // "%s : %d\n"

// The lines that frame one run of the program.
int TrayLogStart();  // "***** LOG START ******"
int TrayLogEnd();    // "***** LOG END ******"

}  // namespace vqr
