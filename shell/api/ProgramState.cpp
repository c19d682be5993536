#include "shell/api/ProgramState.h"

QuoteFigures *ProgramState::figures(int n) const
{
    return n >= 1 && n <= MaxChildForms ? m_figures[size_t(n)] : nullptr;
}

void ProgramState::offerFigures(int n, QuoteFigures *window)
{
    if (n >= 1 && n <= MaxChildForms) {
        m_figures[size_t(n)] = window;
    }
}

void ProgramState::withdrawFigures(int n, const QuoteFigures *window)
{
    if (n >= 1 && n <= MaxChildForms && m_figures[size_t(n)] == window) {
        m_figures[size_t(n)] = nullptr;
    }
}

void ProgramState::reset()
{
    // Records may hold windows that withdraw what they offer as they go: they go first.
    m_records.clear();
    BackOrderTable.clear();
    m_figures = {};
    ReportByDateRequested = false;
    ReportByRangeRequested = false;
    m_ports = {};
}
