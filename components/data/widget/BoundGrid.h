#pragma once

#include "components/data/Recordset.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <vector>

namespace data {

class DataControl;
class BoundGridModel;

// A column of a bound grid: the field it shows, its caption and width, whether the user may edit
// it, a list of values offered in a drop-down, and a picture shown in place of the value with a
// button in the cell.
struct GridColumn {
    QString caption;
    QString field;
    int width = 100; // pixels
    bool locked = false;
    QStringList valueList;
    std::function<QIcon(const QVariant &)> picture;
    // A button at the cell's right edge, with this picture; none when it is null.
    QIcon button;
    // The column reaches the grid's right edge whenever the columns before it leave room: it takes
    // what the window has left, never less than `width`. The first such column does.
    bool fill = false;
    // Where a text too long for the column is cut: Qt::ElideLeft keeps a path's file name.
    Qt::TextElideMode elide = Qt::ElideRight;
};

// A grid bound to a data control: one row per row of its record set (read page by page as the
// grid scrolls, so a table of a million rows shows at once), one column per GridColumn. The user
// edits the columns that are not locked, and each edit is stored at once; locks refuse the user
// only, never the program's own writes through setValue. The user may select rows and columns and
// change row heights, not move columns.
class BoundGrid : public QTableView {
    Q_OBJECT
public:
    explicit BoundGrid(QWidget *parent = nullptr);
    ~BoundGrid() override;

    void setColumns(std::vector<GridColumn> columns);
    // Shows the record set of `control`, and reads it again whenever the control is refreshed.
    void setDataControl(DataControl *control);

    int columnCount() const;
    bool Locked(int column) const;
    void setLocked(int column, bool locked);

    // The rows shown so far and the current row (-1 for none).
    int rowCount() const;
    int currentRowIndex() const;
    void setCurrentRowIndex(int row);
    // A column's value in a row; the current row's by default.
    QVariant value(int row, int column) const;
    QVariant Value(int column) const { return value(currentRowIndex(), column); }
    // Stores a value of a row and shows it. Throws basic::BasicError when the row cannot be stored.
    void setValue(int row, int column, const QVariant &value);

    // Reads the record set again from its first row.
    void reload();
    // A row stored through the record set joins the end of the rows shown, without reading the rest
    // again.
    void appendStored(const Bookmark &mark);

signals:
    // The button of a cell of the current row was clicked; the column's index.
    void ButtonClick(int column);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Widens the fill column to the grid's right edge.
    void fitFillColumn();

    BoundGridModel *m_model;
    QPointer<DataControl> m_control;
};

} // namespace data
