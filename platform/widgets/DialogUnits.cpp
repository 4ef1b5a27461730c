#include "platform/widgets/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace {

// The first of the dialog font's families that is installed, alone. Given a list of families, Qt
// asks fontconfig for the font's whole fallback order as soon as it loads the font (a sort of every
// installed font); given one family, only once a character is missing from it, which the Japanese
// fonts rarely see. Where neither is installed, both are asked for and Qt finds the nearest.
QStringList DialogFamilies() {
    static const QStringList families = [] {
        const QStringList wanted{QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
        // A family that more than one foundry makes is listed as "Family [Foundry]".
        QStringList installed = QFontDatabase::families();
        for (QString& name : installed)
            name = name.section(QStringLiteral(" ["), 0, 0);
        for (const QString& family : wanted)
            if (installed.contains(family, Qt::CaseInsensitive))
                return QStringList{family};
        return wanted;
    }();
    return families;
}

} // namespace

QFont DialogFont(int pointSize) {
    QFont font;
    font.setFamilies(DialogFamilies());
    font.setPointSize(pointSize);
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_nBaseX = (letters / 26 + 1) / 2;
    m_nBaseY = metrics.height();
}

int DialogUnits::X(int dlu) const {
    return dlu * m_nBaseX / 4;
}

int DialogUnits::Y(int dlu) const {
    return dlu * m_nBaseY / 8;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(x + width) - X(x), Y(y + height) - Y(y));
}
