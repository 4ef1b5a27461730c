/*
 * Shows the learner's progress on the current quiz in a non-modal window: a summary line, a chart
 * of drill scores over time with a table of the same points, a bar chart of questions per band of
 * correct rate, a sortable question table, and buttons that start a practice drill. The static
 * entry points share one window through s_pWindow. Refresh rebuilds everything from the current
 * document, the record file read without writing, and the drill history. AddDrill patches the
 * shown rows after a drill, and falls back to Refresh when the quiz or its size has changed.
 * ShowScores draws from m_scores, and ShowFigures draws from rows that it then hands to the table
 * model, where later practice commands and palette changes read them back.
 */
#include "results/CProgressDlg.h"

#include "drill/CKEPIROView.h"
#include "drill/DrillStart.h"
#include "platform/core/Messages.h"
#include "platform/core/Profile.h"
#include "platform/widgets/DialogUnits.h"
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
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <unordered_map>

namespace {

// QPointer clears itself when the window is deleted, which WA_DeleteOnClose does on close, so a
// later ShowProgress builds a fresh window instead of using a dangling one.
QPointer<CProgressDlg> s_pWindow;

QChartView* ChartView(QChart* chart, QWidget* parent) {
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 240);
    return view;
}

// The chart deletes the series that removeAllSeries removes, but a removed axis passes to the
// caller, so each axis is deleted here; without that, every redraw would leave its axes behind.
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

// Where the window's size is kept in the profile.
const QString kSizeEntry = QStringLiteral("Progress Window/Size");

// The order of the entries sets the order of the per-mode series and of their legend entries. The
// averaged series borrows the first entry's colour, and the score table looks mode names up here
// by kind.
const KindStyle kKindStyles[] = {
    {DrillKind::Random, u"ランダム", QColor(0x1f, 0x77, 0xb4), QScatterSeries::MarkerShapeCircle},
    {DrillKind::Sequential, u"連続", QColor(0x2c, 0xa0, 0x2c), QScatterSeries::MarkerShapeRectangle},
    {DrillKind::Review, u"復習", QColor(0xd6, 0x27, 0x28), QScatterSeries::MarkerShapeTriangle},
    {DrillKind::Practice, u"練習", QColor(0xff, 0x7f, 0x0e), QScatterSeries::MarkerShapeRotatedRectangle},
};

// The record's counts of the quiz's questions as they are on disk. A record that holds another
// number of questions than the quiz gives none (all zero), and `notice` says why; else it is empty.
std::vector<AnswerStat> RecordOnDisk(const CKEPIRODoc& doc, QString* notice) {
    // The counts on disk are what the last finished drill saved; those in memory already count the
    // positions of a running drill that are not answered yet.
    const std::string recordFile =
        doc.m_strRecordFile.empty() ? AnswerRecordFileName(doc.GetPathName()) : doc.m_strRecordFile;
    // The record is read for as many questions as the quiz now has. ReadOnly lets a cut-off pair
    // save be finished in memory without touching the files.
    const int questions = static_cast<int>(doc.m_pQuestions.size());
    std::vector<AnswerStat> stats;
    const RecordReading reading =
        ReadAnswerRecord(recordFile, doc.GetPathName(), questions, stats, RecordAccess::ReadOnly);
    notice->clear();
    // RecordFitsQuiz decides whether the record fits and RecordMismatchText words the mismatch.
    // Emptying stats means that no count from a record of another size is shown against these
    // questions.
    if (!RecordFitsQuiz(reading, questions)) {
        *notice = RecordMismatchText(reading.stored, questions);
        stats.clear();
    }
    return stats;
}

} // namespace

