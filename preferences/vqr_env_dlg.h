#pragma once
// CVqrEnvDlg: the monitoring preferences of one printer: which situations pop up the status
// window, the sound, the tray icon and its look, and the monitoring of shared printers.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/config/registry_key.h"
#include "foundation/dialog/dialog_base.h"
#include "foundation/guards/map_file.h"
#include "preferences/env_help.h"
#include "resources/include/prefs_ids.h"

namespace vqr {

// What the entry routine hands to the dialogs.
struct ENVDLGPARAM {
    std::string strPrinterName;
    std::string strDriverName;
    std::string strPortName;
    std::string strSection;   // the printer's section of the data file (its model ID)
    std::string strDataFile;  // the model's data file
    std::string strServiceName;
    const platform::res::ResourceModule* pResource = nullptr;
    const platform::res::ResourceModule* pBitmaps = nullptr;  // the resource module when there is none
};

class CVqrEnvDlg : public CDialogBase {
public:
    explicit CVqrEnvDlg(const ENVDLGPARAM& param, Hwnd hOwner = 0, int iTemplateId = IDD_VQRENV);

    LResult DialogProc(Uint uMsg, WParam wParam, LParam lParam) override;

protected:
    virtual bool OnInitDialog();
    // Loads the values into the controls; the page-two variant adds its own.
    virtual void GetFromReg();
    // Stores the controls' values; false when the printer's key cannot be opened.
    virtual bool SetToReg();
    virtual LResult OnContextMenu(Hwnd hCtrl, int x, int y);
    virtual LResult OnHelpInfo(int iCtrlId);
    virtual const HELPTOPIC* HelpTable() const { return g_EnvHelpTable; }
    virtual const HELPTOPIC* HelpAreas() const { return g_EnvHelpArea; }

    // The printer's per-user key and a DWORD of it that falls back on the data file's value of
    // the same name (written back at once).
    bool OpenPrinterKey(RegistryKey& cKey, bool bCreate) const;
    std::uint32_t ReadPrinterDword(const RegistryKey& cKey, const char* pszName) const;
    void OpenHelp(int iTopic) const;
    std::string LoadString(int iId) const;

    ENVDLGPARAM m_Param;
    std::string m_strHelpFile;  // full path, empty without help

private:
    void CreateNtfyList();
    void OnDefault();
    void OnOK();
    void OnTrayChanged();
    void UpdateTrayPicture();
    void InitialSharedCheck();
    bool IsEnableSharedCheck() const;
    int PopUpHelpMenu(int x, int y) const;
    int ChkSRP() const;
    int SetSRP(bool bInstall) const;
    void UpdateServiceProgram(bool bAgentInUse) const;
    std::filesystem::path InstalledServiceProgram() const;
    std::string ServiceProgramSource() const;

    MapHandle m_hMap;
    bool m_bRegistered = false;
    bool m_bSmartModel = false;
    bool m_bShareOption = true;
    bool m_bSharedAtOpen = false;
    std::vector<int> m_aNtfyItems;  // the item number of each list row
};

}  // namespace vqr
