#pragma once

#include "editor/QuizEditorModel.h"

#include <QUndoCommand>

// The editor's undoable steps. Each keeps what it needs to undo itself and changes the model only
// through its Apply functions, so every change can be undone and redone in any order the stack
// allows.

// Typing in one field; consecutive typing in the same field merges into one step.
class EditTextCommand : public QUndoCommand {
public:
    EditTextCommand(QuizEditorModel* model, int row, EditorField field, int choiceRow, QString before,
                    QString after);
    void redo() override;
    void undo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    QuizEditorModel* m_pModel;
    int m_nRow;
    EditorField m_field;
    int m_nChoiceRow;
    QString m_strBefore, m_strAfter;
};

class SetCorrectCommand : public QUndoCommand {
public:
    SetCorrectCommand(QuizEditorModel* model, int row, int choiceRow, bool correct);
    void redo() override { m_pModel->ApplyCorrect(m_nRow, m_nChoiceRow, m_bCorrect); }
    void undo() override { m_pModel->ApplyCorrect(m_nRow, m_nChoiceRow, !m_bCorrect); }

private:
    QuizEditorModel* m_pModel;
    int m_nRow, m_nChoiceRow;
    bool m_bCorrect;
};

class SetTrueFalseCommand : public QUndoCommand {
public:
    SetTrueFalseCommand(QuizEditorModel* model, int row, bool trueFalse, bool maruCorrect);
    void redo() override { m_pModel->ApplyTrueFalse(m_nRow, m_bTrueFalse, m_bMaruCorrect); }
    void undo() override { m_pModel->ApplyTrueFalse(m_nRow, m_bWasTrueFalse, m_bWasMaruCorrect); }

private:
    QuizEditorModel* m_pModel;
    int m_nRow;
    bool m_bTrueFalse, m_bMaruCorrect, m_bWasTrueFalse, m_bWasMaruCorrect;
};

// A new or duplicated question put in at a row.
class InsertQuestionCommand : public QUndoCommand {
public:
    InsertQuestionCommand(QuizEditorModel* model, int row, EditorQuestion question, const QString& text);
    void redo() override { m_pModel->ApplyInsert(m_nRow, m_question); }
    void undo() override { m_pModel->ApplyRemove(m_nRow); }

private:
    QuizEditorModel* m_pModel;
    int m_nRow;
    EditorQuestion m_question;
};

class DeleteQuestionCommand : public QUndoCommand {
public:
    DeleteQuestionCommand(QuizEditorModel* model, int row);
    void redo() override { m_question = m_pModel->ApplyRemove(m_nRow); }
    void undo() override { m_pModel->ApplyInsert(m_nRow, m_question); }

private:
    QuizEditorModel* m_pModel;
    int m_nRow;
    EditorQuestion m_question;
};

class MoveQuestionCommand : public QUndoCommand {
public:
    MoveQuestionCommand(QuizEditorModel* model, int from, int to);
    void redo() override { m_pModel->ApplyMove(m_nFrom, m_nTo); }
    void undo() override { m_pModel->ApplyMove(m_nTo, m_nFrom); }

private:
    QuizEditorModel* m_pModel;
    int m_nFrom, m_nTo;
};
