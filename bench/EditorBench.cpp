// The quiz editor on a large quiz: opening 10,000 questions (reading, converting to the editor's
// texts, checking every question) and one keystroke (one undoable step and the check of the one
// question it changes), against the quiz reader (CKEPIRODoc::LoadQuestionSet, the setup dialog
// answering itself as it does without a window) on the same file in the same run. The goals: open
// within 0.5 s, and a keystroke that does not grow with the quiz.

#include "LargeQuiz.h"
#include "Timing.h"
#include "editor/QuizEditorModel.h"
#include "quiz/CKEPIRODoc.h"

#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kQuestions = 10000;
constexpr int kRuns = 9;
constexpr int kKeys = 2000;

} // namespace

int main(int argc, char** argv) {
    // The editor's model needs no window (its undo stack lives in the GUI module); without a widget
    // application the reader's setup dialog answers itself.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    const QString quiz = WriteLargeQuiz(folder, kQuestions);
    if (quiz.isEmpty()) {
        std::fprintf(stderr, "the quiz could not be written\n");
        return 1;
    }
    std::vector<double> reader, open, key, keyEnd;
    for (int run = 0; run < kRuns; ++run) {
        auto doc = std::make_unique<CKEPIRODoc>();
        bool ok = true;
        reader.push_back(
            Milliseconds([&] { ok = doc->OnOpenDocument(quiz) == CKEPIRODoc::OpenOutcome::Read; }));
        doc.reset();
        QuizEditorModel model;
        open.push_back(
            Milliseconds([&] { ok = ok && model.Load(quiz) == QuizEditorModel::LoadOutcome::Read; }));
        if (!ok || model.Count() != kQuestions) {
            std::fprintf(stderr, "a run did not read the whole quiz\n");
            return 1;
        }
        // Typing a question's text one character at a time, in the first question and in the last.
        for (int row : {0, kQuestions - 1}) {
            QString text = model.Question(row).text;
            const double total = Milliseconds([&] {
                for (int i = 0; i < kKeys; ++i) {
                    text += QChar(u'あ' + i % 80);
                    model.EditText(row, EditorField::Question, 0, text);
                }
            });
            (row == 0 ? key : keyEnd).push_back(total * 1000.0 / kKeys);
        }
    }
    const double read = Median(reader);
    std::printf("quiz editor, %d questions (both record forms, code page 932), median of %d runs\n",
                kQuestions, kRuns);
    std::printf("  LoadQuestionSet from the file (baseline):  %8.1f ms\n", read);
    std::printf("  opening in the editor (goal <= 500 ms):    %8.1f ms, %.2f times LoadQuestionSet\n",
                Median(open), Median(open) / read);
    std::printf("  one keystroke, first question:             %8.1f us, %.5f times LoadQuestionSet\n",
                Median(key), Median(key) / 1000.0 / read);
    std::printf("  one keystroke, last question:              %8.1f us, %.5f times LoadQuestionSet\n",
                Median(keyEnd), Median(keyEnd) / 1000.0 / read);
    return 0;
}
