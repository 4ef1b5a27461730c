/*
 * Builds each undoable step with the row and values it needs to replay itself; redo and undo only
 * call the model's Apply functions, and QUndoStack::push runs redo at once, so constructing a
 * command and pushing it is what makes the change.
 */
#include "editor/EditCommands.h"

EditTextCommand::EditTextCommand(QuizEditorModel* model, int row, EditorField field, int choiceRow,
                                 QString before, QString after)
    : QUndoCommand(QStringLiteral("入力")), m_pModel(model), m_nRow(row), m_field(field),
      m_nChoiceRow(choiceRow), m_strBefore(std::move(before)), m_strAfter(std::move(after)) {}

void EditTextCommand::redo() {
    m_pModel->ApplyText(m_nRow, m_field, m_nChoiceRow, m_strAfter);
}

void EditTextCommand::undo() {
    m_pModel->ApplyText(m_nRow, m_field, m_nChoiceRow, m_strBefore);
}

// QUndoStack only offers a command with the same id, and among these commands only EditTextCommand
// returns 1, so the cast holds. Typing in another field or choice row starts a new step instead.
bool EditTextCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const EditTextCommand*>(other);
    if (next->m_nRow != m_nRow || next->m_field != m_field || next->m_nChoiceRow != m_nChoiceRow)
        return false;
    // The first command's before text is kept and only the after text advances, so one undo
    // returns the field to its text before the whole run of typing.
    m_strAfter = next->m_strAfter;
    return true;
}

SetCorrectCommand::SetCorrectCommand(QuizEditorModel* model, int row, int choiceRow, bool correct)
    : QUndoCommand(QStringLiteral("正解")), m_pModel(model), m_nRow(row), m_nChoiceRow(choiceRow),
      m_bCorrect(correct) {}

// The former state is read from the model here, so the command must be built before the model
// changes, which is what undo restores.
SetTrueFalseCommand::SetTrueFalseCommand(QuizEditorModel* model, int row, bool trueFalse, bool maruCorrect)
    : QUndoCommand(QStringLiteral("○×問題")), m_pModel(model), m_nRow(row), m_bTrueFalse(trueFalse),
      m_bMaruCorrect(maruCorrect), m_bWasTrueFalse(model->Question(row).bTrueFalse),
      m_bWasMaruCorrect(model->Question(row).bMaruCorrect) {}

InsertQuestionCommand::InsertQuestionCommand(QuizEditorModel* model, int row, EditorQuestion question,
                                             const QString& text)
    : QUndoCommand(text), m_pModel(model), m_nRow(row), m_question(std::move(question)) {}

// The removed question is not known yet: redo stores it when it takes the row out, and undo puts
// that same question back.
DeleteQuestionCommand::DeleteQuestionCommand(QuizEditorModel* model, int row)
    : QUndoCommand(QStringLiteral("削除")), m_pModel(model), m_nRow(row) {}

MoveQuestionCommand::MoveQuestionCommand(QuizEditorModel* model, int from, int to)
    : QUndoCommand(QStringLiteral("移動")), m_pModel(model), m_nFrom(from), m_nTo(to) {}
