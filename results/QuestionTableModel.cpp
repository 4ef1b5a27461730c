/*
 * Holds the question rows in display order. Every change of rows or sort order ends in SortRows,
 * which orders the rows by one column and breaks ties by question number. A sort, or a SetRows
 * carrying the same question numbers, goes through Relayout. Relayout records the question behind
 * each persistent index of the views, applies the change, re-sorts, and moves each index to the
 * row its question now holds. A SetRows with other questions resets the model instead.
 */
#include "results/QuestionTableModel.h"

#include <algorithm>

namespace {

// The order of a column, ascending; rows that tie keep quiz order whichever way the column goes.
int Compare(const QuestionFigures& a, const QuestionFigures& b, int column) {
    // A three-way comparison giving -1, 0 or 1 from operator< alone.
    auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
    case QuestionTableModel::QuestionColumn:
        // Reduces localeAwareCompare's signed result to -1, 0 or 1.
        return three(a.firstLine.localeAwareCompare(b.firstLine), 0);
    case QuestionTableModel::CorrectColumn:
        return three(a.correct, b.correct);
    case QuestionTableModel::AskedColumn:
        return three(a.asked, b.asked);
    case QuestionTableModel::RecentColumn:
        // MoreRecentlyWrong is a strict order, so asking it both ways gives the three-way result.
        return MoreRecentlyWrong(a, b) ? -1 : (MoreRecentlyWrong(b, a) ? 1 : 0);
    case QuestionTableModel::LastAnsweredColumn:
        // The "yyyy-MM-dd HH:mm:ss" texts compare in time order, and an empty one sorts before any
        // date.
        return three(a.lastAnswered, b.lastAnswered);
    case QuestionTableModel::RateColumn: {
        // The weakest first, quiz order left out so that it stays the last key either way.
        QuestionFigures x = a, y = b;
        x.number = y.number = 0;
        return WeakerThan(x, y) ? -1 : (WeakerThan(y, x) ? 1 : 0);
    }
    default:
        return 0;
    }
}

} // namespace

QuestionTableModel::QuestionTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void QuestionTableModel::SetRows(std::vector<QuestionFigures> rows) {
    std::vector<int> before, after;
    for (const QuestionFigures& row : m_rows)
        before.push_back(row.number);
    for (const QuestionFigures& row : rows)
        after.push_back(row.number);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    // Compares the sorted numbers, so a set of questions arriving in another order still counts as
    // the same. Two empty sets take the reset path.
    if (before == after && !before.empty()) {
        Relayout([&] { m_rows = std::move(rows); });
        // Any cell may hold new counts, so the whole table is reported changed.
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    // Sorts under the reset, so views first see the rows already in order.
    SortRows();
    endResetModel();
}

int QuestionTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int QuestionTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QuestionTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const QuestionFigures& row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == QuestionColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NumberColumn:
        return row.number;
    case QuestionColumn:
        return row.firstLine;
    case CorrectColumn:
        return row.correct;
    case AskedColumn:
        return row.asked;
    case RateColumn:
        // Never-asked rows show nothing rather than a rate.
        return row.asked > 0 ? RateText(row.correct, row.asked) + u'%' : QString();
    case RecentColumn:
        return RecentMarks(row.recent);
    case LastAnsweredColumn:
        // Keeps the "yyyy-MM-dd" part.
        return row.lastAnswered.left(10);
    default:
        return {};
    }
}

QVariant QuestionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NumberColumn:
        return QStringLiteral("番号");
    case QuestionColumn:
        return QStringLiteral("問題");
    case CorrectColumn:
        return QStringLiteral("正解");
    case AskedColumn:
        return QStringLiteral("出題");
    case RateColumn:
        return QStringLiteral("正解率");
    case RecentColumn:
        return QStringLiteral("最近");
    case LastAnsweredColumn:
        return QStringLiteral("最終出題");
    default:
        return {};
    }
}

void QuestionTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount)
        return;
    Relayout([&] {
        m_nSortColumn = column;
        m_sortOrder = order;
    });
}

template <class Change> void QuestionTableModel::Relayout(Change change) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The question numbers are taken before change runs, because change may replace every row.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> numbers;
    for (const QModelIndex& index : before)
        numbers.push_back(m_rows[static_cast<std::size_t>(index.row())].number);
    change();
    SortRows();
    // Where each question stands now, by its number.
    std::vector<int> rowOf;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const int number = m_rows[r].number;
        // rowOf grows to hold each number as an index; -1 marks numbers with no row.
        if (number >= 0 && static_cast<std::size_t>(number) >= rowOf.size())
            rowOf.resize(static_cast<std::size_t>(number) + 1, -1);
        if (number >= 0)
            rowOf[static_cast<std::size_t>(number)] = static_cast<int>(r);
    }
    QModelIndexList after;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int number = numbers[i];
        const int row = number >= 0 && static_cast<std::size_t>(number) < rowOf.size()
                            ? rowOf[static_cast<std::size_t>(number)]
                            : -1;
        // An index whose question is gone becomes invalid; the others keep their column.
        after << (row < 0 ? QModelIndex() : index(row, before[static_cast<int>(i)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void QuestionTableModel::SortRows() {
    const int column = m_nSortColumn;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::sort(m_rows.begin(), m_rows.end(), [&](const QuestionFigures& a, const QuestionFigures& b) {
        int order = Compare(a, b, column);
        // The number column orders by number alone.
        if (column == NumberColumn)
            order = a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
        else if (order == 0)
            return a.number < b.number;
        return descending ? order > 0 : order < 0;
    });
}
