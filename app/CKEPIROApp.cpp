#include "app/CKEPIROApp.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CommandLine.h"
#include "app/ProgramIcon.h"
#include "app/ShellAssociation.h"
#include "drill/CKEPIROView.h"
#include "drill/CModeSelectDlg.h"
#include "editor/QuizEditorWindow.h"
#include "platform/core/FileName.h"
#include "platform/core/WaveDevice.h"
#include "platform/widgets/FontDatabaseLoad.h"
#include "platform/widgets/MessageBox.h"
#include "quiz/CKEPIRODoc.h"
#include "results/HistoryModule.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

CKEPIROApp* CKEPIROApp::s_pApp = nullptr;

namespace {

// How long after the main window shows the work it does not need begins.
constexpr int kAfterShowMs = 300;

} // namespace

CKEPIROApp::CKEPIROApp() {
    s_pApp = this;
    InstallMessageBoxes();
    CKEPIRODoc::Hosts().askDrillSettings = &CModeSelectDlg::Ask;
    CKEPIRODoc::Hosts().quitProgram = [] {
        if (CKEPIROView::s_pCurrent)
            CKEPIROView::s_pCurrent->QuitProgram();
    };
}

CKEPIROApp::~CKEPIROApp() {
    if (s_pApp == this)
        s_pApp = nullptr;
    QuizEditorWindow::s_host = {};
    CKEPIRODoc::Hosts().quitProgram = nullptr;
    // The view goes before the document it shows.
    m_frame.reset();
    m_document.reset();
}

namespace {

// Qt's own dialogs (file selection) speak the program's language.
void PrepareApplication(QTranslator& translator) {
    if (translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);
}

} // namespace

int CKEPIROApp::RunEditor(int argc, char** argv, const QString& file) {
    QApplication app(argc, argv);
    FontDatabaseLoad fonts;
    QTranslator translator;
    PrepareApplication(translator);
    QString reason;
    if (!QuizEditorWindow::Open(file, nullptr, &reason)) {
        std::fprintf(stderr, "kepiro: cannot read %s: %s\n", ShownFileName(file).toUtf8().constData(),
                     reason.toUtf8().constData());
        return 2;
    }
    QApplication::setWindowIcon(ProgramIcon());
    return QApplication::exec();
}

int CKEPIROApp::Run(int argc, char** argv) {
    QApplication app(argc, argv);
    FontDatabaseLoad fonts;
    QTranslator translator;
    PrepareApplication(translator);
    // The arguments the toolkit left, with the bytes of every file name kept: Qt's own list would
    // lose those of a name that is not UTF-8.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FileNameFromBytes(argv[i]);
    // A quiz named on the command line that cannot be read ends the program as any mode does.
    if (!InitInstance(arguments))
        return 2;
    const int code = QApplication::exec();
    m_frame.reset();
    return code;
}

bool CKEPIROApp::InitInstance(const QStringList& arguments) {
    m_recentFiles.ReadList();
    m_document = std::make_unique<CKEPIRODoc>();
    m_pDocument = m_document.get();

    // The editor's saves load the quiz here again when it is the one loaded, as the File menu's open
    // does.
    QuizEditorWindow::s_host.isLoaded = [this](const QString& path) {
        return m_pDocument->m_bLoaded == 1 && m_pDocument->GetPathName() == path;
    };
    QuizEditorWindow::s_host.isDrilling = [this](const QString&) {
        return m_pDocument->m_bLoaded == 1 && m_pDocument->m_bFinished == 0;
    };
    QuizEditorWindow::s_host.reload = [this](const QString& path) {
        if (s_pApp == this)
            OpenDocumentFile(path);
    };

    const CommandLine line = ParseCommandLine(arguments);
    const QString fileName = line.files.isEmpty() ? QString() : line.files.constFirst();
    CreateMainFrame();
    const auto outcome = fileName.isEmpty() ? CKEPIRODoc::OpenOutcome::Empty : OpenDocumentFile(fileName);
    if (outcome == CKEPIRODoc::OpenOutcome::Failed)
        return false;
    if (outcome == CKEPIRODoc::OpenOutcome::Empty)
        OnFileNew();

    m_pMainWnd->show();
    // What the first window does not need comes once it shows: the program's icon (drawn in seven
    // sizes), the menu entry and file type (written only when they changed), the sound output,
    // warmed up so that the first sound starts at once, and the drill history (its module, Qt SQL
    // and SQLite), so that the first results dialog does not wait for them.
    QTimer::singleShot(kAfterShowMs, m_pMainWnd, [this] {
        QApplication::setWindowIcon(ProgramIcon());
        RegisterShellFileTypes(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                               m_bUpdateShellDatabases);
        QThreadPool::globalInstance()->start([] { WarmUpWaveOut(); });
        QThreadPool::globalInstance()->start([] { HistoryModule::WarmUp(); });
    });
    return true;
}

