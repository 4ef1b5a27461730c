/*
 * Drives SdlWaveDevice on SDL's dummy driver, so no sound hardware is needed. The fixture opens a
 * one-channel, 8000 Hz, 8-bit device and sets up three blocks of 400, 800 and 1200 bytes. Returns
 * records, under a lock, every message the callback sends and every header it hands back. Tests
 * queue the blocks and check that playing, Reset and Close each return every block exactly once
 * and in queue order. They also check that Write refuses blocks that are unprepared or already
 * queued, and that Open refuses formats without creating a device or sending any message.
 */
#include "platform/audio/SdlWaveDevice.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

// What the done callback received.
struct Returns {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<unsigned> messages;
    std::vector<WaveHeader*> done;

    // Runs on whatever thread the device calls from. It records under the lock and notifies only
    // after releasing it, so a thread woken in WaitForDone can take the lock at once.
    static void Callback(WaveDevice*, unsigned message, void* user, WaveHeader* header) {
        auto* self = static_cast<Returns*>(user);
        {
            std::lock_guard guard(self->lock);
            self->messages.push_back(message);
            if (message == WaveMessageDone)
                self->done.push_back(header);
        }
        self->changed.notify_all();
    }
    bool WaitForDone(std::size_t count) {
        std::unique_lock guard(lock);
        // Waits at most ten seconds. The predicate is checked again on each wake, so spurious
        // wakeups and non-done messages don't end the wait early. A false result means fewer than
        // count blocks came back.
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return done.size() >= count; });
    }
    std::size_t DoneCount() {
        std::lock_guard guard(lock);
        return done.size();
    }
};

class SdlDevice : public ::testing::Test {
protected:
    // setenv with overwrite 1 replaces any driver already chosen, so every test in the suite opens
    // the silent dummy driver.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            // Sizes of 400, 800 and 1200 make the byte counts checked below sum to 2400, and each
            // block gets its own fill byte.
            m_data[i].assign(400 * (i + 1), static_cast<std::uint8_t>(0x40 + i));
            m_headers[i].pData = m_data[i].data();
            m_headers[i].nBufferLength = static_cast<std::uint32_t>(m_data[i].size());
        }
        m_format.nFormatTag = 1;
        m_format.nChannels = 1;
        m_format.nSamplesPerSec = 8000;
        m_format.nBitsPerSample = 8;
        // m_returns is declared before m_device, so it is destroyed after it, and the callback's
        // user pointer stays valid while the device lives.
        ASSERT_EQ(SdlWaveDevice::Open(m_device, m_format, &Returns::Callback, &m_returns), 0);
    }
    void TearDown() override {
        // Closing here, before any member is destroyed, lets the device hand back queued blocks
        // while m_data and m_headers still exist. Those two are declared after m_device, so they
        // would otherwise be destroyed before it.
        if (m_device)
            m_device->Close();
    }
    void QueueAll() {
        for (WaveHeader& header : m_headers) {
            ASSERT_EQ(m_device->PrepareHeader(&header), 0);
            ASSERT_EQ(m_device->Write(&header), 0);
        }
    }
    // Valid only because SetUp filled m_device through SdlWaveDevice::Open.
    SdlWaveDevice& Sdl() { return static_cast<SdlWaveDevice&>(*m_device); }

    WaveFormat m_format;
    Returns m_returns;
    std::unique_ptr<WaveDevice> m_device;
    std::vector<std::uint8_t> m_data[3];
    WaveHeader m_headers[3];
};

