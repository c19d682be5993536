#include "components/ui/StatusProgress.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

namespace ui {

namespace {

// Work shorter than this shows only the busy pointer.
constexpr qint64 kShowAfterMs = 300;
// The windows repaint at most this often while the work runs.
constexpr qint64 kPaintEveryMs = 50;

QMainWindow *mainWindowOf(QWidget *widget)
{
    for (QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto *main = qobject_cast<QMainWindow *>(w)) {
            return main;
        }
    }
    return nullptr;
}

} // namespace

StatusProgress::StatusProgress(QWidget *window, const QString &text)
    : m_window(mainWindowOf(window)), m_text(text)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_clock.start();
}

StatusProgress::~StatusProgress()
{
    delete m_bar;
    delete m_label;
    if (m_window && m_window->statusBar() != nullptr) {
        if (m_madeStatusBar) {
            delete m_window->statusBar();
        } else {
            m_window->statusBar()->setVisible(m_barWasVisible);
        }
    }
    QApplication::restoreOverrideCursor();
}

void StatusProgress::show()
{
    if (!m_window || m_bar) {
        return;
    }
    m_madeStatusBar = m_window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly) == nullptr;
    QStatusBar *status = m_window->statusBar();
    m_barWasVisible = m_madeStatusBar || status->isVisible();
    m_label = new QLabel(m_text, status);
    m_bar = new QProgressBar(status);
    m_bar->setMaximumWidth(240);
    m_bar->setTextVisible(false);
    status->addWidget(m_label);
    status->addWidget(m_bar);
    status->show();
}

void StatusProgress::step(qint64 done, qint64 total)
{
    const qint64 now = m_clock.elapsed();
    if (now < kShowAfterMs || now - m_lastPaint < kPaintEveryMs) {
        return;
    }
    show();
    if (m_bar) {
        if (total <= 0) {
            m_bar->setRange(0, 0);
        } else {
            // The bar counts in thousandths, so that totals beyond an int fit.
            m_bar->setRange(0, 1000);
            m_bar->setValue(int(std::clamp(done, qint64(0), total) * 1000 / total));
        }
    }
    m_lastPaint = now;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::function<void(qint64, qint64)> StatusProgress::callback()
{
    return [this](qint64 done, qint64 total) { step(done, total); };
}

void StatusProgress::keepPainting()
{
    step(0, 0);
}

} // namespace ui
