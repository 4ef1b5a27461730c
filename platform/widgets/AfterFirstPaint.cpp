#include "platform/widgets/AfterFirstPaint.h"

#include <QEvent>

AfterFirstPaint::~AfterFirstPaint() {
    Finish();
}

void AfterFirstPaint::Start(QWidget* window, std::function<void()> work) {
    Finish();
    m_window = window;
    m_work = std::move(work);
    ++m_nStarted;
    if (window)
        window->installEventFilter(this);
}

void AfterFirstPaint::Finish() {
    if (m_window)
        m_window->removeEventFilter(this);
    if (!m_work)
        return;
    // The work may open a message box, whose event loop must not run it a second time.
    const std::function<void()> work = std::move(m_work);
    m_work = nullptr;
    work();
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
    // The window's own paint comes first and its controls' follow within the same event, which
    // ends with the picture flushed to the screen: a call queued now runs after all of that.
    if (watched == m_window && event->type() == QEvent::Paint && m_work && m_nQueued != m_nStarted) {
        m_nQueued = m_nStarted;
        QMetaObject::invokeMethod(
            this,
            [this, started = m_nStarted] {
                if (started == m_nStarted)
                    Finish();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
