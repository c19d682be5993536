#include "components/ui/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

QWidget *parentWindow()
{
    return QApplication::activeWindow();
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
    QMessageBox box(parentWindow());
    box.setWindowTitle(request.title);
    box.setText(displayText(request.text));
    // Each line of the message stays whole where the screen has room for it: the box would
    // otherwise wrap a long line and leave its last words alone on a line of their own.
    if (auto *label = box.findChild<QLabel *>(u"qt_msgbox_label"_s)) {
        int widest = 0;
        for (const QString &line : displayText(request.text).split(u'\n')) {
            widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
        }
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int room = screen != nullptr ? screen->availableGeometry().width() * 3 / 4 : 800;
        label->setMinimumWidth(qMin(widest + 4, room));
    }
    switch (request.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    const QList<Answer> answers = answersOf(request.buttons);
    for (Answer a : answers) {
        box.addButton(standardButton(a));
    }
    const int def = qBound(1, request.defaultButton, static_cast<int>(answers.size())) - 1;
    box.setDefaultButton(standardButton(answers.at(def)));
    if (answers.contains(Answer::Cancel)) {
        box.setEscapeButton(standardButton(Answer::Cancel));
    }
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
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
    dialog.setLabelText(displayText(request.prompt));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(request.defaultText);
    // Wide enough for its whole title beside the window's own buttons (the dialog takes its width
    // from its entry box).
    if (auto *entry = dialog.findChild<QLineEdit *>()) {
        entry->setMinimumWidth(qMax(320, dialog.fontMetrics().horizontalAdvance(request.title) + 140));
    }
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

std::optional<QString> QtDialogs::openFile(const FileDialogRequest &request)
{
    QString filter = selectedFilter(request);
    const QString path = QFileDialog::getOpenFileName(parentWindow(), request.title, startFolder(request),
                                                      qtFilter(request.filter), &filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<FontResult> QtDialogs::chooseFont(const FontRequest &request)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, request.initial, parentWindow());
    if (!ok) {
        return std::nullopt;
    }
    return FontResult{font, request.initialColor};
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial, parentWindow());
    if (!c.isValid()) {
        return std::nullopt;
    }
    return c;
}

PrintDialogResult QtDialogs::printDialog(const PrintDialogRequest &request)
{
    QPrinter printer;
    printer.setFromTo(request.fromPage, request.toPage);
    printer.setCopyCount(request.copies);
    QPrintDialog dialog(&printer, parentWindow());
    dialog.setMinMax(request.minPage, request.maxPage);
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options.setFlag(QAbstractPrintDialog::PrintPageRange, request.allowPageRange);
    dialog.setOptions(options);
    PrintDialogResult result;
    if (dialog.exec() != QDialog::Accepted) {
        return result;
    }
    result.accepted = true;
    result.allPages = printer.printRange() != QPrinter::PageRange;
    result.fromPage = printer.fromPage();
    result.toPage = printer.toPage();
    result.copies = printer.copyCount();
    return result;
}

bool QtDialogs::printerSetup(QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parentWindow());
    return dialog.exec() == QDialog::Accepted;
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
