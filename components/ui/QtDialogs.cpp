#include "components/ui/QtDialogs.h"

#include "components/ui/WindowStacking.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

QWidget *parentWindow()
{
    return QApplication::activeWindow();
}

QRect screenArea(const QWidget &w)
{
    const QScreen *screen = w.screen() != nullptr ? w.screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A message box as wide as the widest of its lines, up to a width that leaves room on the screen,
// so that the lines a message breaks itself stay whole: a box narrower than its text left a single
// word alone on a line. Lines wider than that are paragraphs and wrap at the box's width; the box
// takes that width, so that it wraps them rather than cutting them off.
void fitToLines(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(u"qt_msgbox_label"_s);
    if (label == nullptr) {
        return;
    }
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    // The widest a message box grows before it breaks words anywhere, less its icon and margins.
    const int screen = screenArea(box).width();
    const int limit = (screen <= 1024 ? screen : qMin(screen - 480, 1000)) - 140;
    int widest = 0;
    const QStringList lines = box.text().split(u'\n');
    for (const QString &line : lines) {
        widest = qMax(widest, qMin(metrics.horizontalAdvance(line), limit));
    }
    if (widest > 0) {
        label->setMinimumWidth(widest + 2 * label->margin() + 4);
    }
}

// A message box that shows its whole text: when the box's own sizing leaves its text less room
// than the text needs (it gave two lines the height of one), the box grows, up to the screen.
class WholeTextMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        growToText();
    }
    bool event(QEvent *event) override
    {
        const bool done = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::FontChange ||
            event->type() == QEvent::StyleChange) {
            growToText();
        }
        return done;
    }

private:
    void growToText()
    {
        auto *label = findChild<QLabel *>(u"qt_msgbox_label"_s);
        if (label == nullptr || !isVisible() || m_growing) {
            return;
        }
        m_growing = true;
        const QRect room = label->contentsRect();
        const QRect text = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), QWIDGETSIZE_MAX),
                                                             Qt::TextWordWrap, label->text());
        const int needed = qMax(text.height() + label->height() - room.height(),
                                label->wordWrap() ? label->heightForWidth(label->width()) : 0);
        if (needed > label->height()) {
            label->setMinimumHeight(needed);
            const int screen = screenArea(*this).height();
            setFixedSize(width(), qMin(height() + needed - label->height(), screen));
        }
        m_growing = false;
    }

    bool m_growing = false;
};

