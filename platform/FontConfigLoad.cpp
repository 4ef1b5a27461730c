#include "platform/FontConfigLoad.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <system_error>

FontConfigLoad::FontConfigLoad() {
    try {
        m_thread = std::thread([ready = m_ready.get_future()]() mutable {
            FcInit();
            if (ready.get())
                QFontDatabase::families();
        });
    } catch (const std::system_error&) {
        // Without a thread the toolkit loads the fonts itself, as it always could.
    }
}

FontConfigLoad::~FontConfigLoad() {
    Wait();
}

void FontConfigLoad::ApplicationReady() {
    if (!m_bReadyGiven) {
        m_bReadyGiven = true;
        m_ready.set_value(true);
    }
}

void FontConfigLoad::Wait() {
    if (!m_bReadyGiven) {
        m_bReadyGiven = true;
        m_ready.set_value(false);
    }
    if (m_thread.joinable())
        m_thread.join();
}
