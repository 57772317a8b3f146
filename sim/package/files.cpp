/*
 * Holds the table of built files the package installs: each row gives a tag, the path under the
 * build directory, the destination directory and the name the file takes there.
 * install_built_files walks it in order; one build path may appear in several rows, so a single
 * binary is installed under two names. Rows marked DriverDir go to the driver directory, all
 * others to the install directory.
 */
#include "sim/package/files.h"

namespace vqr::sim {
namespace {

// One row per installed file; a file missing from the build is skipped at install time.
constexpr PackageFile kFiles[] = {
    {"PRN_DLL", "lib/libvqrmon.so", Destination::InstallDir, "libvqrmon.so"},
    {"TRAY_EXE", "bin/vqrtask", Destination::InstallDir, "vqrtask"},
    // The tray program is delivered a second time under another name.
    {"TRAYB_EXE", "bin/vqrtask", Destination::InstallDir, "vqrtaskb"},
    {"RES_EN", "lib/libvqrres_en.so", Destination::InstallDir, "VQRRES_EN.DLL"},
    {"RES_DE", "lib/libvqrres_de.so", Destination::InstallDir, "VQRRES_DE.DLL"},
    {"RES_HE", "lib/libvqrres_he.so", Destination::InstallDir, "VQRRES_HE.DLL"},
    {"LMW_DLL", "lib/libvqrsim_lmw.so", Destination::InstallDir, "VQRLMW.DLL"},
    {"ADDIN_DLL", "lib/libvqrsim_addin.so", Destination::DriverDir, "VQRADDIN.DLL"},
    {"TWAPI_DLL", "lib/TWAPI.DLL", Destination::InstallDir, "TWAPI.DLL"},
    {"SAGENT_DLL", "lib/libvqrsim_sagent.so", Destination::DriverDir, "VQRSAGNT.DLL"},
    {"GOKALMO_DLL", "lib/libvqrsim_gokalmo.so", Destination::DriverDir, "VQRGOURL.DLL"},
    {"UTILITY_DLL", "lib/libvqrsim_utility.so", Destination::InstallDir, "VQRUTIL.DLL"},
    {"PROGRESS_DLL", "lib/libvqrsim_progress.so", Destination::InstallDir, "vqrprog1.dll"},
    {"PROGRESS_SVC", "bin/vqrprogsvc", Destination::InstallDir, "vqrprogsvc"},
    {"RUNNER_EXE", "bin/vqrview", Destination::InstallDir, "VQRVIEW1.EXE"},
    {"TWAPISET_EXE", "bin/vqrsim_twapiset", Destination::InstallDir, "twapiset.exe"},
    {"INKMON_EXE", "bin/vqrinkmon", Destination::InstallDir, "VQRINKMN.EXE"},
    {"INKORDER_EXE", "bin/vqrinkorder", Destination::InstallDir, "VQRINKOR.EXE"},
    {"INKSHOP_DLL", "lib/libvqrsim_inkshop.so", Destination::InstallDir, "VQRSHOP.DLL"},
};

}  // namespace

// Returns a view of the static table; its order is the order of installation and of the report
// lines.
std::span<const PackageFile> package_files() { return kFiles; }

}  // namespace vqr::sim
