/*
 * The window that edits one quiz: a list of its questions on the left, a form for the current
 * question on the right, and menus. Each change in a field calls a model command that pushes one
 * undo step, and the model's questionChanged signal and the stack's indexChanged signal bring the
 * list and form back in line. m_bShowing is set while ShowQuestion fills the form, so the form's
 * own signals push no edits. A static map keyed by absolute file name keeps one window per quiz
 * file: Open reuses an entry, SaveTo moves it to a new name, and closeEvent removes it.
 */
#include "editor/QuizEditorWindow.h"

#include "platform/core/FileIdentity.h"
#include "platform/core/FileName.h"
#include "platform/core/Messages.h"
#include "results/AnswerRecord.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

// Callbacks to the program hosting the editor; each one is tested before it is called, so an unset
// callback is skipped.
QuizEditorWindow::Host QuizEditorWindow::s_host;

namespace {

// The open editor windows by the absolute name of their quiz file.
QMap<QString, QPointer<QuizEditorWindow>>& Windows() {
    // Built on first use. A QPointer turns null once its window is destroyed, so a key whose
    // window is gone yields null and Open makes a new window.
    static QMap<QString, QPointer<QuizEditorWindow>> windows;
    return windows;
}

// Hidden until ShowLines gives it lines; selectable so a message can be copied.
QLabel* ProblemLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #b00020;"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

// An empty list hides the label, so a field without problems takes no room in the form.
void ShowLines(QLabel* label, const QStringList& lines) {
    label->setText(lines.join(u'\n'));
    label->setVisible(!lines.isEmpty());
}

// The field's own undo is off so that the only undo is the quiz's stack. The height is lines ×
// line spacing + 12; for example 5 lines at a spacing of 16 gives 92 px.
QPlainTextEdit* TextField(const QString& name, int lines, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setAccessibleName(name);
    // Tab moves on: the whole form is reached from the keyboard.
    field->setTabChangesFocus(true);
    field->setUndoRedoEnabled(false);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 12);
    return field;
}

} // namespace

