/*
 * Drives ui::QtDialogs against real Qt dialogs. Each test arms whenShown before calling the seam,
 * so the queued callback runs inside the modal dialog's own event loop, inspects the dialog's
 * child widgets and then closes it, letting the seam's call return. The tests cover message box
 * stacking and text layout, a literal ampersand in an input prompt, and file dialog column widths.
 */
#include "components/ui/QtDialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs `inspect` on the dialog the seam opens, once it is shown; `inspect` closes it.
void whenShown(const std::function<void(QDialog *)> &inspect)
{
    // A zero-delay single shot runs only once control reaches an event loop, which here is the
    // loop the modal dialog starts, so the dialog is already the active modal widget.
    QTimer::singleShot(0, qApp, [inspect] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A failed ASSERT inside the lambda returns from the lambda only, not from the enclosing
        // test.
        ASSERT_NE(dialog, nullptr);
        inspect(dialog);
    });
}

TEST(QtDialogs, MessageBoxKeepsTheLinesOfItsTextWholeAndComesAboveATopmostWindow)
{
    // A window that stays on top, as the splash does.
    QWidget tutorial(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    // Shown before the box opens, so the test can expect the box to carry the same stay-on-top
    // hint and to be transient for this window.
    tutorial.show();
    // Lines are separated by '\r' alone, so the seam has to treat a carriage return as a line
    // break.
    const QString text = u"If you wish to create a quote you must first\r"
                         "open a database of inventory first. To do this, click on the FileOpen button\r"
                         "above the Master Grid.  Click the [Cancel] button if you\r"
                         "need to load an inventory database. Click the [OK] button if you\r"
                         "are attempting something else."_s;
    bool inspected = false;
    whenShown([&](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(box->windowHandle()->transientParent(), tutorial.windowHandle());
        const auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
        ASSERT_NE(label, nullptr);
        const QFontMetrics metrics(label->font());
        const int room = label->contentsRect().width();
        // Each line is measured on its own; one wider than the label's content width would have to
        // wrap onto two.
        for (const QString &line : QString(text).replace(u'\r', u'\n').split(u'\n')) {
            EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
        }
        // Five lines, none broken in two.
        EXPECT_LT(label->height(), 6 * metrics.lineSpacing());
        inspected = true;
        // Clicking Cancel ends the modal loop, and messageBox must report that click as
        // Answer::Cancel.
        box->button(QMessageBox::Cancel)->click();
    });
    ui::QtDialogs dialogs;
    ui::MessageBoxRequest request;
    request.text = text;
    request.buttons = ui::Buttons::OKCancel;
    request.icon = ui::Icon::Information;
    request.title = u"Varnol"_s;
    EXPECT_EQ(dialogs.messageBox(request), ui::Answer::Cancel);
    EXPECT_TRUE(inspected);

    // Without a window on top, a box is an ordinary one; a text holding "<" shows as written.
    tutorial.hide();
    // The box is not checked for null here, so a missing message box would crash this callback.
    whenShown([](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(box->findChild<QLabel *>(u"qt_msgbox_label"_s)->text(), u"<b>Quote</b> saved"_s);
        box->button(QMessageBox::Ok)->click();
    });
    request.text = u"<b>Quote</b> saved"_s;
    request.buttons = ui::Buttons::OK;
    EXPECT_EQ(dialogs.messageBox(request), ui::Answer::OK);
}

TEST(QtDialogs, EveryMessageShowsItsWholeText)
{
    // The three texts cover a '\r' break inside a sentence, a paragraph twelve sentences long that
    // must wrap, and a long single line that starts with a number.
    const QList<QString> texts{
        u"As a minimum, you must enter the First name, Last name, and Phone number of your client\r"
        " before your new record can be saved."_s,
        QString(u"A paragraph far longer than any screen is wide, which must wrap at the box's width. "_s)
            .repeated(12),
        u"3234 The database took longer than 20 seconds over one step, so the step was stopped and nothing "
        "of it was stored."_s,
    };
    for (const QString &text : texts) {
        bool inspected = false;
        whenShown([&](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            ASSERT_NE(box, nullptr);
            const auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
            ASSERT_NE(label, nullptr);
            const QRect room = label->contentsRect();
            // The height a word-wrapped layout needs at the label's current width; the 100000-tall
            // rectangle leaves the height unbounded.
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                                   Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.height(), room.height()) << text.toStdString();
            EXPECT_LE(needed.width(), room.width()) << text.toStdString();
            // The label's geometry is in the box's coordinates, so lying within box->rect() means
            // no part of it is clipped by the box.
            EXPECT_TRUE(box->rect().contains(label->geometry())) << text.toStdString();
            // The box itself must also fit the screen's available area, so a long text cannot push
            // it off screen.
            const QRect screen = box->screen()->availableGeometry();
            EXPECT_LE(box->width(), screen.width());
            EXPECT_LE(box->height(), screen.height());
            inspected = true;
            box->button(QMessageBox::Ok)->click();
        });
        ui::QtDialogs dialogs;
        ui::MessageBoxRequest request;
        request.text = text;
        request.title = u"Varnol"_s;
        dialogs.messageBox(request);
        EXPECT_TRUE(inspected);
    }
}

