#include "drill/CKEPIROView.h"

#include "drill/DrillStart.h"
#include "drill/FormScale.h"
#include "platform/core/LineSource.h"
#include "platform/core/Messages.h"
#include "platform/core/Profile.h"
#include "platform/core/RegularFile.h"
#include "platform/core/Texts.h"
#include "platform/widgets/DialogUnits.h"
#include "quiz/CKEPIRODoc.h"
#include "quiz/QuizEncoding.h"
#include "results/CResultButtonsDlg.h"
#include "results/CResultPickDlg.h"
#include "results/HistoryModule.h"
#include "sound/CWinDA.h"
#include "sound/PlayWave.h"
#include "sound/SoundFile.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

CKEPIROView* CKEPIROView::s_pCurrent = nullptr;

namespace {

// Template 101 in dialog units: the form, its choice rows and its buttons.
constexpr int kFormWidth = 308;
constexpr int kFormHeight = 231;
constexpr int kFormFontPoints = 18;
constexpr int kButtonRowY[5] = {104, 129, 154, 178, 204};
constexpr int kLabelRowY[5] = {102, 127, 152, 176, 203};
constexpr int kTextRowY[5] = {96, 121, 146, 171, 196};
// Below the frame of the choices only the row of buttons remains.
constexpr int kButtonRowTop = 218;

// The learner's zoom of the form, in percent.
const QString kZoomEntry = QStringLiteral("Question Screen/Zoom");

QLabel* SunkenText(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
    // Quiz texts are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setMargin(1);
    return label;
}

} // namespace

CKEPIROView::CKEPIROView(QWidget* parent) : QScrollArea(parent), m_pDocument(CKEPIRODoc::s_pCurrent) {
    CreateForm();
    s_pCurrent = this;
    m_pPlayer = CWinDA::GetInstance();
    m_pPlayer->AllocBuffers(44100);
    m_strProgramDir = ProgramFolder();
}

