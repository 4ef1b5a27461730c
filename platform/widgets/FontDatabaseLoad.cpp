#include "platform/widgets/FontDatabaseLoad.h"

#include <QFontDatabase>
#include <QStringList>
#include <system_error>

FontDatabaseLoad::FontDatabaseLoad() {
    try {
        m_thread = std::thread([] { QFontDatabase::families(); });
    } catch (const std::system_error&) {
        // Without a thread the toolkit builds the database when it first needs it, as it always could.
    }
}

FontDatabaseLoad::~FontDatabaseLoad() {
    if (m_thread.joinable())
        m_thread.join();
}
