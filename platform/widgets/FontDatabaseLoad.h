#pragma once

#include <thread>

// Builds the toolkit's font database on a thread of its own while the first window's menus and
// controls are made: reading the system's font configuration (its files and font caches) and
// listing the fonts is the largest single cost of showing the window, and the toolkit needs the
// database only when it first measures a text. The database is behind the toolkit's lock, so a
// text measured sooner waits for it rather than building a second one.
// Made once the QGuiApplication exists, not before: while it is made, the toolkit changes the
// environment (it takes DESKTOP_STARTUP_ID out), which the font configuration reads.
class FontDatabaseLoad {
public:
    FontDatabaseLoad();
    // Waits for the thread. Made after the QGuiApplication, the loader goes before it.
    ~FontDatabaseLoad();
    FontDatabaseLoad(const FontDatabaseLoad&) = delete;
    FontDatabaseLoad& operator=(const FontDatabaseLoad&) = delete;

private:
    std::thread m_thread;
};
