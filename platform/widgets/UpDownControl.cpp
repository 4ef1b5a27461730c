/*
 * Pairs two auto-repeating arrow buttons with a buddy line edit that holds an integer, kept within
 * a range whose ends may come in either order. The buddy's text, when it reads as a number, is the
 * current value. The Up and Down keys typed in the buddy step it too, through an event filter.
 */
#include "platform/widgets/UpDownControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <climits>

UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent) {
    m_buttonUp = new QToolButton(this);
    m_buttonDown = new QToolButton(this);
    for (QToolButton* button : {m_buttonUp, m_buttonDown}) {
        // The arrows are not a tab stop: the keyboard reaches them through the buddy's arrow keys.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    m_buttonUp->setArrowType(Qt::UpArrow);
    m_buttonDown->setArrowType(Qt::DownArrow);
    connect(m_buttonUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_buttonDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDownControl::SetBuddy(QLineEdit* buddy) {
    if (m_pBuddy)
        m_pBuddy->removeEventFilter(this);
    m_pBuddy = buddy;
    if (m_pBuddy)
        m_pBuddy->installEventFilter(this);
}

void UpDownControl::NameArrows(const QString& what) {
    setAccessibleName(what);
    m_buttonUp->setAccessibleName(what + QStringLiteral("を増やす"));
    m_buttonDown->setAccessibleName(what + QStringLiteral("を減らす"));
}

void UpDownControl::SetRange(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
}

// The range may be set reversed; the smaller end is the floor, so with SetRange(10, 0) a position
// of 15 becomes 10.
int UpDownControl::Clamp(int pos) const {
    return std::clamp(pos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
}

void UpDownControl::SetPos(int pos) {
    m_nPos = Clamp(pos);
    if (m_pBuddy)
        m_pBuddy->setText(QString::number(m_nPos));
}

// Typed text counts at once without any signal; text that does not parse falls back to the last
// value set.
int UpDownControl::GetPos() const {
    int value = 0;
    if (m_pBuddy && ReadFieldNumber(m_pBuddy->text(), value))
        return value;
    return m_nPos;
}

void UpDownControl::Step(int direction) {
    // With a reversed range the up arrow counts down: with SetRange(100, 0), up from 5 gives 4.
    int step = m_nLower <= m_nUpper ? direction : -direction;
    SetPos(Clamp(GetPos()) + step);
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pBuddy && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Step(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent*) {
    // An odd height gives the extra pixel to the down button: 21 pixels split into 10 and 11.
    int upper = height() / 2;
    m_buttonUp->setGeometry(0, 0, width(), upper);
    m_buttonDown->setGeometry(0, upper, width(), height() - upper);
}

bool ReadFieldNumber(const QString& text, int& value) {
    QString trimmed = text.trimmed();
    const bool negative = trimmed.startsWith(u'-');
    const qsizetype start = negative ? 1 : 0;
    // Empty text or a lone minus sign is not a number.
    if (trimmed.size() == start)
        return false;
    // Digits of any length make a number; one beyond the int range is held at its end, so that
    // the rules still bring it down (or up) into the field's limits.
    long long number = 0;
    for (qsizetype i = start; i < trimmed.size(); ++i) {
        if (trimmed[i] < u'0' || trimmed[i] > u'9')
            return false;
        // The cap at INT_MAX + 1 prevents overflow on long digit strings and keeps -2147483648
        // reachable, since negated it is exactly INT_MIN.
        number = std::min<long long>(number * 10 + (trimmed[i].unicode() - u'0'), 1LL + INT_MAX);
    }
    value = static_cast<int>(negative ? std::max<long long>(-number, INT_MIN)
                                      : std::min<long long>(number, INT_MAX));
    return true;
}