CKEPIROView::~CKEPIROView() {
    if (!m_bDestroyHandled)
        OnDestroy();
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

void CKEPIROView::CreateForm() {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_pForm = new QWidget;
    m_pQuestionText = SunkenText(m_pForm);
    m_pChoiceGroup = new QGroupBox(m_pForm);
    m_pChoiceGroup->setAccessibleName(QStringLiteral("選択肢"));

    QCheckBox** buttons[5] = {&m_btnChoice1, &m_btnChoice2, &m_btnChoice3, &m_btnChoice4, &m_btnChoice5};
    for (int k = 0; k < 5; ++k) {
        const QString digit = QString::number(k + 1);
        m_pChoiceDigit[k] = new QLabel(digit, m_pForm);
        m_pChoiceDigit[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);

        // The caption only carries the access key: the button is no wider than its box.
        QCheckBox* button = new QCheckBox(QStringLiteral("&") + digit, m_pForm);
        *buttons[k] = button;
        connect(button, &QCheckBox::clicked, this, [this, k] { OnChoice(k); });

        m_pChoiceText[k] = SunkenText(m_pForm);
        m_pChoiceText[k]->installEventFilter(this);
    }

    // Below the choices a row of its own holds the buttons when the form has to scroll, so that
    // they stay in view; otherwise they sit on the form.
    m_pButtonRow = new QWidget(this);
    m_pButtonRow->hide();
    m_pAnswerButton = new QPushButton(QStringLiteral("解答(&0)"), m_pForm);
    m_pDontKnowButton = new QPushButton(QStringLiteral("わかりません(&Q)"), m_pForm);
    m_pStopButton = new QPushButton(QStringLiteral("中断"), m_pForm);
    // The template's buttons are exactly as tall as a line of the form's font, and are captioned
    // in it as every control of the form is.
    for (QPushButton* button : {m_pAnswerButton, m_pDontKnowButton, m_pStopButton})
        button->setAutoDefault(false);
    connect(m_pAnswerButton, &QPushButton::clicked, this, &CKEPIROView::OnAnswer);
    connect(m_pDontKnowButton, &QPushButton::clicked, this, &CKEPIROView::OnDontKnow);
    connect(m_pStopButton, &QPushButton::clicked, this, &CKEPIROView::OnStop);

    // The form behaves like a dialog: its access keys work without Alt (there is no text field on
    // it that the plain keys could be meant for).
    const struct {
        int key;
        QAbstractButton* button;
    } accessKeys[] = {{Qt::Key_1, m_btnChoice1},     {Qt::Key_2, m_btnChoice2}, {Qt::Key_3, m_btnChoice3},
                      {Qt::Key_4, m_btnChoice4},     {Qt::Key_5, m_btnChoice5}, {Qt::Key_0, m_pAnswerButton},
                      {Qt::Key_Q, m_pDontKnowButton}};
    for (const auto& access : accessKeys) {
        auto* shortcut = new QShortcut(QKeySequence(access.key), this);
        shortcut->setContext(Qt::WindowShortcut);
        QAbstractButton* button = access.button;
        connect(shortcut, &QShortcut::activated, button, [button] {
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        });
    }

    // Zooming the form: larger, smaller, back to its own size.
    const struct {
        QList<QKeySequence> keys;
        int direction;
    } zoomKeys[] = {
        {{QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, 1},
        {{QKeySequence(QKeySequence::ZoomOut)}, -1},
        {{QKeySequence(Qt::CTRL | Qt::Key_0)}, 0},
    };
    for (const auto& zoom : zoomKeys) {
        for (const QKeySequence& key : zoom.keys) {
            auto* shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            const int direction = zoom.direction;
            connect(shortcut, &QShortcut::activated, this, [this, direction] { OnZoom(direction); });
        }
    }

    auto profile = OpenProfile();
    m_nZoom =
        std::clamp(profile->value(kZoomEntry, 100).toInt(), kFormZoomSteps[0], std::end(kFormZoomSteps)[-1]);
    LayOutForm(m_nZoom, false);
    setWidget(m_pForm);
}

DialogUnits CKEPIROView::FormUnits(int scale) {
    return DialogUnits(DialogFont(kFormFontPoints * scale / 100.0));
}

QSize CKEPIROView::FormSizeAt(int scale) {
    const DialogUnits du = FormUnits(scale);
    return QSize(du.X(kFormWidth), du.Y(kFormHeight));
}

void CKEPIROView::FitForm() {
    const QSize room = size();
    const int scale = FormScale(room, m_nZoom, &CKEPIROView::FormSizeAt);
    const QSize form = FormSizeAt(scale);
    const bool apart = form.width() > room.width() || form.height() > room.height();
    if (scale != m_nScale || apart != m_bButtonRowApart)
        LayOutForm(scale, apart);
}

void CKEPIROView::LayOutForm(int scale, bool apart) {
    m_nScale = scale;
    m_bButtonRowApart = apart;
    const QFont font = DialogFont(kFormFontPoints * scale / 100.0);
    const DialogUnits du(font);
    m_pForm->setFont(font);
    m_pButtonRow->setFont(font);

    m_pQuestionText->setGeometry(du.Rect(4, 2, 299, 90));
    m_pChoiceGroup->setGeometry(du.Rect(2, 92, 17, 125));
    for (int k = 0; k < 5; ++k) {
        m_pChoiceDigit[k]->setGeometry(du.Rect(5, kLabelRowY[k], 8, 8));
        QCheckBox* button = ChoiceButton(k);
        // The style's indicator needs its own size; it stays centred on the template's box.
        const QRect box = du.Rect(13, kButtonRowY[k], 5, 5);
        QRect area(QPoint(0, 0),
                   box.size().expandedTo(QSize(button->style()->pixelMetric(QStyle::PM_IndicatorWidth),
                                               button->style()->pixelMetric(QStyle::PM_IndicatorHeight))));
        area.moveCenter(box.center());
        button->setGeometry(area);
        m_pChoiceText[k]->setGeometry(du.Rect(20, kTextRowY[k], 283, 20));
    }

    QWidget* focus = QApplication::focusWidget();
    QWidget* holder = apart ? m_pButtonRow : m_pForm;
    // Apart, the row starts where the choices' frame ends.
    const int top = apart ? du.Y(kButtonRowTop) : 0;
    const struct {
        QPushButton* button;
        int x, width;
    } row[] = {{m_pAnswerButton, 5, 28}, {m_pDontKnowButton, 59, 54}, {m_pStopButton, 245, 20}};
    for (const auto& place : row) {
        if (place.button->parentWidget() != holder) {
            place.button->setParent(holder);
            place.button->show();
        }
        place.button->setGeometry(du.Rect(place.x, 220, place.width, 9).translated(0, -top));
    }
    if (focus && !focus->hasFocus() && focus->isVisible())
        focus->setFocus();

    if (apart) {
        // The question and the choices scroll above the row.
        m_pForm->setFixedSize(du.X(kFormWidth), du.Y(kButtonRowTop));
        setViewportMargins(0, 0, 0, du.Y(kFormHeight) - du.Y(kButtonRowTop));
        m_pButtonRow->show();
    } else {
        m_pForm->setFixedSize(du.X(kFormWidth), du.Y(kFormHeight));
        setViewportMargins(0, 0, 0, 0);
        m_pButtonRow->hide();
    }
    PlaceButtonRow();
}

void CKEPIROView::PlaceButtonRow() {
    if (!m_bButtonRowApart)
        return;
    const QRect view = viewport()->geometry();
    const DialogUnits du = FormUnits(m_nScale);
    m_pButtonRow->setGeometry(view.left(), view.bottom() + 1, view.width(),
                              du.Y(kFormHeight) - du.Y(kButtonRowTop));
    // "中断" comes nearer when the row is narrower than the form, never over "わかりません".
    const int right = std::max(m_pDontKnowButton->geometry().right() + 1 + du.X(4),
                               std::min(du.X(245), view.width() - du.X(20 + 5)));
    m_pStopButton->move(right, m_pStopButton->y());
}

void CKEPIROView::OnZoom(int direction) {
    m_nZoom = NextFormZoom(m_nZoom, direction);
    OpenProfile()->setValue(kZoomEntry, m_nZoom);
    FitForm();
}

void CKEPIROView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    FitForm();
    PlaceButtonRow();
}

bool CKEPIROView::viewportEvent(QEvent* event) {
    // Scroll bars coming and going move the viewport's edge, and the row below it.
    if (event->type() == QEvent::Resize)
        PlaceButtonRow();
    return QScrollArea::viewportEvent(event);
}

QSize CKEPIROView::FormSize() const {
    return FormSizeAt(m_nZoom);
}

QCheckBox* CKEPIROView::ChoiceButton(int position) const {
    QCheckBox* const buttons[5] = {m_btnChoice1, m_btnChoice2, m_btnChoice3, m_btnChoice4, m_btnChoice5};
    return buttons[position];
}

std::string* CKEPIROView::ChoiceText(int position) {
    std::string* const texts[5] = {&m_strChoiceText1, &m_strChoiceText2, &m_strChoiceText3, &m_strChoiceText4,
                                   &m_strChoiceText5};
    return texts[position];
}

void CKEPIROView::UpdateData(bool bSaveAndValidate) {
    if (bSaveAndValidate)
        return;
    m_pQuestionText->setText(FromCp932(m_strQuestion));
    for (int k = 0; k < 5; ++k)
        m_pChoiceText[k]->setText(FromCp932(*ChoiceText(k)));
    UpdateAccessibleTexts();
}

void CKEPIROView::UpdateAccessibleTexts() {
    for (int k = 0; k < 5; ++k)
        ChoiceButton(k)->setAccessibleName(
            QStringLiteral("%1 %2").arg(k + 1).arg(m_pChoiceText[k]->text()).trimmed());
    // A screen reader speaks for the control with the focus only: whichever of them has it after an
    // answer carries the heading and the question, and says so even when the text came back the same.
    const QString question = m_pQuestionText->text().trimmed();
    QWidget* const answering[] = {m_btnChoice1, m_btnChoice2,    m_btnChoice3,      m_btnChoice4,
                                  m_btnChoice5, m_pAnswerButton, m_pDontKnowButton, m_pStopButton};
    for (QWidget* control : answering) {
        const bool same = control->accessibleDescription() == question;
        control->setAccessibleDescription(question);
        if (same && control->hasFocus()) {
            QAccessibleEvent event(control, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

bool CKEPIROView::eventFilter(QObject* watched, QEvent* event) {
    // A choice text reports a click when the button is released over it.
    if (event->type() == QEvent::MouseButtonPress) {
        for (QLabel* text : m_pChoiceText)
            if (watched == text)
                return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        for (int k = 0; k < 5; ++k) {
            if (watched == m_pChoiceText[k] && mouse->button() == Qt::LeftButton &&
                m_pChoiceText[k]->rect().contains(mouse->position().toPoint())) {
                OnChoice(k);
                return true;
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

int CKEPIROView::DrillPositions() const {
    const CKEPIRODoc* doc = m_pDocument;
    const std::size_t room = std::min({doc->m_pOrder.size(), doc->m_pAnswerPos.size(), doc->m_pCorrect.size(),
                                       doc->m_pChoiceOrder.size() / 5});
    return static_cast<int>(std::clamp<std::int64_t>(doc->m_nDrillCount, 0, static_cast<std::int64_t>(room)));
}

void CKEPIROView::OnInitialUpdate() {
    UpdateData(false);
    if (QWidget* frame = window(); frame != this) {
        // The frame shrinks so that it shows no more than the form. The first time, when the
        // profile held no placement, it also grows to the form as far as the screen allows: the
        // form's dialog units come out larger in our fonts than the default size was made for. A
        // smaller size the learner chose is kept, and the form scrolls.
        const bool grow = std::exchange(m_bGrowFrameToForm, false);
        if (frame->layout())
            frame->layout()->activate();
        QSize target = frame->size() + (FormSize() - size());
        QSize limit = frame->size();
        if (QScreen* screen = frame->screen(); grow && screen)
            limit = limit.expandedTo(screen->availableGeometry().size());
        target = target.boundedTo(limit);
        if (target != frame->size())
            frame->resize(target);
    }

    CKEPIRODoc* doc = m_pDocument;
    if (!doc || doc->m_bLoaded != 1) {
        HistoryModule::RefreshIfOpen();
        return;
    }
    doc->LoadAnswerRecord();
    // An open progress window follows the quiz now that the name of its record is known.
    HistoryModule::RefreshIfOpen();
    SeedDrillRandom();
    PrepareDrillPositions(*doc, [] { return std::rand(); });
    m_nCurrent = 0;
    m_bReview = 0;
    m_bPractice = 0;
    m_pDontKnow.assign(static_cast<std::size_t>(DrillPositions()), 0);
    ShowQuestion(0);
}

bool CKEPIROView::DrillRunning() const {
    const CKEPIRODoc* doc = m_pDocument;
    return doc && doc->m_bLoaded == 1 && !doc->m_bFinished && m_nCurrent < DrillPositions();
}

bool CKEPIROView::StartPractice(const std::vector<int>& questions) {
    CKEPIRODoc* doc = m_pDocument;
    if (!doc || doc->m_bLoaded != 1 || questions.empty())
        return false;
    if (DrillRunning() && !AskYesNo(QStringLiteral("実行中のドリルを中止して、選んだ問題を練習しますか？")))
        return false;
    // The abandoned drill's counts in memory go, as when a file is opened during a drill: the
    // practice starts from the record on disk.
    doc->m_nDrillCount =
        static_cast<std::int32_t>(std::min<std::size_t>(questions.size(), kMaxPracticeQuestions));
    if (!doc->AllocateDrillArrays())
        return false;
    doc->m_bFinished = 0;
    doc->LoadAnswerRecord();
    SeedDrillRandom();
    PreparePracticePositions(*doc, questions, [] { return std::rand(); });
    m_nCurrent = 0;
    m_bReview = 0;
    m_bPractice = 1;
    m_pDontKnow.assign(static_cast<std::size_t>(DrillPositions()), 0);
    doc->m_tStart = std::time(nullptr);
    ShowQuestion(0);
    window()->raise();
    window()->activateWindow();
    return true;
}

void CKEPIROView::ShowQuestion(int position) {
    CKEPIRODoc* doc = m_pDocument;
    if (!doc || position < 0 || position >= DrillPositions())
        return;
    const int q = doc->m_pOrder[position];
    if (q < 0 || q >= static_cast<int>(doc->m_pQuestions.size()))
        return;
    const QuizQuestion& question = doc->m_pQuestions[q];

    m_strQuestion = ToCp932(QStringLiteral("第%1問\n").arg(position + 1)) + question.m_strText;
    for (int k = 0; k < 5; ++k) {
        const int slot = doc->m_pChoiceOrder[5 * static_cast<std::size_t>(position) + k];
        *ChoiceText(k) = slot >= 0 && slot < 5 ? question.m_strChoice[slot] : std::string();
    }
    m_nNeeded = question.m_nAnswers;

    for (int k = 0; k < 5; ++k) {
        const bool selected = k == 0 || (k == 1 && m_nNeeded == 2);
        ChoiceButton(k)->setChecked(selected);
        m_bSelected[k] = selected ? 1 : 0;
    }
    UpdateData(false);
}

void CKEPIROView::OnChoice(int position) {
    ChoiceButton(position)->setChecked(false);
    int checked = 0;
    for (int k = 0; k < 5; ++k)
        checked += ChoiceButton(k)->isChecked() ? 1 : 0;
    if (checked >= m_nNeeded) {
        for (int k = 0; k < 5; ++k) {
            m_bSelected[k] = 0;
            ChoiceButton(k)->setChecked(false);
        }
    }
    ChoiceButton(position)->setChecked(true);
    m_bSelected[position] = 1;
}

void CKEPIROView::OnAnswer() {
    CKEPIRODoc* doc = m_pDocument;
    if (!doc || doc->m_bLoaded != 1 || doc->m_bFinished)
        return;
    const int j = m_nCurrent;
    // Past the last position the per-drill arrays have no entry to record into.
    if (j < 0 || j >= DrillPositions())
        return;
    const std::int32_t word = doc->m_pAnswerPos[j];
    auto selected = [this](int screenPosition) {
        return screenPosition < 5 && m_bSelected[screenPosition] == 1;
    };

    bool correct;
    if (m_nNeeded == 1) {
        correct = selected(word & 15);
    } else if (m_nNeeded == 2) {
        correct = selected(word & 15) && selected((word >> 4) & 15);
    } else {
        // A question with another count of correct choices cannot be judged: it shows again.
        NextQuestion();
        return;
    }

    if (j < static_cast<int>(m_pDontKnow.size()))
        m_pDontKnow[j] = 0;
    if (correct) {
        doc->m_pCorrect[j] = 1;
        if (doc->m_bBeep)
            PlayWave(SoundFile(m_strProgramDir, QStringLiteral("OneOK.wav")));
        const int q = doc->m_pOrder[j];
        if (q >= 0 && q < static_cast<int>(doc->m_pStats.size()))
            ++doc->m_pStats[q].m_nCorrect;
    } else {
        doc->m_pCorrect[j] = 0;
    }
    ++m_nCurrent;
    NextQuestion();
}

void CKEPIROView::OnDontKnow() {
    CKEPIRODoc* doc = m_pDocument;
    if (!doc || doc->m_bLoaded != 1 || doc->m_bFinished)
        return;
    // Past the last position (another quiz failed to open) there is no entry to record into.
    if (m_nCurrent < 0 || m_nCurrent >= DrillPositions())
        return;
    // The question's asked count was raised when the drill was prepared.
    doc->m_pCorrect[m_nCurrent] = 0;
    if (m_nCurrent < static_cast<int>(m_pDontKnow.size()))
        m_pDontKnow[m_nCurrent] = 1;
    ++m_nCurrent;
    NextQuestion();
}

void CKEPIROView::OnStop() {
    CKEPIRODoc* doc = m_pDocument;
    if (!doc || doc->m_bLoaded != 1 || doc->m_bFinished)
        return;
    // The drill shrinks to the positions answered so far, possibly none.
    doc->m_nDrillCount = m_nCurrent;
    NextQuestion();
}

std::string CKEPIROView::ClosingSummary() {
    const QString stars = QString(40, QChar(u'☆')) + u'\n';
    const QString text = stars + QStringLiteral("\n\n") + QString(25, QChar(u'\u3000')) +
                         QStringLiteral("間違いはありません\n") + QStringLiteral("\n\n") +
                         QString(26, QChar(u'\u3000')) + QStringLiteral("がんばりました\n") +
                         QStringLiteral("\n\n\n") + stars;
    return ToCp932(text);
}

void CKEPIROView::NextQuestion() {
    CKEPIRODoc* doc = m_pDocument;
    if (!doc || doc->m_bLoaded != 1 || doc->m_bFinished)
        return;
    const int positions = DrillPositions();
    if (m_nCurrent < positions) {
        ShowQuestion(m_nCurrent);
        return;
    }

    int code;
    // A practice of chosen questions (at most fifty) ends with the grid whatever the mode.
    if (doc->m_nMode == 0 || m_bPractice) {
        CResultButtonsDlg dlg;
        code = dlg.DoModal();
    } else {
        CResultPickDlg dlg;
        code = dlg.DoModal();
    }

    // Stops a sound still playing and prepares the player for the next drill.
    if (m_pPlayer) {
        m_pPlayer->FreeBuffers();
        m_pPlayer->AllocBuffers(44100);
    }

    if (code == 1) {
        int wrong = 0;
        for (int i = 0; i < positions; ++i)
            wrong += doc->m_pCorrect[i] != 1 ? 1 : 0;
        if (wrong > 0) {
            StartReview();
        } else {
            // The choice texts and the buttons keep what they showed; the drill buttons are dead
            // from now on.
            doc->m_bFinished = 1;
            m_strQuestion = ClosingSummary();
            UpdateData(false);
        }
    } else if (code == 16) {
        QuitProgram();
    } else {
        OpenAnotherQuiz();
    }

    // The next drill's seconds count from the end of this handling.
    doc->m_tStart = std::time(nullptr);
}

void CKEPIROView::StartReview() {
    CKEPIRODoc* doc = m_pDocument;
    if (!doc)
        return;
    m_nCurrent = 0;
    m_bReview = 1;
    std::fill(std::begin(m_bSelected), std::end(m_bSelected), 0);

    const int positions = DrillPositions();
    int wrong = 0;
    for (int i = 0; i < positions; ++i) {
        doc->m_pPrevOrder[i] = doc->m_pOrder[i];
        wrong += doc->m_pCorrect[i] != 1 ? 1 : 0;
    }
    doc->m_nDrillCount = wrong;

    const int questions =
        static_cast<int>(std::min<std::size_t>({static_cast<std::size_t>(std::max(doc->m_nCount, 0)),
                                                doc->m_pQuestions.size(), doc->m_pStats.size()}));
    const DrawRandom draw = [] { return std::rand(); };
    int c = 0;
    for (int j = 0; j < wrong; ++j) {
        doc->m_pAnswerPos[j] = kAnswerPosBase;
        while (doc->m_pCorrect[c] == 1)
            ++c;
        const int q = doc->m_pPrevOrder[c];
        ++c;
        doc->m_pOrder[j] = q;
        std::int32_t* choiceOrder = &doc->m_pChoiceOrder[5 * static_cast<std::size_t>(j)];
        if (q < 0 || q >= questions) {
            // A position outside the quiz showed nothing and shows nothing again.
            for (int k = 0; k < 5; ++k)
                choiceOrder[k] = k;
            continue;
        }
        ++doc->m_pStats[q].m_nAsked;
        doc->m_pAnswerPos[j] = ArrangeChoices(doc->m_pQuestions[q], choiceOrder, draw);
    }
    m_pDontKnow.assign(static_cast<std::size_t>(DrillPositions()), 0);
    ShowQuestion(0);
}

void CKEPIROView::OpenAnotherQuiz() {
    CKEPIRODoc* doc = m_pDocument;
    QFileDialog dialog(this, QString(), QStringLiteral("/"), QStringLiteral("KEPIROファイル(*.kwz)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The name typed need not exist; opening it then fails with the file error message.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("kwz"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        RunSameQuizAgain();
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();

    // Only a regular file is a quiz: a folder, a pipe or a device is refused at once.
    std::FILE* file = OpenRegularFile(path);
    if (!file) {
        // The ended drill stays on screen; "中断" ends it again.
        ShowMessage(QStringLiteral("%1 を開けませんでした。").arg(path));
        return;
    }
    const bool readError = doc->ReadQuestionFile(file) != 0;
    std::fclose(file);
    if (readError) {
        doc->FailRead(path);
        return;
    }
    // The record file lies beside the quiz just opened, and the quiz joins the File menu's list
    // as one opened from the menu does.
    doc->SetPathName(path);
    emit quizOpened(doc->GetTitle(), doc->GetPathName());
    OnInitialUpdate();
}

void CKEPIROView::RunSameQuizAgain() {
    CKEPIRODoc* doc = m_pDocument;
    ShowMessage(QStringLiteral("問題を変えないで、実行します。"));
    // The questions and the statistics stay; only the per-drill arrays go.
    doc->ReleaseDrillArrays();
    doc->AskDrillSettings();
    // A failed allocation has reported itself and closes the program down.
    if (!doc->AllocateDrillArrays())
        return;
    OnInitialUpdate();
}

void CKEPIROView::PlayWave(QString path) {
    if (!m_pPlayer) {
        ShowMessage(QStringLiteral("CWinDA class is not implemented."));
        return;
    }
    UpdateData(true);
    ::PlayWave(*m_pPlayer, path);
}

void CKEPIROView::QuitProgram() {
    if (m_pPlayer) {
        m_pPlayer->FreeBuffers();
        m_pPlayer = nullptr;
    }
    SaveWindowPlacement();
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

void CKEPIROView::OnDestroy() {
    m_bDestroyHandled = true;
    if (m_pPlayer) {
        m_pPlayer->FreeBuffers();
        m_pPlayer = nullptr;
    }
    SaveWindowPlacement();
}

void CKEPIROView::SaveWindowPlacement() {
    SaveWindowPlacement(QRect(mapToGlobal(QPoint(0, 0)), size()), window()->frameGeometry().topLeft());
}

void CKEPIROView::SaveWindowPlacement(const QRect& viewOnScreen, const QPoint& frameOnScreen) {
    // "left" and "top" are the frame's outer corner, where the frame's creation puts the window
    // back: the border, caption and menu bar around the view differ from one desktop to another,
    // so they are measured, not assumed. "right" and "bottom" come from the view (its exclusive
    // right and bottom edges); the frame's creation reads them back as the size.
    const int right = viewOnScreen.x() + viewOnScreen.width();
    const int bottom = viewOnScreen.y() + viewOnScreen.height();
    auto profile = OpenProfile();
    profile->beginGroup(QStringLiteral("Horvantel"));
    profile->setValue(QStringLiteral("left"), frameOnScreen.x());
    profile->setValue(QStringLiteral("top"), frameOnScreen.y());
    profile->setValue(QStringLiteral("right"), right - 1);
    profile->setValue(QStringLiteral("bottom"), bottom - 5);
    profile->endGroup();
}