void CKEPIROApp::CreateMainFrame() {
    m_frame = std::make_unique<CMainFrame>(this);
    m_pMainWnd = m_frame.get();
    FrameCreateParams cs;
    m_pMainWnd->PreCreateWindow(cs);
    m_pMainWnd->move(cs.x, cs.y);
    m_pMainWnd->resize(cs.cx, cs.cy);
    m_pView = new CKEPIROView(m_pMainWnd);
    m_pView->m_pDocument = m_pDocument;
    m_pView->m_bGrowFrameToForm = m_pMainWnd->m_bGrowToForm;
    QObject::connect(m_pView, &CKEPIROView::quizOpened, m_pMainWnd,
                     [this](const QString& title, const QString& path) {
                         m_pMainWnd->OnUpdateFrameTitle(title);
                         AddToRecentFileList(path);
                     });
    m_pMainWnd->setCentralWidget(m_pView);
    m_pMainWnd->SetRecentFiles(m_recentFiles.Files());
}

CKEPIRODoc::OpenOutcome CKEPIROApp::OpenDocumentFile(const QString& path) {
    // The document reports a file it cannot read and then keeps what it held, as it does for an
    // empty file; only a file that was read replaces the drill.
    const auto outcome = m_pDocument->OnOpenDocument(AbsoluteFileName(path));
    if (outcome != CKEPIRODoc::OpenOutcome::Read)
        return outcome;
    AddToRecentFileList(m_pDocument->GetPathName());
    m_pMainWnd->OnUpdateFrameTitle(m_pDocument->GetTitle());
    m_pView->OnInitialUpdate();
    return outcome;
}

void CKEPIROApp::OnFileNew() {
    m_pDocument->OnNewDocument();
    m_pMainWnd->OnUpdateFrameTitle(m_pDocument->GetTitle());
    m_pView->OnInitialUpdate();
}

void CKEPIROApp::OnFileOpen() {
    const QString path = QFileDialog::getOpenFileName(
        m_pMainWnd, QString(), QString(), QStringLiteral("KEPIRO ﾌｧｲﾙ (*.kwz);;すべてのﾌｧｲﾙ (*)"));
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CKEPIROApp::OnOpenRecentFile(int index) {
    if (index < 0 || index >= m_recentFiles.Files().size())
        return;
    const QString path = m_recentFiles.Files()[index];
    // An entry whose file no longer opens leaves the list.
    if (OpenDocumentFile(path) == CKEPIRODoc::OpenOutcome::Failed) {
        m_recentFiles.Remove(index);
        m_recentFiles.WriteList();
        m_pMainWnd->SetRecentFiles(m_recentFiles.Files());
    }
}

void CKEPIROApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
}

void CKEPIROApp::AddToRecentFileList(const QString& path) {
    m_recentFiles.Add(path);
    m_recentFiles.WriteList();
    m_pMainWnd->SetRecentFiles(m_recentFiles.Files());
}
