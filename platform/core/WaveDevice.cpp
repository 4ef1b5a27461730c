#include "platform/core/WaveDevice.h"

#include "platform/core/Module.h"

namespace {

WaveOutOpener& CurrentOpener() {
    static WaveOutOpener opener;
    return opener;
}

using AudioOpen = int (*)(std::unique_ptr<WaveDevice>*, const WaveFormat*, WaveOutProc, void*);
using AudioWarmUp = void (*)();

} // namespace

// The SDL device is in the audio module; without it the program plays as on a machine without a
// sound device.
int WaveOutOpen(std::unique_ptr<WaveDevice>& device, const WaveFormat& format, WaveOutProc callback,
                void* user) {
    if (CurrentOpener())
        return CurrentOpener()(device, format, callback, user);
    const auto open = reinterpret_cast<AudioOpen>(ModuleSymbol("kepiro_audio", "KepiroAudioOpen"));
    if (!open) {
        device.reset();
        return WaveErrorNoDevice;
    }
    return open(&device, &format, callback, user);
}

WaveOutOpener SetWaveOutOpener(WaveOutOpener opener) {
    WaveOutOpener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}

void WarmUpWaveOut() {
    if (const auto warmUp = reinterpret_cast<AudioWarmUp>(ModuleSymbol("kepiro_audio", "KepiroAudioWarmUp")))
        warmUp();
}
