#pragma once

#include <QString>

// The program's message box: OK button only, warning icon, the given caption (the program title
// "KEPIRO" unless the sound player's own "error"). Without a widget application (kepiro --dump)
// the text goes to standard error instead.
void ShowMessage(const QString& text, const QString& caption = QStringLiteral("KEPIRO"));

// A yes/no question of the program's own (not of the original dialogs), caption "KEPIRO"; "いいえ"
// is the default, and closing the box answers no. Without a widget application it answers no.
bool AskYesNo(const QString& text);
