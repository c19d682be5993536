// The grid must stay smooth on an inventory of 100,000 rows: showing the sheet, scrolling a page,
// jumping to a far row, and repainting after a change are each measured with the view painted.
#include "components/spread/widget/vaSpread.h"
#include "tests/support/InventoryFixture.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kRecords = 100000;

std::shared_ptr<spread::Sheet> inventory()
{
    static std::shared_ptr<spread::Sheet> sheet = [] {
        auto s = std::make_shared<spread::Sheet>();
        testsupport::fillInventory(*s, kRecords);
        return s;
    }();
    return sheet;
}

// Paints the grid's visible part now, as a screen refresh would.
void paint(vaSpread &grid)
{
    grid.view()->viewport()->repaint();
    QCoreApplication::processEvents();
}

// Shows `sheet` in `grid` at a typical window size, painted once.
void show(vaSpread &grid, std::shared_ptr<spread::Sheet> sheet)
{
    grid.resize(1100, 700);
    grid.setSheet(std::move(sheet));
    grid.show();
    paint(grid);
}

void BM_ShowSheet(benchmark::State &state)
{
    const auto sheet = inventory();
    for (auto _ : state) {
        vaSpread grid;
        show(grid, sheet);
    }
}
BENCHMARK(BM_ShowSheet)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State &state)
{
    vaSpread grid;
    show(grid, inventory());
    QScrollBar *bar = grid.view()->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        paint(grid);
    }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

void BM_JumpToRandomRow(benchmark::State &state)
{
    vaSpread grid;
    show(grid, inventory());
    std::mt19937 random(7);
    std::uniform_int_distribution<int> row(1, kRecords);
    for (auto _ : state) {
        grid.setCol(2);
        grid.setRow(row(random));
        grid.setAction(vaSpread::ActionActivateCell);
        paint(grid);
    }
}
BENCHMARK(BM_JumpToRandomRow)->Unit(benchmark::kMillisecond);

void BM_ColourOneCellAndRepaint(benchmark::State &state)
{
    vaSpread grid;
    show(grid, std::shared_ptr<spread::Sheet>(inventory()->clone()));
    bool pink = false;
    for (auto _ : state) {
        grid.setCol(10);
        grid.setRow(5);
        grid.setBackColor((pink = !pink) ? testsupport::kZeroStockPink : spread::kWhite);
        paint(grid);
    }
}
BENCHMARK(BM_ColourOneCellAndRepaint)->Unit(benchmark::kMillisecond);

} // namespace
