#include "results/CProgressDlg.h"

#include "platform/DialogUnits.h"
#include "quiz/CKEPIRODoc.h"
#include "results/AnswerRecord.h"
#include "results/DrillHistory.h"
#include "results/DrillResult.h"
#include "results/ProgressFigures.h"
#include "results/QuestionTableModel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPointer>
#include <QScatterSeries>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

QPointer<CProgressDlg> s_pWindow;

QChartView* ChartView(QChart* chart, QWidget* parent) {
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 240);
    return view;
}

void ClearChart(QChart* chart) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// The modes differ in the shape of their marks as well as in colour, for learners who do not tell
// the colours apart.
struct KindStyle {
    DrillKind kind;
    const char16_t* name;
    QColor color;
    QScatterSeries::MarkerShape shape;
};

const KindStyle kKindStyles[] = {
    {DrillKind::Random, u"ランダム", QColor(0x1f, 0x77, 0xb4), QScatterSeries::MarkerShapeCircle},
    {DrillKind::Sequential, u"連続", QColor(0x2c, 0xa0, 0x2c), QScatterSeries::MarkerShapeRectangle},
    {DrillKind::Review, u"復習", QColor(0xd6, 0x27, 0x28), QScatterSeries::MarkerShapeTriangle},
};

} // namespace

CProgressDlg::CProgressDlg(QWidget* parent) : QDialog(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DialogFont(9));
    resize(960, 720);

    m_pSummary = new QLabel(this);
    m_pSummary->setObjectName(QStringLiteral("summary"));

    m_pScoreChart = new QChart;
    m_pScoreChart->setTitleFont(font());
    m_pScoreChart->legend()->setFont(font());
    m_pScoreChart->legend()->setAlignment(Qt::AlignBottom);
    m_pBandChart = new QChart;
    m_pBandChart->setTitleFont(font());
    m_pBandChart->legend()->hide();
    m_pBandChart->setTitle(QStringLiteral("正解率ごとの問題数"));

    m_pModel = new QuestionTableModel(this);
    m_pTable = new QTableView(this);
    m_pTable->setModel(m_pModel);
    m_pTable->setSortingEnabled(true);
    m_pTable->sortByColumn(QuestionTableModel::RateColumn, Qt::AscendingOrder);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->verticalHeader()->hide();
    m_pTable->horizontalHeader()->setSectionResizeMode(QuestionTableModel::QuestionColumn,
                                                       QHeaderView::Stretch);

    auto* charts = new QHBoxLayout;
    charts->addWidget(ChartView(m_pScoreChart, this), 1);
    charts->addWidget(ChartView(m_pBandChart, this), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pSummary);
    layout->addLayout(charts, 1);
    layout->addWidget(m_pTable, 1);
}

CProgressDlg::~CProgressDlg() = default;

CProgressDlg* CProgressDlg::ShowProgress(QWidget* owner) {
    if (!s_pWindow)
        s_pWindow = new CProgressDlg(owner);
    s_pWindow->Refresh();
    s_pWindow->show();
    s_pWindow->raise();
    s_pWindow->activateWindow();
    return s_pWindow;
}

void CProgressDlg::RefreshIfOpen() {
    if (s_pWindow)
        s_pWindow->Refresh();
}

CProgressDlg* CProgressDlg::OpenWindow() {
    return s_pWindow;
}

