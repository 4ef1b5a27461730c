#pragma once

#include <future>
#include <thread>

// Prepares the fonts on a thread of its own while the program starts. Made before the QApplication,
// it loads the system's font configuration (its files and font caches: the largest single cost of
// the first window) while the toolkit connects to the display; once told the application exists, it
// builds the toolkit's list of fonts while the first window's menus and controls are made. The
// toolkit needs neither before it first measures a text, and then finds them ready (its font list
// is behind a lock, so a text measured sooner waits for the list rather than making a second one).
class FontConfigLoad {
public:
    FontConfigLoad();
    ~FontConfigLoad();
    FontConfigLoad(const FontConfigLoad&) = delete;
    FontConfigLoad& operator=(const FontConfigLoad&) = delete;

    // The QGuiApplication exists: the list of fonts can be built.
    void ApplicationReady();
    // The thread has ended; before the QGuiApplication goes.
    void Wait();

private:
    std::promise<bool> m_ready;
    bool m_bReadyGiven = false;
    std::thread m_thread;
};
