#pragma once
// CStatusSound: plays the status window's wave resources. The waves come from the module the
// profile value "WAVRES" names in the resource directory, or from the window's resource module
// when "WAVRES" is empty. Playing is asynchronous and never waits; without an audio device the
// sound is silent.
#include <memory>
#include <string>

#include "platform/resource/module.h"
#include "platform/sound/player.h"

namespace vqr {

class CStatusSound {
public:
    // The wave module for (driver, model ID, printer); pResource is the window's resource module.
    CStatusSound(const std::string& strDriver, const std::string& strModelID, const std::string& strPrinter,
                 const platform::res::ResourceModule* pResource);
    ~CStatusSound();
    CStatusSound(const CStatusSound&) = delete;
    CStatusSound& operator=(const CStatusSound&) = delete;

    // False when no wave module could be had (the window then drops the player).
    bool HasModule() const;
    // Plays wave resource iWaveId asynchronously; false when the module has no such wave.
    bool Play(int iWaveId);
    // Stops a sound started by Play (purge); nothing when none was started.
    void Stop();

private:
    std::unique_ptr<platform::res::ResourceModule> m_pOwnModule;  // loaded from "WAVRES"
    const platform::res::ResourceModule* m_pModule = nullptr;
    std::unique_ptr<platform::sound::Player> m_pPlayer;  // made by the first Play
    bool m_bStarted = false;
};

}  // namespace vqr
