/*
 * Builds a fixed-size dialog that shows one drill position's question, correct answer and
 * explanation, and prints that question on request. The position is looked up through the current
 * document's drill order each time it is needed, both when exec fills the texts and when 印刷 is
 * pressed, so the dialog keeps no pointer into the question list. exec fills the text fields
 * first, then fits the dialog to the screen, then runs the modal loop.
 */
#include "results/CAnswerExplainDlg.h"

#include "platform/core/Texts.h"
#include "platform/widgets/DialogUnits.h"
#include "platform/widgets/ScreenFit.h"
#include "print/PrintModule.h"
#include "quiz/CKEPIRODoc.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The question shown at a drill position, through the drill's order; null when there is none.
const QuizQuestion* QuestionAt(int nPos) {
    // The document is read at call time, not stored. The result is null when there is no current
    // document, when nPos is outside m_pOrder, or when the order entry is outside m_pQuestions:
    // with m_pOrder {4, 0, 2}, position 1 gives question 0 and position 3 gives null.
    const CKEPIRODoc* doc = CKEPIRODoc::s_pCurrent;
    if (!doc || nPos < 0 || nPos >= static_cast<int>(doc->m_pOrder.size()))
        return nullptr;
    int index = doc->m_pOrder[nPos];
    if (index < 0 || index >= static_cast<int>(doc->m_pQuestions.size()))
        return nullptr;
    return &doc->m_pQuestions[index];
}

QLabel* SunkenStatic(QWidget* parent, const QRect& rect) {
    auto* label = new QLabel(parent);
    label->setGeometry(rect);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CAnswerExplainDlg::CAnswerExplainDlg(int nPos, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_nPos(nPos) {
    setWindowTitle(QStringLiteral("ﾀﾞｲｱﾛｸﾞ"));
    setFont(DialogFont(18));
    // Every size and rectangle below goes through du, so the layout scales with the font set just
    // above.
    DialogUnits du(font());
    setFixedSize(du.X(311), du.Y(185));

    // The back button is kept as a member because exec measures the screen fit from its top edge.
    m_pBack = new QPushButton(QStringLiteral("戻る"), this);
    QPushButton* back = m_pBack;
    back->setObjectName(QStringLiteral("1"));
    back->setGeometry(du.Rect(267, 170, 19, 14));
    m_pQuestion = SunkenStatic(this, du.Rect(5, 2, 298, 90));
    m_pQuestion->setObjectName(QStringLiteral("1005"));
    m_pAnswer = SunkenStatic(this, du.Rect(20, 97, 283, 20));
    m_pAnswer->setObjectName(QStringLiteral("1036"));
    auto* answerLabel = new QLabel(QStringLiteral("正解"), this);
    answerLabel->setObjectName(QStringLiteral("1034"));
    answerLabel->setGeometry(du.Rect(2, 102, 16, 8));
    answerLabel->setBuddy(m_pAnswer);
    m_pExplain = new QPlainTextEdit(this);
    m_pExplain->setObjectName(QStringLiteral("1035"));
    m_pExplain->setGeometry(du.Rect(0, 120, 308, 48));
    m_pExplain->setReadOnly(true);
    m_pExplain->setAccessibleName(QStringLiteral("解説"));
    // With no wrapping and both scroll bars always shown, long explanation lines scroll sideways
    // instead of folding.
    m_pExplain->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pExplain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pExplain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* print = new QPushButton(QStringLiteral("印刷"), this);
    print->setObjectName(QStringLiteral("2"));
    print->setGeometry(du.Rect(209, 170, 19, 14));

    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, &CAnswerExplainDlg::OnPrint);
}

CAnswerExplainDlg::~CAnswerExplainDlg() = default;

int CAnswerExplainDlg::exec() {
    OnInitDialog();
    // The buttons below the explanation stay in view when the rest has to scroll.
    FitDialogToScreen(this, m_pBack->y() - 1);
    return QDialog::exec();
}

void CAnswerExplainDlg::OnInitDialog() {
    // When the position has no question, the three texts stay as they were (empty for a new
    // dialog), and the controls are still filled from them.
    if (const QuizQuestion* q = QuestionAt(m_nPos)) {
        m_strQuestionText = FromCp932(q->m_strText);
        m_strAnswerText = FromCp932(q->m_strChoice[0]);
        // The second correct answer of a two-answer question goes below the first.
        if (q->m_nAnswers == 2)
            m_strAnswerText += QLatin1Char('\n') + FromCp932(q->m_strChoice[1]);
        m_strExplainText = FromCp932(q->m_strExplanation);
        // The stored explanation keeps CR LF line ends; DoDataExchange turns them back into LF for
        // the text control.
        m_strExplainText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    DoDataExchange(false);
    setWindowTitle(QStringLiteral("解答と解説"));
}

void CAnswerExplainDlg::DoDataExchange(bool bSaveAndValidate) {
    if (bSaveAndValidate)
        return; // every control is read-only
    m_pQuestion->setText(m_strQuestionText);
    m_pAnswer->setText(m_strAnswerText);
    QString explain = m_strExplainText;
    m_pExplain->setPlainText(explain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CAnswerExplainDlg::reject() {
    // exec therefore returns QDialog::Accepted on every way out.
    accept();
}

void CAnswerExplainDlg::OnPrint() {
    const QuizQuestion* q = QuestionAt(m_nPos);
    if (!q)
        return;
    PrintModule::PrintAnswer(this, *q);
}
