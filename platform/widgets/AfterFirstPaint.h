#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// Work that a window's opening calls for but that the learner need not wait for (a file synced to
// disk, a database written): it runs once, from the event loop just after the window was first
// painted, so that the window is on the screen first. Finish() runs it at once if it has not run
// yet, and so does the destructor: the work is done whether the window was ever painted or not.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint() = default;
    ~AfterFirstPaint() override;

    // Runs `work` after the first paint of `window` that follows. Work still pending from an earlier
    // Start runs first.
    void Start(QWidget* window, std::function<void()> work);
    // Runs the pending work now, if any.
    void Finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_work;
    // Which Start the work belongs to, and which one's run is queued: a run queued for earlier work
    // never runs later work before its window was painted.
    int m_nStarted = 0;
    int m_nQueued = 0;
};
