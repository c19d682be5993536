/*
 * A non-modal chooser that lists product lines and hands the one picked to the current
 * PelkinController, through ReorderProductLine or HighlightProductLine according to the request
 * flag the controller has set. m_done records that OK ran, so closeEvent clears both request flags
 * only when the window closes without it.
 */
#include "inventory/frmPLReOrder.h"

#include "inventory/PelkinController.h"
#include "shell/common/WindowPlace.h"
#include "shell/rules/InventoryLayout.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmPLReOrder::frmPLReOrder()
    : m_label1(new QLabel(this)), m_combo1(new QComboBox(this)), m_cmdOK(new QPushButton(u"OK"_s, this))
{
    setObjectName(u"frmPLReOrder"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);
    m_label1->setObjectName(u"Label1"_s);
    m_label1->setWordWrap(true);
    m_label1->setFixedWidth(257);
    m_combo1->setObjectName(u"Combo1"_s);
    m_combo1->setEditable(true);
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    m_cmdOK->setObjectName(u"cmdOK"_s);
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmPLReOrder::cmdOK_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_combo1, 1);
    row->addWidget(m_cmdOK);
    layout->addLayout(row);

    Form_Load();
}

void frmPLReOrder::Form_Load()
{
    const PelkinController *c = PelkinController::current();
    // A demo file lists the demo product lines; every other case, no controller included, lists
    // the selected categories.
    if (c && inventory::isDemoFile(c->CurrentFileName)) {
        m_combo1->addItems(inventory::demoProductLines());
    } else {
        m_combo1->addItems(PelkinController::selectedCatagories());
    }
    m_combo1->setCurrentIndex(0);
    // With both flags set the reorder caption wins; with neither, title and instruction stay
    // empty.
    if (c && c->ReorderLineRequested) {
        setWindowTitle(u"ProductLine To ReOrder"_s);
        m_label1->setText(
            u"From the ComboBox below select the ProductLine (Category) you want to isolate to reveal "
            "the items needed for ReOrder, then click on the OK button."_s);
    } else if (c && c->HighlightLineRequested) {
        setWindowTitle(u"ProductLine To Highlight"_s);
        m_label1->setText(
            u"From the Combobox below select the ProductLine (Category) you want to isolate and "
            "Highlight, then click on the OK button."_s);
    }
    windowplace::place(this);
    // The window is fixed at the size it was placed with.
    setFixedSize(size());
}

QString frmPLReOrder::chosenLine() const
{
    QString text = m_combo1->currentText();
    // A text that matches no entry exactly, letter case included, becomes "", and that "" is what
    // the controller receives.
    if (text.isEmpty() || m_combo1->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        return {};
    }
    return text;
}

void frmPLReOrder::cmdOK_Click()
{
    PelkinController *c = PelkinController::current();
    if (!c) {
        // The main window is gone: there is no grid to work on, and the chooser only closes.
        m_done = true;
        unload();
        return;
    }
    if (c->ReorderLineRequested) {
        c->ReorderProductLine(chosenLine());
    } else if (c->HighlightLineRequested) {
        c->HighlightProductLine(chosenLine());
    } else {
        // With no request flag set, OK does nothing and the window stays open.
        return;
    }
    m_done = true;
    unload();
}

void frmPLReOrder::closeEvent(QCloseEvent *event)
{
    // Closed without OK: the request that opened the chooser is withdrawn.
    if (!m_done) {
        if (PelkinController *c = PelkinController::current()) {
            c->ReorderLineRequested = false;
            c->HighlightLineRequested = false;
        }
    }
    event->accept();
    unload();
}

void frmPLReOrder::reject()
{
    // Escape ends in reject(); routing it through close() makes closeEvent withdraw the request.
    close();
}
