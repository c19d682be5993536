#pragma once

#include "shell/common/LoadedWindow.h"

#include <QMainWindow>

#include <vector>

class QAction;
class vaSpread;

namespace spread {
class Sheet;
}

// The items-to-reorder window: a printable copy of the highlighted records' ordering columns. Each
// Display appends the rows highlighted then; closing the window empties the list.
class frmHighlightedItems : public QMainWindow, public LoadedWindow<frmHighlightedItems> {
    Q_OBJECT
public:
    // Form_Load: centred, the list empty.
    frmHighlightedItems();

    vaSpread *SS1() const { return m_ss1; }
    QAction *mnuPrint() const { return m_print; }
    QAction *mnuClose() const { return m_close; }

    // Copies the highlighted records of `grid` after the rows already listed and marks the
    // listed zero stock. `grouped`: SortSS1() follows, and the records go in its order already.
    void appendHighlighted(const spread::Sheet &grid, bool grouped = false);
    // Groups the list by product line.
    void SortSS1();

    void mnuPrint_Click();
    void mnuClose_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Widens the columns for the texts of `rows`, the rows in the order they were listed.
    void fitColumns(const std::vector<int> &rows);

    vaSpread *m_ss1;
    QAction *m_print;
    QAction *m_close;
};
