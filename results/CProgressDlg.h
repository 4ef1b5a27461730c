#pragma once

#include "results/DrillHistory.h"
#include "results/ProgressFigures.h"

#include <QDialog>

class QChart;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QuestionTableModel;

// The progress window of the loaded quiz: its drills' scores over time, its questions weakest first
// with their last results, how many questions fall in each band of correct rate, and a summary
// line. Not modal; it only reads the quiz in memory, the record file on disk and the drill history,
// and never writes. From it the learner practises chosen questions, or the weakest, in the main
// window.
class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget* parent = nullptr);
    ~CProgressDlg() override;

    // Opens the one progress window, or brings it to the front, showing the current document.
    static CProgressDlg* ShowProgress(QWidget* owner);
    // After another quiz was opened or a drill started: the open progress window, if any, reads
    // everything again.
    static void RefreshIfOpen();
    // After a drill's row was written: the open progress window, if any, adds it from the event
    // loop (once the results dialog shows).
    static void AddDrillIfOpen(const DrillHistoryRow& row);
    static CProgressDlg* OpenWindow();

    // Reads the current document, its record file and its history again.
    void Refresh();
    // Adds a drill just written to the history: reads the record file again and takes the drill's
    // answers and score from `row`, reading the history only when the quiz changed or the chart
    // must be grouped anew.
    void AddDrill(const DrillHistoryRow& row);

    // The most marks the score chart draws; beyond them it shows daily or weekly means.
    static constexpr int kMaxScoreMarks = 2000;

    // "選んだ問題を練習(&P)" and "苦手な問題を練習(&W)".
    void OnPracticeSelected();
    void OnPracticeWeak();

    QLabel* m_pSummary = nullptr;
    // Below the summary: why the record's counts are not shown, when it holds another number of
    // questions than the quiz; hidden otherwise.
    QLabel* m_pRecordNotice = nullptr;
    QTableView* m_pTable = nullptr;
    QuestionTableModel* m_pModel = nullptr;
    QChart* m_pScoreChart = nullptr;
    QChart* m_pBandChart = nullptr;
    // The scores over time as a table too, beside the chart in a tab of its own, for those who
    // cannot read the chart.
    QTableWidget* m_pScoreTable = nullptr;
    QPushButton* m_pPracticeSelected = nullptr;
    QPushButton* m_pPracticeWeak = nullptr;
    QSpinBox* m_pWeakCount = nullptr;

protected:
    // A palette change (a dark desktop theme, say) redraws the charts in its colours.
    void changeEvent(QEvent* event) override;
    // The size the learner gave the window is kept for the next time.
    void hideEvent(QHideEvent* event) override;

private:
    // The charts' theme follows the window's palette: dark on a dark window colour.
    void ApplyChartTheme();
    // Shows the summary, the charts and the table from what the window holds.
    void ShowFigures(std::vector<QuestionFigures> rows);
    void ShowRecordNotice(const QString& notice);
    void ShowScores();
    void ShowScoreTable();
    void Practise(const std::vector<int>& questions);

    QString m_strQuizPath;
    ScoreSeries m_scores;
};