CProgressDlg::CProgressDlg(QWidget* parent) : QDialog(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DialogFont(9));
    // The size the learner last gave it, no larger than the screen leaves room for.
    const QSize stored = OpenProfile()->value(kSizeEntry).toSize();
    // An invalid or empty stored size falls back to 960 by 720. Either way, the result is cut to
    // the available area of the parent's screen, or of the primary screen when there is no parent:
    // a stored 2000 by 1500 on a 1920 by 1040 area opens at 1920 by 1040.
    QSize size = stored.isValid() && !stored.isEmpty() ? stored : QSize(960, 720);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);

    m_pSummary = new QLabel(this);
    m_pSummary->setObjectName(QStringLiteral("summary"));
    m_pRecordNotice = new QLabel(this);
    m_pRecordNotice->setObjectName(QStringLiteral("recordNotice"));
    m_pRecordNotice->setWordWrap(true);
    // The notice stays hidden until ShowRecordNotice is given a non-empty text.
    m_pRecordNotice->hide();

    m_pScoreChart = new QChart;
    m_pScoreChart->setTitleFont(font());
    m_pScoreChart->legend()->setFont(font());
    m_pScoreChart->legend()->setAlignment(Qt::AlignBottom);
    m_pBandChart = new QChart;
    m_pBandChart->setTitleFont(font());
    // The band chart has a single bar set, so a legend would add nothing to the title.
    m_pBandChart->legend()->hide();
    m_pBandChart->setTitle(QStringLiteral("正解率ごとの問題数"));

    m_pModel = new QuestionTableModel(this);
    m_pTable = new QTableView(this);
    m_pTable->setModel(m_pModel);
    m_pTable->setSortingEnabled(true);
    // The table starts sorted by correct rate, lowest first.
    m_pTable->sortByColumn(QuestionTableModel::RateColumn, Qt::AscendingOrder);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->verticalHeader()->hide();
    m_pTable->horizontalHeader()->setSectionResizeMode(QuestionTableModel::QuestionColumn,
                                                       QHeaderView::Stretch);
    m_pTable->setAccessibleName(QStringLiteral("問題"));

    m_pPracticeSelected = new QPushButton(QStringLiteral("選んだ問題を練習(&P)"), this);
    // The button is enabled only while rows are selected, through the selectionChanged connection
    // below.
    m_pPracticeSelected->setEnabled(false);
    m_pPracticeWeak = new QPushButton(QStringLiteral("苦手な問題を練習(&W)"), this);
    m_pWeakCount = new QSpinBox(this);
    // The spin box cannot ask for more questions than a practice drill takes.
    m_pWeakCount->setRange(1, kMaxPracticeQuestions);
    m_pWeakCount->setValue(10);
    m_pWeakCount->setSuffix(QStringLiteral(" 問"));
    m_pWeakCount->setAccessibleName(QStringLiteral("苦手な問題の数"));
    connect(m_pPracticeSelected, &QPushButton::clicked, this, &CProgressDlg::OnPracticeSelected);
    connect(m_pPracticeWeak, &QPushButton::clicked, this, &CProgressDlg::OnPracticeWeak);
    connect(m_pTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_pPracticeSelected->setEnabled(m_pTable->selectionModel()->hasSelection()); });
    auto* practice = new QHBoxLayout;
    practice->addWidget(m_pPracticeSelected);
    practice->addSpacing(24);
    practice->addWidget(m_pPracticeWeak);
    practice->addWidget(m_pWeakCount);
    practice->addStretch(1);

    m_pScoreTable = new QTableWidget(0, 3, this);
    m_pScoreTable->setHorizontalHeaderLabels(
        {QStringLiteral("日時"), QStringLiteral("種類"), QStringLiteral("点数")});
    m_pScoreTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pScoreTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pScoreTable->verticalHeader()->hide();
    m_pScoreTable->horizontalHeader()->setStretchLastSection(true);
    m_pScoreTable->setAccessibleName(QStringLiteral("点数の推移の表"));
    QChartView* scoreView = ChartView(m_pScoreChart, this);
    scoreView->setAccessibleName(QStringLiteral("点数の推移のグラフ"));
    QChartView* bandView = ChartView(m_pBandChart, this);
    bandView->setAccessibleName(QStringLiteral("正解率ごとの問題数のグラフ"));
    auto* scores = new QTabWidget(this);
    scores->setAccessibleName(QStringLiteral("点数の推移"));
    scores->addTab(scoreView, QStringLiteral("グラフ(&G)"));
    scores->addTab(m_pScoreTable, QStringLiteral("表(&T)"));
    // Both charts must exist before the theme is applied; ApplyChartTheme runs again on every
    // palette change.
    ApplyChartTheme();

    auto* charts = new QHBoxLayout;
    charts->addWidget(scores, 1);
    charts->addWidget(bandView, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pSummary);
    layout->addWidget(m_pRecordNotice);
    layout->addLayout(charts, 1);
    layout->addWidget(m_pTable, 1);
    layout->addLayout(practice);
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::ApplyChartTheme() {
    // Lightness runs from 0 to 255, so a window colour in the darker half selects the dark chart
    // theme.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    for (QChart* chart : {m_pScoreChart, m_pBandChart}) {
        chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
        // The theme brings fonts of its own; the window's stay.
        chart->setTitleFont(font());
        chart->legend()->setFont(font());
    }
}

void CProgressDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Setting a chart theme overwrites the colours given to the series, so both charts are redrawn
    // afterwards from the stored scores and the model's rows. The redraw needs m_pModel, so it is
    // skipped while that is null.
    if (event->type() == QEvent::PaletteChange && m_pModel) {
        ApplyChartTheme();
        ShowScores();
        ShowFigures(m_pModel->Rows());
    }
}

void CProgressDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // The size is saved on every hide, closing included, and the next window's constructor reads
    // it back.
    OpenProfile()->setValue(kSizeEntry, size());
}

CProgressDlg* CProgressDlg::ShowProgress(QWidget* owner) {
    // The owner is used only when the window is first made. Later calls reuse the open window
    // whatever owner they pass, and refresh it before showing and raising it.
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

void CProgressDlg::AddDrillIfOpen(const DrillHistoryRow& row) {
    if (!s_pWindow)
        return;
    // The results dialog opens first: the window takes the drill from the dialog's event loop.
    QTimer::singleShot(0, s_pWindow.data(), [row] {
        // row is captured by copy, and the timer is tied to the window, so the call is dropped if
        // the window is deleted before it fires; this test also covers the pointer turning null in
        // between.
        if (s_pWindow)
            s_pWindow->AddDrill(row);
    });
}

void CProgressDlg::Refresh() {
    const CKEPIRODoc* doc = CKEPIRODoc::s_pCurrent;
    // With no current document nothing is changed, and the window keeps what it showed.
    if (!doc)
        return;
    m_strQuizPath = DrillQuizPath(*doc);
    QString notice;
    std::vector<QuestionFigures> rows = QuestionFiguresOf(doc->m_pQuestions, RecordOnDisk(*doc, &notice));
    ShowRecordNotice(notice);
    // History is looked up by quiz path. With no path there is no history, and the score series is
    // emptied so that old marks do not stay.
    if (!m_strQuizPath.isEmpty()) {
        ApplyRecentAnswers(rows, DrillHistory::RecentForQuiz(m_strQuizPath));
        m_scores = DrillHistory::ScoresForQuiz(m_strQuizPath, kMaxScoreMarks);
    } else {
        m_scores = {};
    }
    ShowScores();
    ShowFigures(std::move(rows));
}

void CProgressDlg::AddDrill(const DrillHistoryRow& row) {
    const CKEPIRODoc* doc = CKEPIRODoc::s_pCurrent;
    if (!doc)
        return;
    // The rows cannot be patched in place when the drill was of another quiz, when the document is
    // now on another quiz, or when the question count differs from the rows shown, so everything
    // is rebuilt.
    if (row.quizPath != m_strQuizPath || DrillQuizPath(*doc) != m_strQuizPath ||
        static_cast<int>(m_pModel->Rows().size()) != static_cast<int>(doc->m_pQuestions.size())) {
        Refresh();
        return;
    }
    // The record file was just written; the last results change only for the questions answered.
    std::vector<QuestionFigures> rows = m_pModel->Rows();
    // Sorting by question number lines row i up with the record's i-th entry, whatever order the
    // model held the rows in.
    std::sort(rows.begin(), rows.end(),
              [](const QuestionFigures& a, const QuestionFigures& b) { return a.number < b.number; });
    QString notice;
    const std::vector<AnswerStat> stats = RecordOnDisk(*doc, &notice);
    ShowRecordNotice(notice);
    std::unordered_map<qint64, std::vector<std::size_t>> byDigest;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Counts come from disk for every row; a row past the end of stats, as when the record did
        // not fit the quiz, gets zero.
        rows[i].correct = i < stats.size() ? stats[i].m_nCorrect : 0;
        rows[i].asked = i < stats.size() ? stats[i].m_nAsked : 0;
        // Several rows may share a digest, as identical questions do, and each of them receives
        // the answer.
        byDigest[rows[i].digest].push_back(i);
    }
    // One finish time, in local time, is stamped on every row that the drill answered.
    const QString local = row.finished.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const DrillAnswer& answer : row.answers) {
        const auto found = byDigest.find(answer.digest);
        if (found == byDigest.end())
            continue;
        for (std::size_t i : found->second) {
            AddRecentResult(rows[i].recent, answer.result);
            rows[i].lastAnswered = local;
        }
    }
    // When AddToSeries cannot add the drill to the held series, the series is read again from the
    // history.
    if (!DrillHistory::AddToSeries(m_scores, row, kMaxScoreMarks))
        m_scores = DrillHistory::ScoresForQuiz(m_strQuizPath, kMaxScoreMarks);
    ShowScores();
    ShowFigures(std::move(rows));
}

