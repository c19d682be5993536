#pragma once

// The inventory program in-process: a grid of 18 columns and 2000 rows driven by its controller,
// without a main window, on a fresh program folder and settings store, with scripted dialogs.

#include "components/spread/widget/vaSpread.h"
#include "inventory/PelkinController.h"
#include "inventory/PelkinProgram.h"
#include "inventory/RecordRules.h"
#include "inventory/frmAbout.h"
#include "inventory/frmCatagories.h"
#include "inventory/frmHighlightedItems.h"
#include "inventory/frmInvDetail.h"
#include "inventory/frmPLReOrder.h"
#include "inventory/frmSplash.h"
#include "shell/common/SectionSettings.h"
#include "shell/rules/InventoryLayout.h"
#include "tests/support/TestProgram.h"

#include <QApplication>
#include <QFile>

#include <memory>

namespace pelkintest {

using namespace Qt::StringLiterals;

inline const QString kUnsavedQuestion =
    u"The data has changed in the grid.  Do you wish to save the changes?"_s;
inline const QString kClosingQuestion = u"Do you wish to save the changes?"_s;
inline const QString kFirstLaunch =
    u"When launching Inventory for the first time, you must create the catagories from which you intend to "
    "use for your specific inventory database file. Default catagories are available,however, if you wish, "
    "you can create your own. Click on Setup/Catagories."_s;
inline const QString kNoRecords = u"There are no records in the grid"_s;

// A record's fields by column: ProductLine, PartNumber, Cost, InStock, ReOrderLevel, Margin%.
struct Rec {
    QString line;
    QString part;
    QString cost = u"10.00"_s;
    QString inStock = u"5"_s;
    QString reorder = u"2"_s;
    QString margin = u"20"_s;
};

inline QStringList fieldsOf(const Rec &r)
{
    QStringList f(17);
    f[inventory::ProductLine - 1] = r.line;
    f[inventory::PartNumber - 1] = r.part;
    f[inventory::Description - 1] = r.part.isEmpty() ? QString() : u"Item "_s + r.part;
    f[inventory::Cost - 1] = r.cost;
    f[inventory::InStock - 1] = r.inStock;
    f[inventory::ReOrderLevel - 1] = r.reorder;
    f[inventory::MarginPercent - 1] = r.margin;
    return f;
}

// A sheet in the inventory layout holding `records` from row 1, as the program keeps it.
inline void fillSheet(spread::Sheet &s, const QList<Rec> &records)
{
    pelkin::TemplateHeaders(s);
    int row = 0;
    for (const Rec &r : records) {
        pelkin::writeRecord(s, ++row, fieldsOf(r));
    }
    pelkin::CheckZeroValues(s);
}

class PelkinTest : public testsupport::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        startAs(u"Pelkin"_s);
        grid = std::make_unique<vaSpread>();
        grid->setMaxCols(pelkin::kNewGridCols);
        grid->setMaxRows(pelkin::kNewGridRows);
        c = std::make_unique<PelkinController>(*grid);
    }
    void TearDown() override
    {
        discardWindows();
        c.reset();
        grid.reset();
        ProgramTest::TearDown();
    }

    static void discardWindows()
    {
        PelkinProgram::Shutdown();
        flush();
    }
    // Deletes what was closed (the event loop would do it).
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    spread::Sheet &sheet() { return *grid->sheet(); }
    QString cell(int col, int row) { return sheet().text(col, row); }
    spread::BgrColor color(int col, int row) { return sheet().backColor(col, row); }

    // Stores product lines as the categories window's Save does.
    static void storeSelected(const QStringList &lines)
    {
        SectionSettings s(u"RegMyCatagories"_s, u"MyCatagories"_s);
        for (int i = 0; i < lines.size(); ++i) {
            s.write(u"SS2Item:  "_s + QString::number(i + 1), lines.at(i));
        }
    }

    // Writes a price list into the program folder; returns its path.
    QString writeList(const QString &name, const QList<Rec> &records)
    {
        spread::Sheet s(pelkin::kNewGridCols, pelkin::kNewGridRows);
        fillSheet(s, records);
        QString path = programPath(name);
        EXPECT_TRUE(s.saveToFile(path));
        return path;
    }

    // The build's demo price list, copied into the program folder under `name`.
    QString demoCopy(const QString &name = u"VDemo.VSF"_s)
    {
        QString path = programPath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(testsupport::shippedSource(u"VDemo.VSF"_s), path));
        return path;
    }

    // Opens `path` through File Open (nothing changed, so nothing is asked first).
    void open(const QString &path)
    {
        dialogs.expectOpenFile(path);
        c->mnuFileOpen_Click();
    }

    // A click on a cell, as the user makes it.
    void click(int col, int row) { c->SS1_CellClicked(col, row); }

    std::unique_ptr<vaSpread> grid;
    std::unique_ptr<PelkinController> c;
};

} // namespace pelkintest