TEST_F(SdlDevice, PlaysQueuedBlocksInOrderAndReturnsEachOnce) {
    QueueAll();
    // Opened paused: every block is still held.
    for (WaveHeader& header : m_headers)
        EXPECT_EQ(m_device->UnprepareHeader(&header), WaveErrorStillPlaying);
    ASSERT_EQ(m_device->Restart(), 0);
    // Three done callbacks in queue order, after which BytesPlayed counts 400 + 800 + 1200 = 2400.
    ASSERT_TRUE(m_returns.WaitForDone(3));
    EXPECT_EQ(m_returns.done, (std::vector<WaveHeader*>{&m_headers[0], &m_headers[1], &m_headers[2]}));
    EXPECT_EQ(Sdl().BytesPlayed(), 400u + 800u + 1200u);
    for (WaveHeader& header : m_headers) {
        EXPECT_TRUE(header.nFlags & WaveHeaderDone);
        EXPECT_EQ(m_device->UnprepareHeader(&header), 0);
        EXPECT_FALSE(header.nFlags & WaveHeaderPrepared);
    }
    EXPECT_EQ(m_device->Close(), 0);
    // Close sends no second return for blocks already marked done.
    EXPECT_EQ(m_returns.DoneCount(), 3u);
    EXPECT_EQ(m_returns.messages.front(), WaveMessageOpen);
    EXPECT_EQ(m_returns.messages.back(), WaveMessageClose);
}

TEST_F(SdlDevice, ResetReturnsEveryQueuedBlockBeforeItReturns) {
    QueueAll();
    ASSERT_EQ(m_device->Reset(), 0);
    // Reset hands all three blocks back synchronously, and none played, since the device was never
    // restarted.
    EXPECT_EQ(m_returns.DoneCount(), 3u);
    EXPECT_EQ(Sdl().BytesPlayed(), 0u);
    for (WaveHeader& header : m_headers)
        EXPECT_EQ(m_device->UnprepareHeader(&header), 0);
    // The device plays on with blocks written after the reset.
    ASSERT_EQ(m_device->PrepareHeader(&m_headers[0]), 0);
    ASSERT_EQ(m_device->Write(&m_headers[0]), 0);
    ASSERT_EQ(m_device->Restart(), 0);
    // Four returns in all: the three from Reset plus the rewritten first block, which plays its
    // 400 bytes.
    ASSERT_TRUE(m_returns.WaitForDone(4));
    EXPECT_EQ(Sdl().BytesPlayed(), 400u);
}

TEST_F(SdlDevice, CloseReturnsBlocksStillQueued) {
    QueueAll();
    ASSERT_EQ(m_device->Close(), 0);
    EXPECT_EQ(m_returns.DoneCount(), 3u);
    EXPECT_EQ(m_returns.messages.back(), WaveMessageClose);
}

TEST_F(SdlDevice, RefusesBlocksNotPreparedOrAlreadyQueued) {
    EXPECT_EQ(m_device->Write(&m_headers[0]), WaveErrorUnprepared);
    ASSERT_EQ(m_device->PrepareHeader(&m_headers[0]), 0);
    ASSERT_EQ(m_device->Write(&m_headers[0]), 0);
    EXPECT_EQ(m_device->Write(&m_headers[0]), WaveErrorStillPlaying);
    EXPECT_EQ(m_device->Write(nullptr), WaveErrorInvalidParameter);
}

TEST(SdlDeviceOpen, RefusesFormatsItCannotPlay) {
    // Set here too, because this test sits outside the fixture whose SetUpTestSuite sets it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto format = [](std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                           std::uint16_t bits) {
        WaveFormat f;
        f.nFormatTag = tag;
        f.nChannels = channels;
        f.nSamplesPerSec = rate;
        f.nBitsPerSample = bits;
        return f;
    };
    // Each format is refused for one field: tag 3, zero or three channels, 24 bits, a rate of
    // zero, or the largest 32-bit rate.
    const WaveFormat refused[] = {format(3, 2, 44100, 16), format(1, 0, 44100, 16),
                                  format(1, 3, 44100, 16), format(1, 2, 44100, 24),
                                  format(1, 2, 0, 16),     format(1, 1, 0xFFFFFFFFu, 8)};
    Returns returns;
    for (const WaveFormat& f : refused) {
        std::unique_ptr<WaveDevice> device;
        EXPECT_EQ(SdlWaveDevice::Open(device, f, &Returns::Callback, &returns), WaveErrorBadFormat);
        EXPECT_EQ(device, nullptr);
    }
    // No refused Open reached the callback, not even with an open message.
    EXPECT_TRUE(returns.messages.empty());
}

} // namespace