void CProgressDlg::ShowRecordNotice(const QString& notice) {
    m_pRecordNotice->setText(notice);
    m_pRecordNotice->setVisible(!notice.isEmpty());
}

void CProgressDlg::ShowScores() {
    // Scores over time: one line through every drill, the marks telling the modes apart; or the
    // means per day or week, when the drills are more than the chart can show.
    ClearChart(m_pScoreChart);
    const std::vector<ScorePoint>& points = m_scores.points;
    m_pScoreChart->setTitle(points.empty() ? QStringLiteral("点数の推移（まだ記録がありません）")
                                           : QStringLiteral("点数の推移"));
    auto* timeAxis = new QDateTimeAxis;
    constexpr int kTimeTicks = 5;
    timeAxis->setTickCount(kTimeTicks);
    timeAxis->setLabelsFont(font());
    timeAxis->setLabelsAngle(-45);
    timeAxis->setTitleFont(font());
    if (m_scores.grouping != ScoreSeries::PerDrill)
        timeAxis->setTitleText(m_scores.grouping == ScoreSeries::Daily
                                   ? QStringLiteral("1日ごとの平均点（ドリルが多いため）")
                                   : QStringLiteral("1週間ごとの平均点（ドリルが多いため）"));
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
    // x is milliseconds since the epoch, which a QDateTimeAxis expects. y is the point's mean
    // score, sum over count, so a single drill gives its own score and an empty point gives 0.
    auto point = [](const ScorePoint& p) {
        return QPointF(static_cast<qreal>(p.when.toMSecsSinceEpoch()), p.count > 0 ? p.sum / p.count : 0);
    };
    QList<QPointF> all;
    all.reserve(static_cast<qsizetype>(points.size()));
    for (const ScorePoint& p : points)
        all << point(p);
    // The grey line joins all points in time order. Its legend marker is hidden, so the legend
    // names only the modes.
    auto* line = new QLineSeries;
    line->setColor(QColor(0x99, 0x99, 0x99));
    line->replace(all);
    m_pScoreChart->addSeries(line);
    line->attachAxis(timeAxis);
    line->attachAxis(scoreAxis);
    for (QLegendMarker* marker : m_pScoreChart->legend()->markers(line))
        marker->setVisible(false);
    auto addMarks = [&](const QString& name, const QColor& color, QScatterSeries::MarkerShape shape,
                        const QList<QPointF>& marks) {
        auto* series = new QScatterSeries;
        series->setName(name);
        series->setColor(color);
        series->setBorderColor(color);
        series->setMarkerShape(shape);
        // Averaged points get smaller marks than single drills.
        series->setMarkerSize(m_scores.grouping == ScoreSeries::PerDrill ? 11 : 7);
        series->replace(marks);
        m_pScoreChart->addSeries(series);
        series->attachAxis(timeAxis);
        series->attachAxis(scoreAxis);
    };
    if (m_scores.grouping == ScoreSeries::PerDrill) {
        // One series is made per mode, even for a mode without points, so the legend always lists
        // all four.
        for (const KindStyle& style : kKindStyles) {
            QList<QPointF> marks;
            for (const ScorePoint& p : points)
                if (p.kind == style.kind)
                    marks << point(p);
            addMarks(QString::fromUtf16(style.name), style.color, style.shape, marks);
        }
    } else {
        addMarks(m_scores.grouping == ScoreSeries::Daily ? QStringLiteral("1日の平均")
                                                         : QStringLiteral("1週間の平均"),
                 kKindStyles[0].color, QScatterSeries::MarkerShapeCircle, all);
    }
    QDateTime first, last;
    // With no points, the axis still shows the last seven days up to now.
    if (points.empty()) {
        last = QDateTime::currentDateTime();
        first = last.addDays(-7);
    } else {
        // A little room on either side keeps the marks of the first and last drill whole.
        const qint64 margin = std::max<qint64>(3600, points.front().when.secsTo(points.back().when) / 30);
        first = points.front().when.addSecs(-margin);
        last = points.back().when.addSecs(margin);
    }
    timeAxis->setRange(first, last);
    // The label format is chosen from the local ends of the range and the tick count, after the
    // range itself is set.
    timeAxis->setFormat(TimeAxisFormat(first.toLocalTime(), last.toLocalTime(), kTimeTicks));
    ShowScoreTable();
}

