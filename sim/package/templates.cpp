/*
 * Defines the raw texts of the driver data file and of the profile. Each @NAME@ inside must be one
 * of the fixed names or a package file key from package_vars, or render throws. The driver data
 * file points to the install data file by its configured name and to the resource modules by their
 * keys. The profile repeats one block of settings for each of the two models and one section per
 * language listed under [Language].
 */
#include "sim/package/templates.h"

namespace vqr::sim {

// The text starts right after R"( and the closing )" stands on its own line, so the first line is
// the comment and the text ends with a newline. The [@DRIVER@] section header is named after the
// driver once rendered.
const std::string_view kDriverDataTemplate = R"(; Data file of the @DRIVER@ printer driver.
[User Mode Printer Driver Information]
SADatI=@INSTALL_DATA_FILE@
LMWModuleI=@LMW_DLL@
ADDINMOD=@ADDIN_DLL@
ProgressMeterI=vqrprog2.dll
ModelNameI=@MODEL@
GoKalmoModuleI=@GOKALMO_DLL@
; The user interface's resource module: English, and per language "_" + primary language in hex.
VQR3UIRESModuleI=@RES_EN@
VQR3UIRESModuleI_07=@RES_DE@
VQR3UIRESModuleI_0D=@RES_HE@

[@DRIVER@]
DeviceName=@MODEL@

; Cartridge type texts by cartridge type key, each after the cartridge's name (so it starts with a
; blank), "/" between the product numbers of one cartridge.
[InkInfo]
BK=" KT-44BK"
CL=" KT-44CL"
CY=" KT-44C"
MA=" KT-44M"
YE=" KT-44Y"
LC=" KT-44LC"
LM=" KT-44LM"
MK=" KT-44MK/KT-45MK"
)";

// Notify items: 001 ready, 009 paper, 011 communication error, 012 printer error, 014 off line,
// 501 cartridge, 999 no notice. ITEMNUM counts the ITEM lines.
const std::string_view kProfileTemplate = R"(; Profile of the @DRIVER@: one section per model and per language.
[@MODEL@]
PrnDll=@PRN_DLL@
BmpDll=@RES_EN@
UTILITY=@UTILITY_DLL@
KLWVER=1.20
TrayIconEnable=1
TrayIconSelected=1
TrayIconEndTime=3000
SoundNotifyEnable=1
INKCOLORNUM=4
SetupUtility=1
Language=0
SendRScommand=0
CommErrDisableTime=3000
MaintenanceTankNum=0
InkTankViewCtrl=0
IOURLMDL=IJ100
ShutOffDefON=0
BuyInkMsgDlg=1
EnableStatUrl=0
KLWTYPE=SMART
ShowSharedChk=1
SupportDialog=1
ITEMNUM=7
ITEM001=0
ITEM009=1
ITEM011=1
ITEM012=1
ITEM014=1
ITEM501=1
ITEM999=0

[@MODEL2@]
PrnDll=@PRN_DLL@
BmpDll=@RES_EN@
UTILITY=@UTILITY_DLL@
KLWVER=1.10
TrayIconEnable=1
TrayIconSelected=0
SoundNotifyEnable=0
INKCOLORNUM=6
SetupUtility=0
Language=0
SendRScommand=1
CommErrDisableTime=0
MaintenanceTankNum=1
InkTankViewCtrl=1
IOURLMDL=IJ200
VendixJpSiteNum=JP01
ShutOffDefON=1
BuyInkMsgDlg=1
EnableStatUrl=0
KLWTYPE=SMART
ShowSharedChk=1
SupportDialog=1
ITEMNUM=7
ITEM001=0
ITEM009=1
ITEM011=1
ITEM012=1
ITEM014=0
ITEM501=1
ITEM999=0

; The cartridges the chips name, by their two ink codes: "IC1,IC2,name".
[KTAG]
BLACK00=258,514,KT-44BK
COLOR00=257,513,KT-44Y
COLOR01=259,515,KT-44LC
COLOR02=260,516,KT-44LM

[Language]
English=9,1
German=7,1
Hebrew=13,1

[English]
ResDll=@RES_EN@
SOUND=1
TSS001=1
TSS002=1

[German]
ResDll=@RES_DE@
SOUND=1
TSS001=1
TSS002=1

[Hebrew]
ResDll=@RES_HE@
SOUND=1
TSS001=1
TSS002=1
)";

}  // namespace vqr::sim