void CProgressDlg::Refresh() {
    const CKEPIRODoc* doc = CKEPIRODoc::s_pCurrent;
    if (!doc)
        return;
    setWindowTitle(QStringLiteral("成績 - ") + doc->GetTitle());

    // The counts on disk are what the last finished drill saved; those in memory already count the
    // positions of a running drill that are not answered yet.
    const std::string recordFile =
        doc->m_strRecordFile.empty() ? AnswerRecordFileName(doc->GetPathName()) : doc->m_strRecordFile;
    std::vector<AnswerStat> stats;
    ReadAnswerRecord(recordFile, static_cast<int>(doc->m_pQuestions.size()), stats);
    std::vector<QuestionFigures> rows = QuestionFiguresOf(doc->m_pQuestions, stats);
    // A drill stopped before its first answer stays in the history but has no score to show.
    const QString quizPath = DrillQuizPath(*doc);
    std::vector<DrillHistoryRow> drills =
        quizPath.isEmpty() ? std::vector<DrillHistoryRow>{} : DrillHistory::ForQuiz(quizPath);
    std::erase_if(drills, [](const DrillHistoryRow& drill) { return drill.positions <= 0; });

    ProgressSummary summary;
    summary.questions = static_cast<int>(rows.size());
    for (const QuestionFigures& row : rows) {
        summary.askedQuestions += row.asked > 0;
        summary.correct += row.correct;
        summary.asked += row.asked;
    }
    summary.drills = static_cast<int>(drills.size());
    for (const DrillHistoryRow& drill : drills)
        summary.seconds += drill.seconds;
    m_pSummary->setText(SummaryText(summary));

    // Scores over time: one line through every drill, the marks telling the modes apart.
    ClearChart(m_pScoreChart);
    m_pScoreChart->setTitle(drills.empty() ? QStringLiteral("点数の推移（まだ記録がありません）")
                                           : QStringLiteral("点数の推移"));
    auto* timeAxis = new QDateTimeAxis;
    constexpr int kTimeTicks = 5;
    timeAxis->setTickCount(kTimeTicks);
    timeAxis->setLabelsFont(font());
    timeAxis->setLabelsAngle(-45);
    auto* scoreAxis = new QValueAxis;
    // A little room above 100 and below 0 keeps the marks of perfect and empty drills whole; the
    // labels stay at 0, 20, ... 100.
    scoreAxis->setRange(-5, 105);
    scoreAxis->setTickType(QValueAxis::TicksDynamic);
    scoreAxis->setTickAnchor(0);
    scoreAxis->setTickInterval(20);
    scoreAxis->setLabelFormat(QStringLiteral("%d"));
    scoreAxis->setLabelsFont(font());
    m_pScoreChart->addAxis(timeAxis, Qt::AlignBottom);
    m_pScoreChart->addAxis(scoreAxis, Qt::AlignLeft);
    auto* line = new QLineSeries;
    line->setColor(QColor(0x99, 0x99, 0x99));
    for (const DrillHistoryRow& drill : drills)
        line->append(static_cast<qreal>(drill.finished.toMSecsSinceEpoch()), drill.score);
    m_pScoreChart->addSeries(line);
    line->attachAxis(timeAxis);
    line->attachAxis(scoreAxis);
    for (QLegendMarker* marker : m_pScoreChart->legend()->markers(line))
        marker->setVisible(false);
    for (const KindStyle& style : kKindStyles) {
        auto* marks = new QScatterSeries;
        marks->setName(QString::fromUtf16(style.name));
        marks->setColor(style.color);
        marks->setBorderColor(style.color);
        marks->setMarkerShape(style.shape);
        marks->setMarkerSize(11);
        for (const DrillHistoryRow& drill : drills)
            if (drill.kind == style.kind)
                marks->append(static_cast<qreal>(drill.finished.toMSecsSinceEpoch()), drill.score);
        m_pScoreChart->addSeries(marks);
        marks->attachAxis(timeAxis);
        marks->attachAxis(scoreAxis);
    }
    QDateTime first, last;
    if (drills.empty()) {
        last = QDateTime::currentDateTime();
        first = last.addDays(-7);
    } else {
        // A little room on either side keeps the marks of the first and last drill whole.
        const qint64 margin =
            std::max<qint64>(3600, drills.front().finished.secsTo(drills.back().finished) / 30);
        first = drills.front().finished.addSecs(-margin);
        last = drills.back().finished.addSecs(margin);
    }
    timeAxis->setRange(first, last);
    timeAxis->setFormat(TimeAxisFormat(first.toLocalTime(), last.toLocalTime(), kTimeTicks));

    // Questions per band of correct rate.
    ClearChart(m_pBandChart);
    const std::array<int, kRateBandCount> bands = CountRateBands(rows);
    auto* set = new QBarSet(QStringLiteral("問題数"));
    set->setColor(QColor(0x1f, 0x77, 0xb4));
    QStringList labels;
    int most = 0;
    for (int band = 0; band < kRateBandCount; ++band) {
        *set << bands[static_cast<std::size_t>(band)];
        labels << RateBandLabel(band);
        most = std::max(most, bands[static_cast<std::size_t>(band)]);
    }
    auto* bars = new QBarSeries;
    bars->append(set);
    m_pBandChart->addSeries(bars);
    auto* bandAxis = new QBarCategoryAxis;
    bandAxis->append(labels);
    // Six labels share the chart's width: one point smaller keeps "80-100" whole.
    QFont small = font();
    small.setPointSize(std::max(6, small.pointSize() - 1));
    bandAxis->setLabelsFont(small);
    bandAxis->setTitleText(QStringLiteral("正解率（%）"));
    bandAxis->setTitleFont(font());
    auto* countAxis = new QValueAxis;
    // Four steps of a whole number of questions, with room above the highest bar for its label.
    const int step = (most + 1 + 3) / 4;
    countAxis->setRange(0, 4 * step);
    countAxis->setTickCount(5);
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setLabelsFont(font());
    m_pBandChart->addAxis(bandAxis, Qt::AlignBottom);
    m_pBandChart->addAxis(countAxis, Qt::AlignLeft);
    bars->attachAxis(bandAxis);
    bars->attachAxis(countAxis);

    m_pModel->SetRows(std::move(rows));
}
