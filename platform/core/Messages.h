#pragma once

#include <QString>
#include <functional>

// The program's messages, shown by whoever the program installs (platform/widgets/MessageBox.h in
// a window, standard error without one).

// A message: OK button only, warning icon, the given caption (the program title "KEPIRO" unless
// the sound player's own "error"). Without a window the text goes to standard error.
void ShowMessage(const QString& text, const QString& caption = QStringLiteral("KEPIRO"));

// A yes/no question of the program's own (not of the original dialogs), caption "KEPIRO"; "いいえ"
// is the default, and closing the box answers no. Without a window it answers no.
bool AskYesNo(const QString& text);

// Who shows them: each handler left empty keeps standard error (and no for a question).
struct MessageHandlers {
    std::function<void(const QString& text, const QString& caption)> show;
    std::function<bool(const QString& text)> ask;
};
void InstallMessageHandlers(MessageHandlers handlers);
