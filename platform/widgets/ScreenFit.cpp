#include "platform/widgets/ScreenFit.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

QScreen* DialogScreen(const QDialog* dialog) {
    if (const QWidget* parent = dialog->parentWidget())
        return parent->window()->screen();
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return dialog->screen();
}

// The window manager's frame around a window, as measured on a window that shows already; before any
// window shows, a guess of a title bar and thin borders.
QMargins FrameMargins(const QDialog* dialog) {
    QList<const QWidget*> candidates;
    if (const QWidget* parent = dialog->parentWidget())
        candidates << parent->window();
    for (const QWidget* widget : QApplication::topLevelWidgets())
        candidates << widget;
    for (const QWidget* window : candidates) {
        if (window == dialog || !window->isVisible())
            continue;
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        if (frame != inner)
            return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                            frame.right() - inner.right(), frame.bottom() - inner.bottom());
    }
    return QMargins(4, 30, 4, 4);
}

// The row of controls kept in view below the scrolling part. A row narrower than the dialog was made
// for moves its controls to the left as far as needed for the last to show, and no further than the
// first one's margin.
class KeptRow : public QWidget {
public:
    KeptRow(QWidget* parent, int contentWidth) : QWidget(parent), m_nContentWidth(contentWidth) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            Place();
        return QWidget::event(event);
    }

private:
    void Place() {
        const QList<QWidget*> controls = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (controls.isEmpty())
            return;
        if (m_placed.isEmpty())
            for (QWidget* control : controls)
                m_placed << control->geometry();
        int left = INT_MAX, right = 0;
        for (const QRect& place : m_placed) {
            left = std::min(left, place.left());
            right = std::max(right, place.right() + 1);
        }
        const int margin = std::min(left, m_nContentWidth - right);
        const int shift = std::clamp(right + margin - width(), 0, std::max(0, left - margin));
        for (int i = 0; i < controls.size() && i < m_placed.size(); ++i)
            controls[i]->move(m_placed[i].topLeft() - QPoint(shift, 0));
    }

    int m_nContentWidth;
    QList<QRect> m_placed;
};

} // namespace

void FitDialogToScreen(QDialog* dialog, int keptTop) {
    QScreen* screen = DialogScreen(dialog);
    if (!screen)
        return;
    const QMargins frame = FrameMargins(dialog);
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    const QSize content = dialog->size();
    if (content.width() <= room.width() && content.height() <= room.height())
        return;

    const int bar = dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, dialog);
    int width = std::min(content.width(), room.width());
    int height = std::min(content.height(), room.height());
    if (width < content.width())
        height = std::min(content.height() + bar, room.height());
    if (height < content.height())
        width = std::min(content.width() + bar, room.width());
    if (keptTop < 0 || keptTop >= content.height())
        keptTop = content.height();

    const QList<QWidget*> controls = dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    // The controls inside take the focus; the area scrolls to the one that has it.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* inside = new QWidget;
    inside->setFixedSize(content.width(), keptTop);
    scroll->setWidget(inside);
    layout->addWidget(scroll, 1);
    KeptRow* row = nullptr;
    if (keptTop < content.height()) {
        row = new KeptRow(dialog, content.width());
        row->setFixedHeight(content.height() - keptTop);
        layout->addWidget(row);
    }
    // Moved within the same window, the controls keep their tab order.
    for (QWidget* control : controls) {
        const QRect place = control->geometry();
        const bool hidden = control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (row && place.top() >= keptTop) {
            control->setParent(row);
            control->move(place.topLeft() - QPoint(0, keptTop));
        } else {
            control->setParent(inside);
            control->move(place.topLeft());
        }
        if (hidden)
            control->hide();
        else if (dialog->isVisible())
            control->show();
    }

    dialog->setMinimumSize(std::min(width, 200), std::min(height, 150));
    dialog->setMaximumSize(QSize(content.width() + bar, content.height() + bar));
    dialog->resize(width, height);
}
