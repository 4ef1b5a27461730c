#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

// What a screen reader reads of a window, taken from Qt's accessibility interfaces in-process.

// Calls `visit` for every interface in the tree below `root` that shows on screen.
inline void VisitAccessible(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
    if (!root || root->state().invisible)
        return;
    visit(root);
    for (int i = 0; i < root->childCount(); ++i)
        VisitAccessible(root->child(i), visit);
}

// The name a screen reader gives an interface: its own, or that of the label tied to it.
inline QString SpokenName(QAccessibleInterface* iface) {
    const QString own = iface->text(QAccessible::Name);
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
        Q_UNUSED(relation);
        return label->text(QAccessible::Name) + QLatin1Char('|') + own;
    }
    return own;
}

// The controls a learner can act on (buttons, boxes, fields, lists, arrows) that have neither a
// name of their own nor a label tied to them, by role.
inline QStringList NamelessControls(QWidget* window) {
    QStringList nameless;
    VisitAccessible(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface* iface) {
        switch (iface->role()) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::SpinBox:
        case QAccessible::ButtonDropDown:
            if (iface->text(QAccessible::Name).trimmed().isEmpty() && iface->relations(QAccessible::Label).isEmpty())
                nameless << QStringLiteral("role %1 at %2,%3")
                                .arg(iface->role())
                                .arg(iface->rect().x())
                                .arg(iface->rect().y());
            break;
        default:
            break;
        }
    });
    return nameless;
}

// The interface of `widget`, for its name and its relations.
inline QAccessibleInterface* Accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}
