/*
 * Loads a wave file into the player and starts it; a load that fails shows the reader's message
 * instead.
 */
#include "sound/PlayWave.h"

#include "platform/core/Messages.h"
#include "sound/CWinDA.h"

int PlayWave(CWinDA& player, const QString& strPath) {
    const int nCode = player.LoadWaveFile(strPath);
    if (nCode != WaveFileOk) {
        ShowMessage(WaveFileMessage(nCode));
        return nCode;
    }
    player.Play();
    return nCode;
}
