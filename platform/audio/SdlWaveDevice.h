#pragma once

#include "platform/core/WaveDevice.h"

// The wave device on SDL's audio output. It lives in a module of its own, loaded when the first
// sound is played (or warmed up after the window shows), so that a start of the program does not
// wait for SDL and the sound libraries below it.

struct SdlOutput;

// The device on an SDL audio device. SDL's audio thread takes the samples from the queued blocks
// under SDL's device lock; the blocks it finishes are handed to a delivery thread of ours, which
// runs the done callback with no lock held.
//
// Closing an SDL device waits for its audio thread, tens of milliseconds, while opening one is
// quick. So Close keeps the SDL device open, paused and empty, and the next Open of the same
// format takes it over: a sound that stops the one before starts at once. The kept SDL device is
// really closed when a device of another format opens, after a few idle seconds, and at exit.
class SdlWaveDevice : public WaveDevice {
public:
    static int Open(std::unique_ptr<WaveDevice>& device, const WaveFormat& format, WaveOutProc callback,
                    void* user);
    ~SdlWaveDevice() override;

    // Really closes the SDL device kept for the next open, if there is one. SDL's disk driver, for
    // one, completes its output file only then.
    static void CloseKeptDevice();

    int Pause() override;
    int Restart() override;
    int Reset() override;
    int PrepareHeader(WaveHeader* header) override;
    int UnprepareHeader(WaveHeader* header) override;
    int Write(WaveHeader* header) override;
    int Close() override;

    // Bytes of the queued blocks that SDL's audio thread has taken so far.
    std::uint64_t BytesPlayed() const { return m_nBytesPlayed.load(std::memory_order_acquire); }

private:
    SdlWaveDevice(WaveOutProc callback, void* user);
    static void AudioCallback(void* user, std::uint8_t* stream, int length);
    void FillStream(std::uint8_t* stream, int length, std::uint8_t silence);
    void DeliverDoneBlocks();
    WaveHeader* TakeDoneBlock();

    WaveOutProc m_callback;
    void* m_user;
    // The SDL device this device feeds while it is open; m_nDevice is its SDL id, 0 once closed.
    std::unique_ptr<SdlOutput> m_pOutput;
    std::uint32_t m_nDevice = 0;

    // Under SDL's device lock: the blocks still to play, the bytes of the first one already
    // played, and the blocks played but not yet returned.
    WaveHeader* m_pQueueHead = nullptr;
    WaveHeader* m_pQueueTail = nullptr;
    std::uint32_t m_nHeadOffset = 0;
    WaveHeader* m_pDoneHead = nullptr;
    WaveHeader* m_pDoneTail = nullptr;

    std::mutex m_deliveryLock;
    std::condition_variable m_deliveryWake;
    bool m_bDeliveryPending = false;
    bool m_bDeliveryStop = false;
    std::thread m_delivery;

    std::atomic<std::uint64_t> m_nBytesPlayed{0};
};

// The module's entry points, handed out by KepiroAudioModule (platform/core/WaveDevice.h).
int SdlWaveOutOpen(std::unique_ptr<WaveDevice>* device, const WaveFormat* format, WaveOutProc callback,
                   void* user);
void SdlWarmUp();
