/*
 * Picks one wave module when constructed and plays its wave resources on request. A path from
 * GetWavResPath is loaded into a module this object owns; only when no path is found is the
 * caller's module used, if it is loaded. m_pModule points at whichever was chosen, so a caller's
 * module must outlive this object. Play makes the player on first use, and Stop, also run by the
 * destructor, acts only after a successful Play.
 */
#include "status_window/detail/status_sound.h"

#include "foundation/profile/install_profile.h"
#include "foundation/trace/trace_log.h"

namespace vqr {

CStatusSound::CStatusSound(const std::string& strDriver, const std::string& strModelID, const std::string& strPrinter,
                           const platform::res::ResourceModule* pResource) {
    TraceScope cTrace("CStatusSound::CStatusSound");
    std::string strWavePath;
    // When a path is found but fails to load, the caller's module is not used and HasModule
    // answers false.
    if (!GetWavResPath(strDriver, strModelID, strPrinter, strWavePath)) {
        if (pResource != nullptr && pResource->is_loaded()) m_pModule = pResource;
        return;
    }
    m_pOwnModule = std::make_unique<platform::res::ResourceModule>(strWavePath);
    if (m_pOwnModule->is_loaded()) {
        m_pModule = m_pOwnModule.get();
        return;
    }
    TraceWrite(cTrace, "error : LoadLibrary(%s) : %s\n", strWavePath.c_str(), m_pOwnModule->error().c_str());
    m_pOwnModule.reset();
}

CStatusSound::~CStatusSound() { Stop(); }

bool CStatusSound::HasModule() const { return m_pModule != nullptr; }

bool CStatusSound::Play(int iWaveId) {
    if (m_pModule == nullptr) return false;
    const std::optional<std::string_view> wave = m_pModule->data(platform::res::ResourceType::Wave, iWaveId);
    if (!wave) return false;
    // The player is made only once a wave is found, so a failed lookup costs nothing.
    if (!m_pPlayer) m_pPlayer = std::make_unique<platform::sound::Player>();
    // The label names the module too, so one can tell which module's wave was asked for.
    const std::string strLabel = m_pModule->path().filename().string() + "#" + std::to_string(iWaveId);
    if (!m_pPlayer->play(*wave, strLabel)) return false;
    // Set only after play succeeds, so Stop never reaches a player that was not made.
    m_bStarted = true;
    return true;
}

void CStatusSound::Stop() {
    if (!m_bStarted) return;
    m_pPlayer->stop();
    m_bStarted = false;
}

}  // namespace vqr
