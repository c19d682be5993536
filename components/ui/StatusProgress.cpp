#include "components/ui/StatusProgress.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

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

StatusProgress::StatusProgress(QWidget *window, const QString &text, Work work)
    : m_window(mainWindowOf(window)), m_text(text)
{
    m_clock.start();
    if (work == Work::Waited) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_showLater = std::make_unique<QTimer>();
    m_showLater->setSingleShot(true);
    QObject::connect(m_showLater.get(), &QTimer::timeout, m_showLater.get(), [this] {
        show();
        if (m_bar) {
            m_bar->setRange(0, 0);
        }
    });
    m_showLater->start(int(kShowAfterMs));
}

StatusProgress::~StatusProgress()
{
    m_showLater.reset();
    delete m_bar;
    delete m_label;
    // The status bar goes back to how the work found it: one made for the work goes, one that was
    // hidden is hidden again. Work that never showed touches none (and makes none).
    QStatusBar *status = m_window && m_shown
                             ? m_window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly)
                             : nullptr;
    if (status != nullptr) {
        if (m_madeStatusBar) {
            delete status;
        } else {
            status->setVisible(m_barWasVisible);
        }
    }
    QApplication::restoreOverrideCursor();
}

void StatusProgress::show()
{
    if (!m_window || m_bar) {
        return;
    }
    m_shown = true;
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
