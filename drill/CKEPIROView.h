#pragma once

#include "platform/widgets/DialogUnits.h"

#include <QRect>
#include <QScrollArea>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class CKEPIRODoc;
class CWinDA;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The question screen: the form view on template 101, the program's one view. It shows one drill
// position at a time and takes the learner's answer. Like a form view it scrolls when the frame is
// smaller than the form.
class CKEPIROView : public QScrollArea {
    Q_OBJECT
public:
    explicit CKEPIROView(QWidget* parent = nullptr);
    ~CKEPIROView() override;

    // The program's current view, set by the constructor.
    static CKEPIROView* s_pCurrent;

    CKEPIRODoc* GetDocument() const { return m_pDocument; }

    // The drill start: prepares the positions of a drill on the loaded quiz and shows the first.
    void OnInitialUpdate();
    void ShowQuestion(int position);
    // Shows the next drill position, or ends the drill: the results dialog of the mode, then what
    // the learner chose there.
    void NextQuestion();
    // A new drill of the positions answered wrongly, in their old order.
    void StartReview();
    // A drill of the chosen questions (indices into the quiz; at most 50 are taken), one position
    // each in a shuffled order, ended by the results grid. A running drill is abandoned, as opening
    // a file abandons it, after the learner agrees. Returns whether the practice started.
    bool StartPractice(const std::vector<int>& questions);
    // Whether a drill is asking its questions: a practice would abandon it.
    bool DrillRunning() const;

    // The text that replaces the question after a review is asked for without a wrong answer.
    static std::string ClosingSummary();

    void OnChoice1() { OnChoice(0); }
    void OnChoice2() { OnChoice(1); }
    void OnChoice3() { OnChoice(2); }
    void OnChoice4() { OnChoice(3); }
    void OnChoice5() { OnChoice(4); }
    void OnAnswer();
    void OnDontKnow();
    void OnStop();

    void PlayWave(QString path);
    void QuitProgram();
    // The window-destroy handling: releases the player and saves the placement. The frame runs it
    // when it closes; the destructor runs it if the frame never did.
    void OnDestroy();
    void SaveWindowPlacement();
    // The four profile entries for a view that covers `viewOnScreen` inside a frame whose outer
    // top-left corner is `frameOnScreen` (screen pixels).
    static void SaveWindowPlacement(const QRect& viewOnScreen, const QPoint& frameOnScreen);

    // Transfers the texts to the controls (false) or keeps the members (true: the statics hold
    // nothing the learner could have changed).
    void UpdateData(bool bSaveAndValidate = true);

    // The form's size in pixels at the learner's zoom (308 x 231 dialog units of its 18-point font
    // at 100 %), before any shrinking to fit the view.
    QSize FormSize() const;
    // The form's size at `scale` percent of its font.
    static QSize FormSizeAt(int scale);
    // Ctrl+plus (+1), Ctrl+minus (-1), Ctrl+0 (0): the next zoom step, kept in the profile.
    void OnZoom(int direction);

    QCheckBox* m_btnChoice5;
    QCheckBox* m_btnChoice4;
    QCheckBox* m_btnChoice3;
    QCheckBox* m_btnChoice2;
    QCheckBox* m_btnChoice1;
    std::string m_strChoiceText2;
    std::string m_strChoiceText3;
    std::string m_strChoiceText4;
    std::string m_strChoiceText5;
    std::string m_strQuestion;
    std::string m_strChoiceText1;
    QString m_strProgramDir;
    // The first drill start also grows the frame to the form, as far as the screen allows: the
    // frame sets it when the profile held no placement.
    bool m_bGrowFrameToForm = false;
    CWinDA* m_pPlayer = nullptr;
    std::int32_t m_bSelected[5] = {};
    int m_nCurrent = 0;
    // 1 while the drill is a review of a finished drill's wrong answers.
    std::int32_t m_bReview = 0;
    // 1 while the drill is a practice of questions chosen in the progress window, or its review.
    std::int32_t m_bPractice = 0;
    // 1 at each position of the drill answered with "わかりません", for the drill history; the
    // drill itself counts such a position as wrong.
    std::vector<std::int32_t> m_pDontKnow;
    // Before the first question a click selects one choice at a time.
    int m_nNeeded = 1;

    // The document the view shows: the current document when the view is made.
    CKEPIRODoc* m_pDocument = nullptr;

    // The controls of the form, for the frame's layout and for tests.
    QWidget* m_pForm;
    QLabel* m_pQuestionText;
    QLabel* m_pChoiceText[5];
    QPushButton* m_pAnswerButton;
    QPushButton* m_pDontKnowButton;
    QPushButton* m_pStopButton;
    QGroupBox* m_pChoiceGroup;
    QLabel* m_pChoiceDigit[5];
    // Holds the three buttons below the scrolling form when even the smallest scale does not fit.
    QWidget* m_pButtonRow;

    // The learner's zoom and the scale the form is drawn at now, in percent.
    int m_nZoom = 100;
    int m_nScale = 0;
    bool m_bButtonRowApart = false;

signals:
    // A quiz was opened from the drill window itself (after the results): the frame shows its title
    // and the File menu lists it.
    void quizOpened(const QString& title, const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void CreateForm();
    static DialogUnits FormUnits(int scale);
    // Picks the scale for the view's size and lays the form out again when it changes.
    void FitForm();
    void LayOutForm(int scale, bool apart);
    void PlaceButtonRow();
    // Names the choice buttons after their texts and gives the controls that answer the question
    // they answer, so that the one with the focus tells a screen reader of each new question.
    void UpdateAccessibleTexts();
    // "問題を開く": another quiz through the file-open dialog, or the same quiz again on cancel.
    void OpenAnotherQuiz();
    void RunSameQuizAgain();
    void OnChoice(int position);
    QCheckBox* ChoiceButton(int position) const;
    std::string* ChoiceText(int position);
    // Positions of the current drill that the per-drill arrays hold.
    int DrillPositions() const;

    bool m_bDestroyHandled = false;
};
