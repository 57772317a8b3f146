#pragma once
// CVqrEnvDlg2: the preferences of a model with the ink-shop options: CVqrEnvDlg and three more
// check boxes (ink-order pop-up, promotion banner, package pop-up).
#include "preferences/vqr_env_dlg.h"

namespace vqr {

class CVqrEnvDlg2 : public CVqrEnvDlg {
public:
    explicit CVqrEnvDlg2(const ENVDLGPARAM& param, Hwnd hOwner = 0);

protected:
    bool OnInitDialog() override;
    void GetFromReg() override;
    bool SetToReg() override;
    const HELPTOPIC* HelpTable() const override { return g_EnvHelpTable2; }
    const HELPTOPIC* HelpAreas() const override { return g_EnvHelpArea2; }

private:
    bool HasPackageCheck() const;
    bool ReadPackageState(const std::string& strPrinterKey) const;

    bool m_bIoPopupHide = false;
    bool m_bIoPromoHide = false;
    bool m_bIoPromoChkEnable = false;
};

}  // namespace vqr