// An empty path opens an untitled quiz, which is never looked up in the map. A named file that is
// already open has its window raised instead of being opened twice.
QuizEditorWindow* QuizEditorWindow::Open(const QString& path, QWidget* parent, QString* reason) {
    const QString key = path.isEmpty() ? QString() : AbsoluteFileName(path);
    if (!key.isEmpty())
        if (QuizEditorWindow* open = Windows().value(key)) {
            open->show();
            open->raise();
            open->activateWindow();
            return open;
        }
    auto* window = new QuizEditorWindow(parent);
    // Only CannotRead stops here, with `reason` as Load filled it; Missing goes on as a new quiz
    // of that name.
    if (!key.isEmpty() && window->m_model.Load(key, reason) == QuizEditorModel::LoadOutcome::CannotRead) {
        delete window;
        return nullptr;
    }
    if (key.isEmpty())
        window->m_model.NewQuiz(QString());
    // Untitled windows stay out of the map until SaveTo puts them in under their first name.
    if (!key.isEmpty())
        Windows().insert(key, window);
    // A file with problems opens at the first of them.
    const int first = window->m_model.FileProblems().empty() ? 0 : window->m_model.FirstProblem();
    window->SelectQuestion(std::max(0, first));
    window->UpdateTitle();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Because of WA_DeleteOnClose, closing destroys the window, which nulls its map entry. The filter
// on the parent lets eventFilter run this window's close when the parent closes.
QuizEditorWindow::QuizEditorWindow(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        parent->installEventFilter(this);
    CreateForm();
    CreateMenus();
    // A change to a row other than the shown one, as when undo reverts an edit to question 4 while
    // question 2 is shown, selects that row. A change to the shown row redraws the form. The title
    // follows the stack's clean state.
    connect(&m_model, &QuizEditorModel::questionChanged, this, [this](int row) {
        if (row >= 0 && row != m_nCurrent)
            SelectQuestion(row);
        else if (row == m_nCurrent)
            ShowQuestion();
        UpdateTitle();
    });
    // After an undone insert, delete or move the list's current row is where the question went.
    connect(m_model.UndoStack(), &QUndoStack::indexChanged, this, [this] {
        // Clamped into 0..Count-1; for example, after undoing an insert at the end of four
        // questions, row 4 becomes 3.
        const int row = m_pList->currentIndex().isValid() ? m_pList->currentIndex().row() : 0;
        SelectQuestion(std::clamp(row, 0, m_model.Count() - 1));
        UpdateTitle();
    });
    // No larger than the screen: 1366 x 768 and smaller laptops show it whole.
    QSize size(1000, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
}

void QuizEditorWindow::CreateForm() {
    auto* splitter = new QSplitter(this);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    auto* listLabel = new QLabel(QStringLiteral("問題の一覧(&L)"), left);
    m_pList = new QListView(left);
    m_pList->setAccessibleName(QStringLiteral("問題の一覧"));
    m_pList->setModel(&m_model);
    m_pList->setUniformItemSizes(true);
    // Rows are moved by dragging within the list; the model accepts only MoveAction and handles
    // the drop in dropMimeData.
    m_pList->setDragDropMode(QAbstractItemView::DragDrop);
    m_pList->setDefaultDropAction(Qt::MoveAction);
    m_pList->setDragEnabled(true);
    m_pList->setAcceptDrops(true);
    m_pList->setDropIndicatorShown(true);
    listLabel->setBuddy(m_pList);
    leftLayout->addWidget(listLabel);
    leftLayout->addWidget(m_pList);
    auto* buttons = new QGridLayout;
    // Each entry pairs a caption (with "&" before its mnemonic) with the handler its button calls.
    const std::pair<QString, void (QuizEditorWindow::*)()> commands[] = {
        {QStringLiteral("追加(&N)"), &QuizEditorWindow::OnNewQuestion},
        {QStringLiteral("複製(&D)"), &QuizEditorWindow::OnDuplicate},
        {QStringLiteral("削除"), &QuizEditorWindow::OnDelete},
        {QStringLiteral("上へ(&U)"), &QuizEditorWindow::OnMoveUp},
        {QStringLiteral("下へ(&W)"), &QuizEditorWindow::OnMoveDown}};
    int at = 0;
    for (const auto& [caption, handler] : commands) {
        auto* button = new QPushButton(caption, left);
        // The mnemonic is stripped from the accessible name: "追加(&N)" gives "追加", and "削除", which
        // has none, stays as it is.
        button->setAccessibleName(QString(caption).remove(QRegularExpression(QStringLiteral("\\(&.\\)"))));
        connect(button, &QPushButton::clicked, this, handler);
        // The grid has three columns: buttons 0–2 fill row 0, and buttons 3 and 4 go to (1,0) and
        // (1,1).
        buttons->addWidget(button, at / 3, at % 3);
        ++at;
    }
    leftLayout->addLayout(buttons);
    connect(m_pList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // SelectQuestion sets m_nCurrent before setting the list's index, so this handler
                // sees the same row and the form is not drawn twice.
                if (current.isValid() && current.row() != m_nCurrent) {
                    m_nCurrent = current.row();
                    ShowQuestion();
                }
            });

    auto* scroll = new QScrollArea(splitter);
    scroll->setWidgetResizable(true);
    auto* form = new QWidget(scroll);
    auto* layout = new QVBoxLayout(form);

    // Hidden until OnFind; Enter searches onward from the current question.
    m_pFind = new QLineEdit(form);
    m_pFind->setAccessibleName(QStringLiteral("検索"));
    m_pFind->setPlaceholderText(QStringLiteral("検索 (Enter で次を検索、Esc で閉じる)"));
    m_pFind->hide();
    connect(m_pFind, &QLineEdit::returnPressed, this, [this] { FindNext(m_pFind->text()); });
    auto* closeFind = new QAction(m_pFind);
    // WidgetShortcut: Escape acts only while the find field has focus, and it returns focus to the
    // question text.
    closeFind->setShortcut(Qt::Key_Escape);
    closeFind->setShortcutContext(Qt::WidgetShortcut);
    connect(closeFind, &QAction::triggered, this, [this] {
        m_pFind->hide();
        m_pQuestion->setFocus();
    });
    m_pFind->addAction(closeFind);
    layout->addWidget(m_pFind);

    m_pFileProblems = ProblemLabel(form);
    m_pFileProblems->setAccessibleName(QStringLiteral("ファイルの問題"));
    layout->addWidget(m_pFileProblems);

    // A multi-line text of the question with its label and the line for its problems.
    auto addText = [&](const QString& caption, const QString& name, int lines, EditorField field,
                       QPlainTextEdit*& text, QLabel*& problem) {
        auto* label = new QLabel(caption, form);
        text = TextField(name, lines, form);
        label->setBuddy(text);
        problem = ProblemLabel(form);
        layout->addWidget(label);
        layout->addWidget(text);
        layout->addWidget(problem);
        // `text` is a reference to the member pointer; it is copied so the lambda keeps the field
        // itself.
        QPlainTextEdit* edit = text;
        // choiceRow 0 is passed for the question and explanation fields. m_bShowing keeps
        // ShowQuestion's setPlainText from being pushed as an edit.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] {
            if (!m_bShowing)
                m_model.EditText(m_nCurrent, field, 0, edit->toPlainText());
        });
    };
    addText(QStringLiteral("問題(&T)"), QStringLiteral("問題"), 5, EditorField::Question, m_pQuestion,
            m_pQuestionProblem);

    m_pTrueFalse = new QCheckBox(QStringLiteral("○×問題(&B)"), form);
    m_pTrueFalse->setAccessibleName(QStringLiteral("○×問題"));
    layout->addWidget(m_pTrueFalse);
    m_pTrueFalseBox = new QWidget(form);
    auto* tfLayout = new QHBoxLayout(m_pTrueFalseBox);
    tfLayout->setContentsMargins(20, 0, 0, 0);
    m_pMaru = new QRadioButton(QStringLiteral("○が正解(&M)"), m_pTrueFalseBox);
    m_pMaru->setAccessibleName(QStringLiteral("○が正解"));
    m_pBatsu = new QRadioButton(QStringLiteral("×が正解(&X)"), m_pTrueFalseBox);
    m_pBatsu->setAccessibleName(QStringLiteral("×が正解"));
    tfLayout->addWidget(m_pMaru);
    tfLayout->addWidget(m_pBatsu);
    tfLayout->addStretch();
    layout->addWidget(m_pTrueFalseBox);
    // Whether ○ is correct is read as "× is not checked".
    auto trueFalseChanged = [this] {
        if (!m_bShowing)
            m_model.SetTrueFalse(m_nCurrent, m_pTrueFalse->isChecked(), !m_pBatsu->isChecked());
    };
    connect(m_pTrueFalse, &QCheckBox::toggled, this, trueFalseChanged);
    // Only ○'s toggled is connected. The two radio buttons share a parent and are exclusive, so
    // clicking × also toggles ○ off, and that one signal covers both.
    connect(m_pMaru, &QRadioButton::toggled, this, trueFalseChanged);

    m_pChoiceBox = new QWidget(form);
    auto* grid = new QGridLayout(m_pChoiceBox);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each choice uses two grid rows: the field, its label and its mark on row 2k, and its problem
    // line on 2k+1 across columns 1–2. For example, k = 2 uses rows 4 and 5.
    for (int k = 0; k < 5; ++k) {
        m_pCorrect[k] = new QCheckBox(QStringLiteral("正解"), m_pChoiceBox);
        m_pCorrect[k]->setAccessibleName(QStringLiteral("正解%1").arg(k + 1));
        auto* label = new QLabel(QStringLiteral("選択肢&%1").arg(k + 1), m_pChoiceBox);
        m_pChoice[k] = new QLineEdit(m_pChoiceBox);
        m_pChoice[k]->setAccessibleName(QStringLiteral("選択肢%1").arg(k + 1));
        label->setBuddy(m_pChoice[k]);
        m_pChoiceProblem[k] = ProblemLabel(m_pChoiceBox);
        grid->addWidget(label, 2 * k, 0);
        grid->addWidget(m_pChoice[k], 2 * k, 1);
        grid->addWidget(m_pCorrect[k], 2 * k, 2);
        grid->addWidget(m_pChoiceProblem[k], 2 * k + 1, 1, 1, 2);
        connect(m_pChoice[k], &QLineEdit::textChanged, this, [this, k](const QString& text) {
            if (!m_bShowing)
                m_model.EditText(m_nCurrent, EditorField::Choice, k, text);
        });
        connect(m_pCorrect[k], &QCheckBox::toggled, this, [this, k](bool checked) {
            if (!m_bShowing)
                m_model.SetCorrect(m_nCurrent, k, checked);
        });
    }
    layout->addWidget(m_pChoiceBox);
    m_pAnswersProblem = ProblemLabel(form);
    layout->addWidget(m_pAnswersProblem);

    addText(QStringLiteral("解説(&K)"), QStringLiteral("解説"), 4, EditorField::Explanation, m_pExplanation,
            m_pExplanationProblem);
    layout->addStretch();

    // eventFilter takes the undo and redo keys away from these fields.
    for (QWidget* field :
         std::initializer_list<QWidget*>{m_pQuestion, m_pExplanation, m_pChoice[0], m_pChoice[1],
                                         m_pChoice[2], m_pChoice[3], m_pChoice[4]})
        field->installEventFilter(this);

    // The keyboard goes down the form: the question, its kind, each choice and its mark, the
    // explanation.
    QWidget* order[] = {m_pList, m_pQuestion, m_pTrueFalse, m_pMaru, m_pBatsu};
    // The tab order is chained pairwise through the list, so each widget leads to the next one.
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
    // Each choice is followed by its own correct mark before the next choice.
    for (int k = 0; k < 5; ++k) {
        setTabOrder(previous, m_pChoice[k]);
        setTabOrder(m_pChoice[k], m_pCorrect[k]);
        previous = m_pCorrect[k];
    }
    setTabOrder(previous, m_pExplanation);

    scroll->setWidget(form);
    splitter->addWidget(left);
    splitter->addWidget(scroll);
    // Only the form has a stretch factor, so extra width goes to it; 300/700 are the starting
    // widths.
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({300, 700});
    setCentralWidget(splitter);
    // Called here so the status bar exists before SaveTo and FindNext write to it.
    statusBar();
}

