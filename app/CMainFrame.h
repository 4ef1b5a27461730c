#pragma once

#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QStringList>

class CKEPIROApp;
class CKEPIROView;
class QAction;
class QMenu;

// Where and how large the main window is created: the frame's creation parameters. (x, y) is the
// frame's outer corner; cx and cy reach from there to the right and bottom edges of the view, so
// they hold the frame's left border and its caption and menu bar besides the view.
struct FrameCreateParams {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

// `placement` moved and shrunk as little as needed to lie within `available` (the available area
// of a screen).
QRect FitToArea(const QRect& placement, const QRect& available);

// The main window: menu 128, accelerator table 128, the remembered placement, dropped files. Its
// central widget is the question screen.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CKEPIROApp* app);
    ~CMainFrame() override;

    // Takes the placement from the profile's section "Horvantel".
    bool PreCreateWindow(FrameCreateParams& cs);

    CKEPIROView* GetActiveView() const;
    // "name - KEPIRO".
    void OnUpdateFrameTitle(const QString& documentName);
    // The recent files between the two separators of the File menu.
    void SetRecentFiles(const QStringList& files);

    void OnCalculator();
    // "成績(&R)...": the progress window of the loaded quiz; nothing without a quiz.
    void OnProgress();
    bool IsQuizLoaded() const;
    // "問題の編集(&E)...": the quiz editor on the loaded quiz, or on a new one without a quiz.
    void OnEditQuiz();

    QMenu* m_pFileMenu;
    QAction* m_pRecentPlaceholder;
    QList<QAction*> m_recentActions;
    QAction* m_pRecentEnd;
    // Set by PreCreateWindow when the profile holds no placement: the first initial update may then
    // grow the default size to show the whole form.
    bool m_bGrowToForm = false;
    // The placement PreCreateWindow took from the profile, and whether the profile held one. The
    // window's size can only be set inside its frame, whose border and caption are known once the
    // window is on the screen: the first time it is shown, the size is fitted to the placement.
    QRect m_placement;
    bool m_bPlacementStored = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LoadMenu();
    void LoadAccelerators();
    // Once the frame around the window is known: the view ends where the placement says, and the
    // whole frame lies within the available area of its screen.
    void FitFrame();

    CKEPIROApp* m_pApp;
};