void CProgressDlg::ShowScoreTable() {
    const std::vector<ScorePoint>& points = m_scores.points;
    // setRowCount drops rows beyond the new count, and setItem below replaces the items of the
    // rows kept, so a redraw leaves no stale cells.
    m_pScoreTable->setRowCount(static_cast<int>(points.size()));
    const QString dateFormat = m_scores.grouping == ScoreSeries::PerDrill ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                                          : QStringLiteral("yyyy-MM-dd");
    const QString group = m_scores.grouping == ScoreSeries::Daily    ? QStringLiteral("1日の平均")
                          : m_scores.grouping == ScoreSeries::Weekly ? QStringLiteral("1週間の平均")
                                                                     : QString();
    // Newest first: the latest drills are what a learner reads the table for.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ScorePoint& p = points[points.size() - 1 - i];
        // Averaged rows are labelled with their grouping. A single drill takes the name of its
        // mode, and stays blank if its kind matches no entry.
        QString kind = group;
        for (const KindStyle& style : kKindStyles)
            if (kind.isEmpty() && style.kind == p.kind)
                kind = QString::fromUtf16(style.name);
        const double score = p.count > 0 ? p.sum / p.count : 0;
        const QString cells[] = {p.when.toLocalTime().toString(dateFormat), kind,
                                 m_scores.grouping == ScoreSeries::PerDrill ? QString::number(score, 'f', 0)
                                                                            : QString::number(score, 'f', 1)};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_pScoreTable->setItem(static_cast<int>(i), column, item);
        }
    }
}

void CProgressDlg::ShowFigures(std::vector<QuestionFigures> rows) {
    const CKEPIRODoc* doc = CKEPIRODoc::s_pCurrent;
    if (doc)
        setWindowTitle(QStringLiteral("成績 - ") + doc->GetTitle());

    ProgressSummary summary;
    summary.questions = static_cast<int>(rows.size());
    for (const QuestionFigures& row : rows) {
        // askedQuestions adds 1 for each row whose asked count is above zero, so it counts the
        // questions asked at least once; correct and asked add up the answers themselves.
        summary.askedQuestions += row.asked > 0;
        summary.correct += row.correct;
        summary.asked += row.asked;
    }
    // The drill count and time come from the history series, not from the record.
    summary.drills = m_scores.drills;
    summary.seconds = m_scores.seconds;
    m_pSummary->setText(SummaryText(summary));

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
    // The smaller font never goes below 6 points.
    small.setPointSize(std::max(6, small.pointSize() - 1));
    bandAxis->setLabelsFont(small);
    bandAxis->setTitleText(QStringLiteral("正解率（%）"));
    bandAxis->setTitleFont(font());
    auto* countAxis = new QValueAxis;
    // Four steps of a whole number of questions, with room above the highest bar for its label.
    const int step = (most + 1 + 3) / 4;
    countAxis->setRange(0, 4 * step);
    // Five ticks over four steps put every label on a whole number.
    countAxis->setTickCount(5);
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setLabelsFont(font());
    m_pBandChart->addAxis(bandAxis, Qt::AlignBottom);
    m_pBandChart->addAxis(countAxis, Qt::AlignLeft);
    bars->attachAxis(bandAxis);
    bars->attachAxis(countAxis);

    // The rows are handed to the model last, after the summary and the bars have read them.
    m_pModel->SetRows(std::move(rows));
}

void CProgressDlg::OnPracticeSelected() {
    // The selected questions in the order the table shows them; the first fifty when more.
    QModelIndexList selected = m_pTable->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<int> questions;
    for (const QModelIndex& index : selected) {
        if (static_cast<int>(questions.size()) >= kMaxPracticeQuestions)
            break;
        // Question numbers are 1-based, while the practice list takes 0-based indexes.
        questions.push_back(m_pModel->Rows()[static_cast<std::size_t>(index.row())].number - 1);
    }
    Practise(questions);
}

void CProgressDlg::OnPracticeWeak() {
    // WeakestQuestions picks from the rows shown, up to the count in the spin box. An empty pick
    // is reported instead of starting an empty drill.
    const std::vector<int> questions = WeakestQuestions(m_pModel->Rows(), m_pWeakCount->value());
    if (questions.empty()) {
        ShowMessage(QStringLiteral("最近間違えた問題はありません"));
        return;
    }
    Practise(questions);
}

void CProgressDlg::Practise(const std::vector<int>& questions) {
    CKEPIROView* view = CKEPIROView::s_pCurrent;
    // Nothing starts without a current view or with an empty list.
    if (!view || questions.empty())
        return;
    view->StartPractice(questions);
}
