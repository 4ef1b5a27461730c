#pragma once

#include <QDialog>

class QChart;
class QLabel;
class QTableView;
class QuestionTableModel;

// The progress window of the loaded quiz: its drills' scores over time, its questions weakest first,
// how many questions fall in each band of correct rate, and a summary line. Not modal; it only reads
// the quiz in memory, the record file on disk and the drill history, and never writes.
class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget* parent = nullptr);
    ~CProgressDlg() override;

    // Opens the one progress window, or brings it to the front, showing the current document.
    static CProgressDlg* ShowProgress(QWidget* owner);
    // After a drill ended: the open progress window, if any, reads everything again.
    static void RefreshIfOpen();
    static CProgressDlg* OpenWindow();

    // Reads the current document, its record file and its history again.
    void Refresh();

    QLabel* m_pSummary;
    QTableView* m_pTable;
    QuestionTableModel* m_pModel;
    QChart* m_pScoreChart;
    QChart* m_pBandChart;
};
