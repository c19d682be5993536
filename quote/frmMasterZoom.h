#pragma once

#include "quote/ShownPriceList.h"
#include "shell/common/LoadedWindow.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class vaSpread;

// The zoomed master grid: one window of its own showing, at full size, a copy of the inventory
// source file the quote windows work on. In it the user finds part numbers, copies an inventory row
// into the active quote window's quote, edits cells and writes the grid back to the file it was
// loaded from. It loads the source of the lowest-numbered quote window that holds one when it
// loads, and keeps that copy until a write-back or a reload of the same file refreshes it or its
// close box unloads it; Close only hides it.
class frmMasterZoom : public QWidget, public LoadedWindow<frmMasterZoom> {
    Q_OBJECT
public:
    // The design size: 11055 x 7470 twips.
    static constexpr int DesignWidth = 737;
    static constexpr int DesignHeight = 498;
    // The grid's size while nothing is loaded into it.
    static constexpr int EmptyCols = 26;
    static constexpr int EmptyRows = 500;

    frmMasterZoom();
    ~frmMasterZoom() override;

    QLabel *Label1() const { return m_label1; }
    QLineEdit *Text9() const { return m_text9; }
    vaSpread *SS1() const { return m_ss1; }
    QPushButton *cmdFind() const { return m_cmdFind; }
    QPushButton *cmdPasteSelection() const { return m_cmdPasteSelection; }
    QPushButton *cmdUpdate() const { return m_cmdUpdate; }
    QPushButton *cmdClose() const { return m_cmdClose; }

    // The file the grid was loaded from ("" while nothing is loaded).
    QString sourcePath() const { return m_source.path(); }

    void cmdFind_Click();
    void cmdPasteSelection_Click();
    void cmdUpdate_Click();
    void cmdClose_Click();
    void SS1_CellChanged(int col, int row);
    void SS1_CellDoubleClicked(int col, int row);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();

    ShownPriceList m_source;

    QLabel *m_label1;
    QLineEdit *m_text9;
    vaSpread *m_ss1;
    QPushButton *m_cmdFind;
    QPushButton *m_cmdPasteSelection;
    QPushButton *m_cmdUpdate;
    QPushButton *m_cmdClose;
};
