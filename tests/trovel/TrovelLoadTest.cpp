// A host that does not link the control: it loads the library at run time, makes the control
// through the factory and drives it through Qt's meta-object system alone.
#include "components/ui/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLibrary>
#include <QMetaObject>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class Host : public QObject {
    Q_OBJECT
public:
    QStringList saved;

public slots:
    void onSaveFile(QString &sFileName, qint16 &bSuccess)
    {
        saved << sFileName;
        bSuccess = -1;
    }
};

qint16 call(QWidget *control, const char *method)
{
    qint16 result = 1;
    EXPECT_TRUE(
        QMetaObject::invokeMethod(control, method, Qt::DirectConnection, Q_RETURN_ARG(qint16, result)))
        << method;
    return result;
}

TEST(TrovelLibrary, HostLoadsItAtRunTimeThroughItsFactory)
{
    QLibrary library(QString::fromUtf8(TROVEL_LIBRARY_PATH));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    using Factory = QWidget *(*)(QWidget *);
    const auto create = reinterpret_cast<Factory>(library.resolve("trovel_create"));
    ASSERT_NE(create, nullptr);

    QWidget window;
    QWidget *control = create(&window);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), &window);
    EXPECT_STREQ(control->metaObject()->className(), "Trovel");
    EXPECT_EQ(control->size(), QSize(16, 16));

    ASSERT_TRUE(control->setProperty("FileFilter", u"RTF files (*.rtf)|*.rtf"_s));
    EXPECT_EQ(control->property("DefExtension").toString(), u"*"_s);
    Host host;
    // Signatures as Qt normalizes them, so that connecting needs no normalizing at run time.
    // clang-format off
    ASSERT_TRUE(QObject::connect(control, SIGNAL(SaveFile(QString&,qint16&)), &host,
                                 SLOT(onSaveFile(QString&,qint16&))));
    // clang-format on

    // The control's boxes go through the host's seam: one scripted set answers them all.
    testsupport::ScriptedDialogs dialogs;
    QMetaObject::invokeMethod(control, "SetModified", Qt::DirectConnection, Q_ARG(qint16, -1));
    dialogs.expectMessage(u"Save changes to ''?"_s, ui::Buttons::YesNoCancel, ui::Icon::None, u"Trovel"_s,
                          ui::Answer::Yes);
    dialogs.expectSaveFile(u"/letters/b.rtf"_s, [](const ui::FileDialogRequest &r) {
        EXPECT_EQ(r.filter, u"RTF files (*.rtf)|*.rtf"_s);
    });
    EXPECT_EQ(call(control, "FileSaveIfModified"), -1);
    EXPECT_EQ(host.saved, QStringList{u"/letters/b.rtf"_s});
    EXPECT_EQ(call(control, "GetModified"), 0);

    QString title;
    QMetaObject::invokeMethod(control, "GetFileTitle", Qt::DirectConnection, Q_RETURN_ARG(QString, title));
    EXPECT_EQ(title, u"b.rtf"_s);
    delete control;
}

} // namespace

#include "TrovelLoadTest.moc"