TEST(QtDialogs, AnAmpersandInAPromptIsShownAsWritten)
{
    bool inspected = false;
    whenShown([&](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        ASSERT_NE(input, nullptr);
        // The first QLabel child is taken to be the prompt.
        const auto *label = input->findChild<QLabel *>();
        ASSERT_NE(label, nullptr);
        // What the label shows (and a screen reader reads): the ampersand, not a shortcut mark.
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(label));
        ASSERT_NE(shown, nullptr);
        // The accessible name reflects how the label interprets the text, so a label reading '&'
        // as a shortcut mark would not report the ampersand.
        EXPECT_EQ(shown->text(QAccessible::Name), u"Is this Smith & Co.?"_s);
        inspected = true;
        input->reject();
    });
    ui::QtDialogs dialogs;
    // Rejecting the dialog makes inputBox return an empty QString.
    EXPECT_EQ(dialogs.inputBox({u"Is this Smith & Co.?"_s, u"Varnol"_s, {}}), QString());
    EXPECT_TRUE(inspected);
}

TEST(QtDialogs, FileDialogsShowEveryColumnWhole)
{
    QTemporaryDir folder;
    QFile quote(folder.filePath(u"Acme quote for the spring order.VTS"_s));
    ASSERT_TRUE(quote.open(QIODevice::WriteOnly));
    // 150000 bytes gives the size column a figure of several digits to fit.
    quote.write(QByteArray(150000, 'x'));
    quote.close();
    // The dialogs keep their column widths in a settings file of their own: a fresh one here, so
    // that the first dialog starts from nothing and the next ones from what the first kept.
    QTemporaryDir config;
    // The previous value is kept so that it can be put back once the loop ends.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    // Open, save, open: the save dialog and the second open dialog start from widths kept by the
    // dialogs before them.
    for (const bool save : {false, true, false}) {
        bool inspected = false;
        whenShown([&](QDialog *dialog) {
            auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
            ASSERT_NE(fileDialog, nullptr);
            auto *view = fileDialog->findChild<QTreeView *>();
            ASSERT_NE(view, nullptr);
            view->show(); // the list may be shown in place of the details
            // Polls events until the model, which fills in the background, lists the one file in
            // the folder.
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
            // Lets the header settle its sizes after the row has arrived.
            QApplication::processEvents();
            const QHeaderView *header = view->header();
            int total = 0;
            for (int column = 0; column < header->count(); ++column) {
                total += header->sectionSize(column);
                // The first column is exempt from the hint checks; only the total bounds it.
                if (column > 0) {
                    // Neither the file's figures nor the column's title are cut.
                    EXPECT_GE(header->sectionSize(column),
                              static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(column))
                        << column;
                    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
                }
            }
            // All columns together must fit the viewport, so none needs a horizontal scroll to be
            // seen.
            EXPECT_LE(total, view->viewport()->width());
            inspected = true;
            fileDialog->reject();
        });
        ui::QtDialogs dialogs;
        ui::FileDialogRequest request;
        request.title = save ? u"SaveFileAs"_s : u"Open"_s;
        request.folder = folder.path();
        request.filter = u"Varnol file (*.VTS)|*.VTS"_s;
        const std::optional<QString> chosen = save ? dialogs.saveFile(request) : dialogs.openFile(request);
        // A rejected dialog yields an empty optional from openFile and saveFile alike.
        EXPECT_FALSE(chosen.has_value());
        EXPECT_TRUE(inspected) << (save ? "save" : "open");
    }
    // Puts back the configuration directory saved before the loop, so the temporary one does not
    // outlast this test.
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

} // namespace
