// Copied into an installed tree's bin/ by the install tests: finds the named sound as the program
// does from there, prints the path it found on standard output and plays the sound to its end on
// the SDL driver the environment names. Exit code 0 when the sound played, 1 otherwise.
#include "DeviceRecorder.h"
#include "platform/audio/SdlWaveDevice.h"
#include "platform/core/Profile.h"
#include "sound/CWinDA.h"
#include "sound/SoundFile.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: sound_probe SOUND-NAME\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString path = SoundFile(ProgramFolder(), QString::fromLocal8Bit(argv[1]));
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);

    DeviceRecorder recorder;
    CWinDA& player = *CWinDA::GetInstance();
    player.AllocBuffers(44100);
    bool played = player.LoadWaveFile(path) == 0 && player.Play() == 1 && recorder.WaitForClose(0);
    player.FreeBuffers();
    // The disk driver has written everything once its SDL device has closed.
    SdlWaveDevice::CloseKeptDevice();
    return played ? 0 : 1;
}