// A file dialog large enough to show its Size, Type and Date Modified columns whole beside the
// names, which take the rest of the width.
void fitFileDialog(QFileDialog &dialog)
{
    const QRect screen = screenArea(dialog);
    dialog.resize(qMin(screen.width() * 9 / 10, 960), qMin(screen.height() * 8 / 10, 560));
    if (auto *view = dialog.findChild<QTreeView *>()) {
        QHeaderView *header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

// Every dialog opens above a window that stays on top (the tutorial).
template <typename D> D &prepared(D &dialog)
{
    keepAboveTopmostWindows(&dialog);
    return dialog;
}

// A message's line breaks are CR or CR LF; the screen shows each as one line break.
QString displayText(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

QMessageBox::StandardButton standardButton(Answer a)
{
    switch (a) {
    case Answer::OK: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QList<Answer> answersOf(Buttons b)
{
    switch (b) {
    case Buttons::OK: return {Answer::OK};
    case Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::OK};
}

QString startFolder(const FileDialogRequest &r)
{
    if (r.fileName.isEmpty()) {
        return r.folder;
    }
    if (QFileInfo(r.fileName).isAbsolute() || r.folder.isEmpty()) {
        return r.fileName;
    }
    return r.folder + u'/' + r.fileName;
}

QString selectedFilter(const FileDialogRequest &r)
{
    const QStringList filters = qtFilter(r.filter).split(u";;"_s);
    const int i = r.filterIndex - 1;
    return (i >= 0 && i < filters.size()) ? filters.at(i) : QString();
}

} // namespace

Answer QtDialogs::messageBox(const MessageBoxRequest &request)
{
    WholeTextMessageBox box(parentWindow());
    box.setWindowTitle(request.title);
    // A message is plain text: a path or name holding "<" is shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(request.text));
    switch (request.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    const QList<Answer> answers = answersOf(request.buttons);
    for (qsizetype i = 0; i < answers.size(); ++i) {
        QPushButton *button = box.addButton(standardButton(answers[i]));
        if (i < request.buttonTexts.size() && button != nullptr) {
            button->setText(request.buttonTexts[i]);
        }
    }
    const int def = qBound(1, request.defaultButton, static_cast<int>(answers.size())) - 1;
    box.setDefaultButton(standardButton(answers.at(def)));
    if (answers.contains(Answer::Cancel)) {
        box.setEscapeButton(standardButton(Answer::Cancel));
    }
    fitToLines(box);
    const auto clicked = static_cast<QMessageBox::StandardButton>(prepared(box).exec());
    for (Answer a : answers) {
        if (standardButton(a) == clicked) {
            return a;
        }
    }
    // Closed with the close box: Cancel when the box has it, else its last button.
    return answers.contains(Answer::Cancel) ? Answer::Cancel : answers.back();
}

QString QtDialogs::inputBox(const InputBoxRequest &request)
{
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(request.title);
    // The prompt's label has the entry box as its buddy, which would take an "&" in a name for a
    // shortcut mark.
    dialog.setLabelText(literalCaption(displayText(request.prompt)));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(request.defaultText);
    // Wide enough for its whole title beside the window's own buttons (the dialog takes its width
    // from its entry box).
    if (auto *entry = dialog.findChild<QLineEdit *>()) {
        entry->setMinimumWidth(qMax(320, dialog.fontMetrics().horizontalAdvance(request.title) + 140));
    }
    return prepared(dialog).exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

std::optional<QString> QtDialogs::openFile(const FileDialogRequest &request)
{
    QFileDialog dialog(parentWindow(), request.title, startFolder(request), qtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString filter = selectedFilter(request);
    if (!filter.isEmpty()) {
        dialog.selectNameFilter(filter);
    }
    fitFileDialog(dialog);
    if (prepared(dialog).exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::saveFile(const FileDialogRequest &request)
{
    QFileDialog dialog(parentWindow(), request.title, startFolder(request), qtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!request.defaultExtension.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultExtension);
    }
    const QString filter = selectedFilter(request);
    if (!filter.isEmpty()) {
        dialog.selectNameFilter(filter);
    }
    if (request.extensionFollowsFilter) {
        const auto follow = [&dialog, &request](const QString &chosen) {
            const QString extension = filterExtension(chosen);
            dialog.setDefaultSuffix(extension.isEmpty() ? request.defaultExtension : extension);
        };
        follow(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    }
    fitFileDialog(dialog);
    if (prepared(dialog).exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<FontResult> QtDialogs::chooseFont(const FontRequest &request)
{
    QFontDialog dialog(request.initial, parentWindow());
    if (prepared(dialog).exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return FontResult{dialog.selectedFont(), request.initialColor};
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &initial)
{
    QColorDialog dialog(initial, parentWindow());
    if (prepared(dialog).exec() != QDialog::Accepted || !dialog.selectedColor().isValid()) {
        return std::nullopt;
    }
    return dialog.selectedColor();
}

PrintDialogResult QtDialogs::printDialog(const PrintDialogRequest &request)
{
    QPrinter own;
    QPrinter &printer = request.printer != nullptr ? *request.printer : own;
    printer.setFromTo(request.fromPage, request.toPage);
    printer.setCopyCount(request.copies);
    QPrintDialog dialog(&printer, parentWindow());
    dialog.setMinMax(request.minPage, request.maxPage);
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options.setFlag(QAbstractPrintDialog::PrintPageRange, request.allowPageRange);
    dialog.setOptions(options);
    PrintDialogResult result;
    if (prepared(dialog).exec() != QDialog::Accepted) {
        return result;
    }
    result.accepted = true;
    result.allPages = printer.printRange() != QPrinter::PageRange;
    result.fromPage = printer.fromPage();
    result.toPage = printer.toPage();
    result.copies = printer.copyCount();
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        result.outputFile = printer.outputFileName();
    }
    return result;
}

bool QtDialogs::printerSetup(QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parentWindow());
    return prepared(dialog).exec() == QDialog::Accepted;
}

void QtDialogs::beep()
{
    QApplication::beep();
}

bool QtDialogs::startProgram(const QString &path, const QStringList &arguments)
{
    return QProcess::startDetached(path, arguments);
}

bool QtDialogs::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace ui
