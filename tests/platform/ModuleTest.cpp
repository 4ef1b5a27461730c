// The program loads its modules from its own folder on first use; this test, like the program,
// is not linked with them.
#include "platform/core/Module.h"

#include "platform/core/WaveDevice.h"

#include <csignal>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

TEST(Module, TheSoundOutputIsLoadedFromTheProgramsFolderWhenFirstNeeded) {
    EXPECT_EQ(::dlsym(RTLD_DEFAULT, "KepiroAudioModule"), nullptr) << "nothing of it before it is needed";
    WarmUpWaveOut();
    void* open = ModuleSymbol("kepiro_audio", "KepiroAudioModule");
    ASSERT_NE(open, nullptr) << ModuleError();
    EXPECT_EQ(ModuleSymbol("kepiro_audio", "KepiroAudioModule"), open) << "loaded once";

    // The device it opens is SDL's (the dummy driver here): a real open of a real format.
    std::unique_ptr<WaveDevice> device;
    const WaveFormat format{WaveFormatPcm, 1, 22050, 44100, 2, 16};
    EXPECT_EQ(WaveOutOpen(
                  device, format, [](WaveDevice*, unsigned, void*, WaveHeader*) {}, nullptr),
              WaveNoError);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Close(), WaveNoError);

    // With the sound system started, SIGINT and SIGTERM still end the program.
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        ASSERT_EQ(::sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

TEST(Module, AMissingModuleOrSymbolIsNullWithAReason) {
    EXPECT_EQ(ModuleSymbol("kepiro_no_such_module", "KepiroNothing"), nullptr);
    EXPECT_NE(std::string(ModuleError()).find("libkepiro_no_such_module.so"), std::string::npos)
        << ModuleError();
    EXPECT_EQ(ModuleSymbol("kepiro_audio", "KepiroNoSuchSymbol"), nullptr);
    EXPECT_FALSE(std::string(ModuleError()).empty());
}
