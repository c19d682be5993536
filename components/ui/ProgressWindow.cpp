/*
 * Wraps a QProgressDialog that appears only after 400 ms of work; step sets its value, pumps
 * events so the windows repaint, and reports whether Cancel was clicked.
 */
#include "components/ui/ProgressWindow.h"

#include "components/ui/Dialogs.h"

#include <QCoreApplication>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

namespace ui {

ProgressWindow::ProgressWindow(const QString &text, int total, QWidget *parent)
    : m_dialog(std::make_unique<QProgressDialog>(text, u"Cancel"_s, 0, std::max(1, total), parent))
{
    m_dialog->setWindowTitle(programTitle());
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(400);
    // Reaching the maximum neither hides nor resets the dialog; it closes only when the
    // ProgressWindow is destroyed.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::step(int done)
{
    m_dialog->setValue(std::min(done, m_dialog->maximum()));
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

} // namespace ui
