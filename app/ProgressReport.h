#pragma once

#include <QString>

class QTextStream;

// kepiro --stats FILE: the quiz's questions with their counts from the record file beside it, as
// tab-separated UTF-8 in quiz order. A record that holds another number of questions than the quiz
// shows no counts (all zero), and one line on standard error says so. Nothing is written to disk.
// Returns the exit code: 0 printed, 1 the quiz cannot be read.
int PrintQuizStats(const QString& path, QTextStream& out);

// kepiro --history FILE: the quiz's drills from the drill history, oldest first, tab-separated.
// Returns the exit code: 0 printed (the header alone without history), 2 the history cannot be read.
int PrintDrillHistory(const QString& path, QTextStream& out);

// kepiro --answers FILE: every answer given in the quiz's drills, oldest first, tab-separated: the
// local time, the drill's number in the history, the question's number in the quiz as it is now
// (found by the question's digest; "-" when the quiz no longer holds it), "right", "wrong" or
// "unknown", and the question's number in the quiz when it was asked. Exit codes as kepiro
// --history.
int PrintAnswerHistory(const QString& path, QTextStream& out);
