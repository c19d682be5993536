/*
 * Checks two helpers: that ui::qtFilter turns pipe-separated filter strings into Qt's ";;"-joined
 * form, and that ui::WaitCursor sets an override cursor and clears it again when an exception
 * unwinds its scope.
 */
#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

TEST(Dialogs, ClassicFiltersBecomeQtFilters)
{
    EXPECT_EQ(ui::qtFilter(u"Varnol Source File (*.VSF)|*.VSF"_s), u"Varnol Source File (*.VSF)"_s);
    EXPECT_EQ(ui::qtFilter(u"Rich Text (*.rtf)|*.rtf|All Files (*.*)|*.*"_s),
              u"Rich Text (*.rtf);;All Files (*.*)"_s);
    // A description with no parenthesised pattern gets one built from its ';'-separated patterns,
    // joined by spaces.
    EXPECT_EQ(ui::qtFilter(u"Pictures|*.png;*.jpg"_s), u"Pictures (*.png *.jpg)"_s);
    EXPECT_EQ(ui::qtFilter(QString()), QString());
}

TEST(Dialogs, WaitCursorIsRestoredOnEveryPath)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        ui::WaitCursor wait;
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        throw std::runtime_error("fails half way");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
