#pragma once

#include <QDialog>

class QFrame;
class QGridLayout;
class QLabel;
class QTimer;

// What the splash windows of both programs share: a one-shot closing timer `Timer2`, disabled
// until the window is first activated (shown), and a tick that acts once: it notes the time of
// day, closes the window and then runs the program's own step after the splash.
class SplashBase : public QDialog {
    Q_OBJECT
public:
    // `intervalMs`: the time from activation to the closing tick.
    explicit SplashBase(int intervalMs, QWidget *parent = nullptr);

    QTimer *Timer2() const { return m_timer; }

    // Marks the timer as not yet fired and enables it (a timer already running keeps its count).
    void Form_Activate();
    // The timer's tick; tests call it directly.
    void Timer2_Timer();

    // Seconds after midnight of the first tick; 0 before it.
    double startMark() const { return m_startMark; }

    QLabel *lblProductName() const { return m_lblProductName; }
    QLabel *lblVersion() const { return m_lblVersion; }

protected:
    // Runs after the first tick has closed the window (it is deleted later by the event loop).
    virtual void afterSplash() {}

    // The splash's look: a grey window without a frame of its own, holding one sunken frame,
    // which is returned for the program's captions.
    QFrame *buildFrame(const QString &frameName);
    // A caption of the splash.
    static QLabel *caption(const QString &name, const QString &text, const QString &family, double points,
                           bool bold, QWidget *parent);
    // The titles in column 1 of `grid`, rows 0 to 3: the maker's name, the product's name in blue
    // (Times New Roman of `productPoints`), then the platform and `version` to the right.
    void addTitles(QFrame *frame, QGridLayout *grid, const QString &productName, double productPoints,
                   const QString &platform, const QString &version);

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Only the timer ends the splash: no key (Escape included) and no close request of the
    // window system closes it earlier.
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QTimer *m_timer;
    QLabel *m_lblProductName = nullptr;
    QLabel *m_lblVersion = nullptr;
    double m_startMark = 0;
    bool m_fired = false;
};
