#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QTextStream;
struct QuizHeader;

// The checker for people who write quiz files (kepiro --check). It reads a file with the quiz
// reader's own rules and writes each problem that makes the program reject the file, or read it
// otherwise than its author most likely meant, as "FILE:LINE: message", then one summary line.
// Returns 0 for a clean file, 1 for a file with problems, 2 for a file that cannot be read (that
// goes to `err`, naming the file).
int CheckQuizFile(const QString& path, QTextStream& out, QTextStream& err);

// The same on the bytes of a file; `name` stands for the file in the messages.
int CheckQuizBytes(std::string_view bytes, const QString& name, QTextStream& out);

// The rules one question must meet to be drilled as its author meant, in one place for the checker
// (each header-form record) and the table import (each row). Messages start in lower case so that
// either can put the record or the cell in front of them.
struct QuestionProblem {
    enum class Part { Question, Choice, Answers, Explanation };
    Part part;
    int nChoice = 0;       // for Part::Choice: which one, from 0
    bool bRejects = false; // the reader rejects the whole file for it
    QString message;
    // The question cannot be drilled as written (no text, no choice, no or too many correct
    // choices, a text the file cannot hold): the editor saves no quiz with such a problem.
    bool bCannotAnswer = false;
};

// The group sizes and the number of correct choices, as a header gives them. A problem that makes
// the reader reject the file comes alone.
std::vector<QuestionProblem> CheckQuestionCounts(const QuizHeader& header);

// The texts, once read: `questionBlank` when the question text holds nothing but blanks and line
// breaks, `choices` the choices as the reader joins them (code page 932).
std::vector<QuestionProblem> CheckQuestionTexts(bool questionBlank, const std::vector<std::string>& choices,
                                                int nAnswers);

// The five choice cells of a row, before they are joined: a choice is one line, and no empty choice
// comes before a filled one.
std::vector<QuestionProblem> CheckChoiceCells(const std::vector<std::string>& cells);

// What a text that is to go into a quiz file says of a character code page 932 cannot hold; `utf8`
// is the text and `offset` where the character starts.
QString UnmappableCharacterMessage(std::string_view utf8, std::size_t offset);

// Nothing but blanks: spaces, tabs and the ideographic space of code page 932.
bool IsBlankText(std::string_view cp932);

// A line or a cell as a message shows it: quoted, cut after its first characters with "…".
QString ShownText(std::string_view cp932);
QString ShownText(const QString& text);
