#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace ui {

// A long job's progress with a Cancel button ("Printing - Click Cancel to quit"): it shows itself
// only once the job has run for a moment, keeps the windows painting, and tells the job when the
// user has cancelled.
class ProgressWindow final {
public:
    ProgressWindow(const QString &text, int total, QWidget *parent = nullptr);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    // `done` of the total are done; false once the user has cancelled.
    bool step(int done);

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace ui