void QuizEditorWindow::CreateMenus() {
    // Creates a menu item with its shortcuts and handler, and returns it so that a caller can
    // change it further.
    auto add = [this](QMenu* menu, const QString& caption, QList<QKeySequence> keys, auto handler) {
        QAction* action = menu->addAction(caption);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    add(file, QStringLiteral("保存(&S)"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, [this] { OnSave(); });
    add(file, QStringLiteral("名前を付けて保存(&A)..."), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        [this] { OnSaveAs(); });
    file->addSeparator();
    add(file, QStringLiteral("閉じる(&C)"), {QKeySequence(Qt::CTRL | Qt::Key_W)}, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    // These actions come from the stack, so their enabled state and text follow what can be undone
    // or redone.
    QAction* undo = m_model.UndoStack()->createUndoAction(this, QStringLiteral("元に戻す(&U)"));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QAction* redo = m_model.UndoStack()->createRedoAction(this, QStringLiteral("やり直し(&R)"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The stack's own undo and redo, not the text field's: every change is one step of the quiz.
    for (QAction* action : {undo, redo}) {
        // WindowShortcut lets the keys work while a field has focus; eventFilter stops the field
        // from claiming them first.
        action->setShortcutContext(Qt::WindowShortcut);
        edit->addAction(action);
    }
    edit->addSeparator();
    add(edit, QStringLiteral("検索(&F)..."), {QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { OnFind(); });
    add(edit, QStringLiteral("次を検索(&G)"), {QKeySequence(Qt::Key_F3)},
        [this] { FindNext(m_pFind->text()); });

    QMenu* question = menuBar()->addMenu(QStringLiteral("問題(&Q)"));
    add(question, QStringLiteral("新しい問題(&N)"),
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
        [this] { OnNewQuestion(); });
    add(question, QStringLiteral("複製(&D)"), {QKeySequence(Qt::CTRL | Qt::Key_D)},
        [this] { OnDuplicate(); });
    QAction* remove = add(question, QStringLiteral("削除(&L)"), {}, [this] { OnDelete(); });
    // Added to the list with WidgetShortcut, so the key fires only while the list has focus.
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    // Delete removes a question from the list only; in a field it deletes a character.
    remove->setShortcutContext(Qt::WidgetShortcut);
    m_pList->addAction(remove);
    add(question, QStringLiteral("上へ移動(&U)"), {QKeySequence(Qt::ALT | Qt::Key_Up)},
        [this] { OnMoveUp(); });
    add(question, QStringLiteral("下へ移動(&W)"), {QKeySequence(Qt::ALT | Qt::Key_Down)},
        [this] { OnMoveDown(); });
}

// The map key of this window: the model's path, empty while untitled.
QString QuizEditorWindow::Key() const {
    return m_model.Path();
}

// Rows out of range are ignored. m_nCurrent is set before the list's index, so the currentChanged
// handler does not redraw the form.
void QuizEditorWindow::SelectQuestion(int row) {
    if (row < 0 || row >= m_model.Count())
        return;
    m_nCurrent = row;
    m_pList->setCurrentIndex(m_model.index(row));
    m_pList->scrollTo(m_model.index(row));
    ShowQuestion();
}

void QuizEditorWindow::ShowQuestion() {
    // After a delete the current row can be past the end; it moves to the last question.
    if (m_nCurrent >= m_model.Count())
        m_nCurrent = m_model.Count() - 1;
    const EditorQuestion& question = m_model.Question(m_nCurrent);
    // While this is set, the widgets' change signals push no commands.
    m_bShowing = true;
    // Only what differs is set, so that typing keeps its cursor.
    if (m_pQuestion->toPlainText() != question.text)
        m_pQuestion->setPlainText(question.text);
    if (m_pExplanation->toPlainText() != question.explanation)
        m_pExplanation->setPlainText(question.explanation);
    for (std::size_t k = 0; k < 5; ++k) {
        if (m_pChoice[k]->text() != question.choices[k])
            m_pChoice[k]->setText(question.choices[k]);
        m_pCorrect[k]->setChecked(question.correct[k]);
    }
    m_pTrueFalse->setChecked(question.bTrueFalse);
    m_pMaru->setChecked(question.bMaruCorrect);
    m_pBatsu->setChecked(!question.bMaruCorrect);
    // A true/false question shows the two marks; any other question shows the five choice rows.
    m_pTrueFalseBox->setVisible(question.bTrueFalse);
    m_pChoiceBox->setVisible(!question.bTrueFalse);
    m_bShowing = false;
    ShowProblems();
}

// Sorts the current question's problems into the label under their field. ✖ marks a problem that
// blocks saving and ⚠ any other problem.
void QuizEditorWindow::ShowProblems() {
    QStringList question, explanation, answers, choices[5];
    for (const EditorProblem& problem : m_model.Problems(m_nCurrent)) {
        const QString line =
            (problem.bBlocksSave ? QStringLiteral("✖ ") : QStringLiteral("⚠ ")) + problem.message;
        switch (problem.field) {
        case EditorField::Question:
            question << line;
            break;
        case EditorField::Explanation:
            explanation << line;
            break;
        case EditorField::Choice:
            // A row outside 0..4 goes to the nearest choice label instead of indexing past the
            // array.
            choices[std::clamp(problem.nRow, 0, 4)] << line;
            break;
        case EditorField::Answers:
        // Answer and true/false problems share the line under the choices.
        case EditorField::TrueFalse:
            answers << line;
            break;
        }
    }
    ShowLines(m_pQuestionProblem, question);
    ShowLines(m_pExplanationProblem, explanation);
    ShowLines(m_pAnswersProblem, answers);
    for (int k = 0; k < 5; ++k)
        ShowLines(m_pChoiceProblem[k], choices[k]);
    QStringList file;
    for (const auto& problem : m_model.FileProblems())
        file << QStringLiteral("問題 %1 (%2)").arg(problem.nQuestion + 1).arg(problem.message);
    if (!file.isEmpty())
        file.prepend(QStringLiteral("読み込んだファイルの問題:"));
    ShowLines(m_pFileProblems, file);
}

void QuizEditorWindow::UpdateTitle() {
    const QString name =
        m_model.IsUntitled() ? QStringLiteral("無題") : ShownFileName(QFileInfo(m_model.Path()).fileName());
    // While the stack is not clean the title starts with "*", for example "*問題の編集 - 無題".
    setWindowTitle(QStringLiteral("%1問題の編集 - %2")
                       .arg(m_model.IsModified() ? QStringLiteral("*") : QString(), name));
}

// Returns whether the quiz was saved, which closeEvent relies on; an untitled quiz goes through
// the save-as dialog.
bool QuizEditorWindow::OnSave() {
    if (m_model.IsUntitled())
        return OnSaveAs();
    return SaveTo(m_model.Path());
}

bool QuizEditorWindow::OnSaveAs() {
    // The dialog's own overwrite question would come before the suffix is added: a name typed
    // without it ("other" beside other.kwz) is asked about here, as the full name is.
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("名前を付けて保存"), m_model.Path(),
                                                QStringLiteral("KEPIRO ﾌｧｲﾙ (*.kwz)"), nullptr,
                                                QFileDialog::DontConfirmOverwrite);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return false;
    // The suffix is added only when there is none, so "other" becomes "other.kwz" and a name with
    // any suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".kwz");
    const QString target = AbsoluteFileName(path);
    // Saving onto the quiz's own file is not asked about here; SaveTo asks about a change on disk
    // instead.
    if (target != m_model.Path() && QFileInfo::exists(target)) {
        QString question = QStringLiteral("「%1」は既にあります。置き換えますか？")
                               .arg(ShownFileName(QFileInfo(target).fileName()));
        const std::string record = AnswerRecordFileName(target);
        // When the new name already has a record, the question also says that the record will be
        // replaced with this quiz's counts. No is the default.
        if (QFileInfo::exists(FileNameFromBytes(QByteArray::fromStdString(record))))
            question += QStringLiteral("\n正解率ファイル「%1」も、この問題の正解率で置き換えます。")
                            .arg(ShownFileName(
                                QFileInfo(FileNameFromBytes(QByteArray::fromStdString(record))).fileName()));
        if (QMessageBox::question(this, QStringLiteral("名前を付けて保存"), question,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    return SaveTo(path);
}

// Returns true to go on: when the file is unchanged, or when overwrite or keep editing is chosen.
// Reloading and every other answer return false, so a save stops after a reload. m_toldAbout keeps
// the file's identity as it is now, so changeEvent does not ask again about the same change.
bool QuizEditorWindow::AskAboutChangeOnDisk(bool saving) {
    if (!m_model.ChangedOnDisk())
        return true;
    m_toldAbout = IdentityOf(FileNameBytes(m_model.Path()));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("問題の編集"),
                    QStringLiteral("「%1」は他のプログラムで変更されています。\n"
                                   "再読み込みすると、この画面での変更は失われます。")
                        .arg(ShownFileName(QFileInfo(m_model.Path()).fileName())),
                    QMessageBox::NoButton, this);
    QPushButton* reload = box.addButton(QStringLiteral("再読み込み(&R)"), QMessageBox::AcceptRole);
    QPushButton* overwrite =
        box.addButton(saving ? QStringLiteral("上書き(&O)") : QStringLiteral("このまま編集(&K)"),
                      QMessageBox::DestructiveRole);
    QPushButton* cancel =
        saving ? box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole) : nullptr;
    // While saving, the default is Cancel; otherwise the default is to keep editing.
    box.setDefaultButton(saving ? cancel : overwrite);
    box.exec();
    if (box.clickedButton() == overwrite)
        return true;
    if (box.clickedButton() != reload)
        return false;
    // The edits go only after a second yes.
    if (m_model.IsModified() &&
        QMessageBox::question(this, QStringLiteral("問題の編集"),
                              QStringLiteral("この画面での変更を破棄して、読み込み直しますか？"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return false;
    QString reason;
    // When the file cannot be read, the message is shown and the undo stack is left as it was.
    if (m_model.Load(m_model.Path(), &reason) == QuizEditorModel::LoadOutcome::CannotRead) {
        ShowMessage(QStringLiteral("%1 を読めませんでした。\n%2").arg(ShownFileName(m_model.Path()), reason));
        return false;
    }
    // The old steps refer to questions as they were before the reload, so they are dropped.
    m_model.UndoStack()->clear();
    // Stays at the same position when the reloaded quiz still has it, otherwise goes to the last
    // question.
    SelectQuestion(std::min(m_nCurrent, m_model.Count() - 1));
    ShowProblems();
    UpdateTitle();
    return false;
}

void QuizEditorWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Coming back to the window: a change another program made meanwhile is told at once, once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_bAsking &&
        !m_model.IsUntitled()) {
        // m_bAsking stops further activations from queueing a second check while one is pending or
        // its dialog is open.
        m_bAsking = true;
        // Deferred with a zero timer so the dialog opens after the activation has been handled.
        // Comparing against m_toldAbout means each change to the file is raised only once.
        QTimer::singleShot(0, this, [this] {
            if (IdentityOf(FileNameBytes(m_model.Path())) != m_toldAbout)
                AskAboutChangeOnDisk(false);
            m_bAsking = false;
        });
    }
}

// The checks run in this order: problems that block the save, then a change on disk (only when
// saving onto the quiz's own file), then a running drill, and only then the model's Save. Any
// refusal returns false before anything is written.
bool QuizEditorWindow::SaveTo(const QString& path) {
    const QStringList problems = m_model.SaveProblems();
    if (!problems.isEmpty()) {
        // At most 15 problems are listed; for example, 20 problems give 15 lines and "ほか 5 件".
        QStringList shown = problems.mid(0, 15);
        if (problems.size() > shown.size())
            shown << QStringLiteral("ほか %1 件").arg(problems.size() - shown.size());
        ShowMessage(QStringLiteral("次の問題があるため保存できません。\n\n") + shown.join(u'\n'));
        // The form then jumps to the first question that has a blocking problem.
        for (int row = 0; row < m_model.Count(); ++row)
            for (const EditorProblem& problem : m_model.Problems(row))
                if (problem.bBlocksSave) {
                    SelectQuestion(row);
                    return false;
                }
        return false;
    }
    const QString target = AbsoluteFileName(path);
    // Saving over the file another program changed: reload, overwrite or neither.
    if (target == m_model.Path() && !m_model.IsUntitled() && !AskAboutChangeOnDisk(true))
        return false;
    // Loaded means the host has this file open; a running drill on it is stopped only after the
    // user confirms with OK.
    const bool loaded = s_host.isLoaded && s_host.isLoaded(target);
    if (loaded && s_host.isDrilling && s_host.isDrilling(target) &&
        QMessageBox::question(this, QStringLiteral("KEPIRO"),
                              QStringLiteral("実行中のドリルを中止して、保存した問題を読み込みます。"),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok)
        return false;
    // The old form is read before Save, so the status line reports the form the file had when it
    // was read.
    const bool wasPlain = m_model.WasPlainForm();
    // Taken before Save, since the save can change the model's path.
    const QString before = Key();
    QString reason;
    if (!m_model.Save(target, &reason)) {
        ShowMessage(QStringLiteral("%1 に保存できませんでした。\n%2").arg(ShownFileName(target), reason));
        return false;
    }
    // After a save under a new name the window is found under that name, and the old name is freed
    // so that opening it makes a new window.
    if (before != target) {
        Windows().remove(before);
        Windows().insert(target, this);
    }
    statusBar()->showMessage(
        wasPlain ? QStringLiteral("保存しました。古い形式 (11 行の問題) はヘッダー形式で書きました。")
                 : QStringLiteral("保存しました。"));
    ShowProblems();
    UpdateTitle();
    if (loaded && s_host.reload) {
        // The drill window loads it after the save has finished, with its setup dialog.
        const auto reload = s_host.reload;
        // The callback is copied out of s_host, and qApp is the timer's context, so the reload
        // runs after SaveTo returns even if this window has closed by then.
        QTimer::singleShot(0, qApp, [reload, target] { reload(target); });
    }
    return true;
}

void QuizEditorWindow::OnNewQuestion() {
    // The new question goes after the current one, and focus goes to its text.
    SelectQuestion(m_model.NewQuestion(m_nCurrent));
    m_pQuestion->setFocus();
}

void QuizEditorWindow::OnDuplicate() {
    SelectQuestion(m_model.DuplicateQuestion(m_nCurrent));
}

void QuizEditorWindow::OnDelete() {
    // A quiz keeps at least one question to edit.
    if (m_model.Count() <= 1)
        return;
    // For example, deleting row 2 of three questions leaves two, and min(2, 1) selects row 1.
    const int row = m_nCurrent;
    m_model.DeleteQuestion(row);
    SelectQuestion(std::min(row, m_model.Count() - 1));
}

void QuizEditorWindow::OnMoveUp() {
    // The selection follows the moved question to its new row.
    if (m_nCurrent > 0) {
        const int to = m_nCurrent - 1;
        m_model.MoveQuestion(m_nCurrent, to);
        SelectQuestion(to);
    }
}

void QuizEditorWindow::OnMoveDown() {
    // The last question cannot move down.
    if (m_nCurrent + 1 < m_model.Count()) {
        const int to = m_nCurrent + 1;
        m_model.MoveQuestion(m_nCurrent, to);
        SelectQuestion(to);
    }
}

void QuizEditorWindow::OnFind() {
    m_pFind->show();
    m_pFind->setFocus();
    m_pFind->selectAll();
}

// Searches each question once, starting after the current one and wrapping around, with the
// current question last. For example, with 4 questions and current row 2, the order is 3, 0, 1, 2.
// The match ignores case and covers the text, the explanation and the choices.
void QuizEditorWindow::FindNext(const QString& text) {
    if (text.isEmpty())
        return;
    const int count = m_model.Count();
    for (int step = 1; step <= count; ++step) {
        const int row = (m_nCurrent + step) % count;
        const EditorQuestion& question = m_model.Question(row);
        bool found = question.text.contains(text, Qt::CaseInsensitive) ||
                     question.explanation.contains(text, Qt::CaseInsensitive);
        for (const QString& choice : question.choices)
            found = found || choice.contains(text, Qt::CaseInsensitive);
        if (found) {
            SelectQuestion(row);
            statusBar()->showMessage(QStringLiteral("問題 %1 に見つかりました。").arg(row + 1));
            return;
        }
    }
    statusBar()->showMessage(QStringLiteral("「%1」は見つかりません。").arg(text));
}

bool QuizEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Undo and redo in a field are the quiz's, not the field's own: the keys go to the menu.
    if (event->type() == QEvent::ShortcutOverride && watched != parentWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Shift+Z is matched directly as well as the standard Undo and Redo keys. Filtering
        // out the override lets the window shortcut fire instead of the field's own handling.
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z))
            return true;
    }
    // When this window refuses to close, for example because saving was cancelled, the parent's
    // close is ignored too.
    if (watched == parentWidget() && event->type() == QEvent::Close && isVisible() && !close()) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void QuizEditorWindow::closeEvent(QCloseEvent* event) {
    // Save is the default. A cancel, or a save that fails or is cancelled, keeps the window open.
    if (m_model.IsModified()) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("問題の編集"), QStringLiteral("変更を保存しますか?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !OnSave())) {
            event->ignore();
            return;
        }
    }
    // The entry is removed only when it points to this window.
    if (Windows().value(Key()) == this)
        Windows().remove(Key());
    event->accept();
}
