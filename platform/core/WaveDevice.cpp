#include "platform/core/WaveDevice.h"

#include "platform/core/Module.h"

namespace {

WaveOutOpener& CurrentOpener() {
    static WaveOutOpener opener;
    return opener;
}

const AudioModuleEntries* Audio() {
    return ModuleEntries<AudioModuleEntries>("kepiro_audio", "KepiroAudioModule");
}

} // namespace

// The SDL device is in the audio module; without it the program plays as on a machine without a
// sound device.
int WaveOutOpen(std::unique_ptr<WaveDevice>& device, const WaveFormat& format, WaveOutProc callback,
                void* user) {
    if (CurrentOpener())
        return CurrentOpener()(device, format, callback, user);
    const AudioModuleEntries* audio = Audio();
    if (!audio) {
        device.reset();
        return WaveErrorNoDevice;
    }
    return audio->open(&device, &format, callback, user);
}

WaveOutOpener SetWaveOutOpener(WaveOutOpener opener) {
    WaveOutOpener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}

void WarmUpWaveOut() {
    if (const AudioModuleEntries* audio = Audio())
        audio->warmUp();
}
