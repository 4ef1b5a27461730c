#pragma once

#include "editor/QuizEditorModel.h"
#include "platform/core/FileIdentity.h"

#include <QMainWindow>
#include <array>
#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The quiz editor's window: the list of questions on the left, the selected question's form on the
// right, its problems beside each field. Not modal; one window per quiz file.
class QuizEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window for `path` (an untitled quiz when empty), brought to the front when it is open
    // already. Null when the file cannot be read; `reason` then says why.
    static QuizEditorWindow* Open(const QString& path, QWidget* parent = nullptr, QString* reason = nullptr);

    // What the drill window does with the quiz a save has changed, set by the program around the
    // editor: whether it has the quiz loaded and a drill running on it, and loading it again.
    struct Host {
        std::function<bool(const QString& path)> isLoaded;
        std::function<bool(const QString& path)> isDrilling;
        std::function<void(const QString& path)> reload;
    };
    static Host s_host;

    QuizEditorModel* Model() { return &m_model; }
    int CurrentRow() const { return m_nCurrent; }
    void SelectQuestion(int row);

    // The commands of the menu and the keys.
    bool OnSave();
    bool OnSaveAs();
    void OnNewQuestion();
    void OnDuplicate();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnFind();
    void FindNext(const QString& text);

    // The form's widgets, for tests.
    QListView* m_pList;
    QPlainTextEdit* m_pQuestion;
    std::array<QLineEdit*, 5> m_pChoice;
    std::array<QCheckBox*, 5> m_pCorrect;
    std::array<QLabel*, 5> m_pChoiceProblem;
    QCheckBox* m_pTrueFalse;
    QRadioButton* m_pMaru;
    QRadioButton* m_pBatsu;
    QPlainTextEdit* m_pExplanation;
    QLabel* m_pQuestionProblem;
    QLabel* m_pAnswersProblem;
    QLabel* m_pExplanationProblem;
    QLabel* m_pFileProblems;
    QLineEdit* m_pFind;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The drill window that owns the editor closes only after the editor has closed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit QuizEditorWindow(QWidget* parent);
    void CreateForm();
    void CreateMenus();
    void ShowQuestion();
    void ShowProblems();
    void UpdateTitle();
    bool SaveTo(const QString& path);
    // When another program changed the quiz file since it was read or saved: asks whether to read
    // it again (losing the edits only after a second yes), keep this version (overwrite, when
    // `saving`) or neither. True to go on with the save.
    bool AskAboutChangeOnDisk(bool saving);
    QString Key() const;

    QuizEditorModel m_model;
    int m_nCurrent = 0;
    bool m_bShowing = false; // the form is being filled from the model
    bool m_bAsking = false;  // the question about a change on disk is open
    // The file as it was when the author was last asked about a change on disk: coming back to the
    // window asks again only about a newer one.
    FileIdentity m_toldAbout;
    QWidget* m_pChoiceBox;
    QWidget* m_pTrueFalseBox;
};
