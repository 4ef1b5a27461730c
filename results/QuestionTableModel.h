#pragma once

#include "results/ProgressFigures.h"

#include <QAbstractTableModel>
#include <vector>

// The questions of a quiz with their counts, for the progress window's table: number, first line,
// correct, asked, rate, the last results and the date of the last answer. Sorts by every column;
// sorting the rate column ascending is the weakest first order, the recent column ascending puts
// more recent wrong answers first.
class QuestionTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        NumberColumn,
        QuestionColumn,
        CorrectColumn,
        AskedColumn,
        RateColumn,
        RecentColumn,
        LastAnsweredColumn,
        ColumnCount
    };

    explicit QuestionTableModel(QObject* parent = nullptr);

    // Takes new rows (in any order) and keeps the current sort. Rows of the same questions as before
    // keep their selection and current row.
    void SetRows(std::vector<QuestionFigures> rows);
    const std::vector<QuestionFigures>& Rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void SortRows();
    // Changes the rows in place with `change`, then sorts them, carrying the views' selection along.
    template <class Change> void Relayout(Change change);

    std::vector<QuestionFigures> m_rows;
    int m_nSortColumn = RateColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
