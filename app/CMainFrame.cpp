#include "app/CMainFrame.h"

#include "app/CKEPIROApp.h"
#include "app/CalculatorLauncher.h"
#include "drill/CKEPIROView.h"
#include "editor/QuizEditorWindow.h"
#include "platform/core/FileName.h"
#include "platform/core/Messages.h"
#include "platform/core/Profile.h"
#include "quiz/CKEPIRODoc.h"
#include "results/HistoryModule.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <algorithm>

namespace {

// The first local file among dropped data.
QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace

CMainFrame::CMainFrame(CKEPIROApp* app) : m_pApp(app) {
    LoadMenu();
    LoadAccelerators();
    setAcceptDrops(true);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::LoadMenu() {
    m_pFileMenu = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    connect(m_pFileMenu->addAction(QStringLiteral("開く(&O)...\tCtrl+O")), &QAction::triggered, this,
            [this] { m_pApp->OnFileOpen(); });
    m_pFileMenu->addSeparator();
    m_pRecentPlaceholder = m_pFileMenu->addAction(QStringLiteral("最近使ったﾌｧｲﾙ"));
    m_pRecentPlaceholder->setEnabled(false);
    m_pRecentEnd = m_pFileMenu->addSeparator();
    connect(m_pFileMenu->addAction(QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)")), &QAction::triggered, this,
            &QWidget::close);

    QMenu* system = menuBar()->addMenu(QStringLiteral("システム(&S)"));
    connect(system->addAction(QStringLiteral("電卓")), &QAction::triggered, this, &CMainFrame::OnCalculator);
    QAction* progress = system->addAction(QStringLiteral("成績(&R)...\tCtrl+R"));
    connect(progress, &QAction::triggered, this, &CMainFrame::OnProgress);
    connect(system, &QMenu::aboutToShow, this, [this, progress] { progress->setEnabled(IsQuizLoaded()); });
    QAction* edit = system->addAction(QStringLiteral("問題の編集(&E)...\tCtrl+E"));
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(edit, &QAction::triggered, this, &CMainFrame::OnEditQuiz);

    // No help file belongs to the program: the help commands show nothing.
    QMenu* help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->addAction(QStringLiteral("ﾄﾋﾟｯｸの検索(&H)"));
    help->addSeparator();
    connect(help->addAction(QStringLiteral("KEPIRO のﾊﾞｰｼﾞｮﾝ情報(&A)...")), &QAction::triggered, this,
            [this] { m_pApp->OnAppAbout(); });
}

void CMainFrame::LoadAccelerators() {
    auto accelerator = [this](std::initializer_list<QKeySequence> keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcuts(QList<QKeySequence>(keys));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    auto nothing = [] {};
    accelerator({QKeySequence(Qt::CTRL | Qt::Key_N)}, [this] { m_pApp->OnFileNew(); });
    accelerator({QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { m_pApp->OnFileOpen(); });
    accelerator({QKeySequence(Qt::CTRL | Qt::Key_S)}, [this] { m_pApp->OnFileSave(); });
    accelerator({QKeySequence(Qt::CTRL | Qt::Key_R)}, &CMainFrame::OnProgress);
    // Undo, cut, copy and paste have no handler anywhere, and the frame has a single pane; help
    // needs a help file the program does not have. Their keys are taken and do nothing.
    accelerator({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}, nothing);
    accelerator({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}, nothing);
    accelerator({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}, nothing);
    accelerator({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}, nothing);
    accelerator({QKeySequence(Qt::Key_F6)}, nothing);
    accelerator({QKeySequence(Qt::SHIFT | Qt::Key_F6)}, nothing);
    accelerator({QKeySequence(Qt::SHIFT | Qt::Key_F1)}, nothing);
    accelerator({QKeySequence(Qt::Key_F1)}, nothing);
}

QRect FitToArea(const QRect& placement, const QRect& available) {
    const QSize size = placement.size().boundedTo(available.size());
    const int x =
        std::clamp(placement.x(), available.left(), available.left() + available.width() - size.width());
    const int y =
        std::clamp(placement.y(), available.top(), available.top() + available.height() - size.height());
    return QRect(QPoint(x, y), size);
}

bool CMainFrame::PreCreateWindow(FrameCreateParams& cs) {
    auto profile = OpenProfile();
    profile->beginGroup(QStringLiteral("Horvantel"));
    const int left = profile->value(QStringLiteral("left"), 0).toInt();
    const int top = profile->value(QStringLiteral("top"), 0).toInt();
    const int right = profile->value(QStringLiteral("right"), 1010).toInt();
    const int bottom = profile->value(QStringLiteral("bottom"), 740).toInt();
    // The entries are coordinates: the frame's outer corner, and the view's right edge less 1 and
    // bottom edge less 5. The placement reaches from the corner to the view's edges.
    QRect placement(left, top, std::max(right + 1 - left, 1), std::max(bottom + 5 - top, 1));
    // A placement made on a larger or another monitor comes onto the screen it mostly lies on, or
    // else the primary one, no larger than that screen's available area.
    QScreen* screen = QGuiApplication::screenAt(placement.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        placement = FitToArea(placement, screen->availableGeometry());
    cs.x = placement.x();
    cs.y = placement.y();
    cs.cx = placement.width();
    cs.cy = placement.height();
    m_placement = placement;
    // Without any entry the size is the default one, which the form may outgrow in our fonts.
    m_bPlacementStored = !profile->childKeys().isEmpty();
    m_bGrowToForm = !m_bPlacementStored;
    return true;
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_placement.isValid() && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // The window manager has framed the window before the window is first exposed.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        FitFrame();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::FitFrame() {
    const QMargins margins = windowHandle()->frameMargins();
    QSize client = size();
    // The placement held the frame's left border and its caption; the window's own size is what
    // lies inside them. A window the view's initial update made smaller stays so.
    if (m_bPlacementStored)
        client = client.boundedTo(m_placement.size() - QSize(margins.left(), margins.top()));
    m_placement = QRect();
    const QRect frame(frameGeometry().topLeft(), client.grownBy(margins));
    QRect fitted = frame;
    if (QScreen* screen = this->screen())
        fitted = FitToArea(frame, screen->availableGeometry());
    if (fitted.size().shrunkBy(margins) != size())
        resize(fitted.size().shrunkBy(margins));
    if (fitted.topLeft() != frame.topLeft())
        move(fitted.topLeft());
}

CKEPIROView* CMainFrame::GetActiveView() const {
    return qobject_cast<CKEPIROView*>(centralWidget());
}

void CMainFrame::OnUpdateFrameTitle(const QString& documentName) {
    setWindowTitle(documentName + QStringLiteral(" - KEPIRO"));
}

void CMainFrame::SetRecentFiles(const QStringList& files) {
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    m_pRecentPlaceholder->setVisible(files.isEmpty());
    for (int i = 0; i < files.size(); ++i) {
        QString shown = files[i];
        shown.replace(u'&', QStringLiteral("&&"));
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), m_pFileMenu);
        connect(action, &QAction::triggered, this, [this, i] { m_pApp->OnOpenRecentFile(i); });
        m_pFileMenu->insertAction(m_pRecentEnd, action);
        m_recentActions << action;
    }
}

void CMainFrame::OnCalculator() {
    LaunchCalculator();
}

bool CMainFrame::IsQuizLoaded() const {
    return m_pApp && m_pApp->m_pDocument && m_pApp->m_pDocument->m_bLoaded == 1;
}

void CMainFrame::OnProgress() {
    if (IsQuizLoaded())
        HistoryModule::ShowProgress(this);
}

void CMainFrame::OnEditQuiz() {
    const QString path = IsQuizLoaded() ? m_pApp->m_pDocument->GetPathName() : QString();
    QString reason;
    if (!QuizEditorWindow::Open(path, this, &reason))
        ShowMessage(QStringLiteral("%1 を開けませんでした。\n%2").arg(ShownFileName(path), reason));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        if (CKEPIROView* view = GetActiveView())
            view->OnDestroy();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The drop returns to the source before the quiz opens with its setup dialog.
    QMetaObject::invokeMethod(
        this, [this, path] { m_pApp->OpenDocumentFile(path); }, Qt::QueuedConnection);
}
