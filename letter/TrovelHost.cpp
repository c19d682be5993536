/*
 * Loads the document-file control from its own library, makes the control through the library's
 * exported factory, and then reaches the control only by name through Qt's meta-object system. Its
 * four events come in through string-based connections and go out again unchanged as this class's
 * signals. The library handle and the path it was loaded from are function statics, so every host
 * made during the run shares one loaded library while the folder stays the same. Apart from the
 * pass-through slots, each member first checks m_control, so a host whose load failed does
 * nothing.
 */
#include "letter/TrovelHost.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QWidget>

#include <exception>

using namespace Qt::StringLiterals;

namespace letter {

namespace {

// A function-local static holds the folder for the whole run; an empty value means the
// executable's folder.
QString &folderSetting()
{
    static QString folder;
    return folder;
}

} // namespace

void TrovelHost::setLibraryFolder(const QString &folder)
{
    folderSetting() = folder;
}

QString TrovelHost::libraryFolder()
{
    return folderSetting().isEmpty() ? QCoreApplication::applicationDirPath() : folderSetting();
}

TrovelHost::TrovelHost(QWidget *parent) : QObject(parent)
{
    // The library stays loaded for the rest of the run: controls made by it may outlive any one
    // window's use of it, and unloading code that Qt's meta-object tables point into is unsafe.
    static QLibrary *library = nullptr;
    static QString loadedFrom;
    // The path has no file suffix, so QLibrary adds the platform's library suffix when it looks
    // for the file.
    const QString path = libraryFolder() + u"/libtrovel"_s;
    // The library is loaded again only on the first use or after the folder setting has changed. A
    // library loaded from an earlier folder is left loaded when the pointer moves to the new one.
    if (library == nullptr || loadedFrom != path) {
        auto *candidate = new QLibrary(path);
        // If the load fails, the candidate is deleted and any earlier library stays in place.
        // loadedFrom keeps the old path, so the next host tries the failing path again.
        if (!candidate->load()) {
            m_error = candidate->errorString();
            delete candidate;
            return;
        }
        library = candidate;
        loadedFrom = path;
    }
    using Factory = QWidget *(*)(QWidget *);
    // resolve gives nullptr when the library exports no such symbol; errorString then says why.
    const auto create = reinterpret_cast<Factory>(library->resolve("trovel_create"));
    if (create == nullptr) {
        m_error = library->errorString();
        return;
    }
    // The factory makes the control as a child of the window, so the window's destruction also
    // takes the control with it. QPointer clears m_control if the control goes first.
    m_control = create(parent);
    if (m_control == nullptr) {
        m_error = u"The document-file control could not be made."_s;
        return;
    }
    // The control stays hidden; the window uses only its methods, properties and events.
    m_control->hide();
    // The control's class is known only at run time: its signals are named, in Qt's normalized form.
    // clang-format off
    connect(m_control, SIGNAL(NewFile(qint16&)), this, SLOT(onNewFile(qint16&)));
    // Old-style SIGNAL/SLOT connections are checked only at run time. If a name or an argument
    // list does not match, connect fails with a warning and that event simply never arrives.
    connect(m_control, SIGNAL(LoadFile(QString&,qint16&)), this, SLOT(onLoadFile(QString&,qint16&)));
    connect(m_control, SIGNAL(SaveFile(QString&,qint16&)), this, SLOT(onSaveFile(QString&,qint16&)));
    connect(m_control, SIGNAL(Font(QString&,qint16&,qint16&,qint16&)), this,
            SLOT(onFont(QString&,qint16&,qint16&,qint16&)));
    // clang-format on
}

void TrovelHost::onNewFile(qint16 &bSuccess)
{
    // The same references are passed on, so a window slot that sets bSuccess to 0 writes straight
    // into the control's variable. That works because the default same-thread connection is
    // direct.
    emit NewFile(bSuccess);
}

void TrovelHost::onLoadFile(QString &sFileName, qint16 &bSuccess)
{
    emit LoadFile(sFileName, bSuccess);
}

void TrovelHost::onSaveFile(QString &sFileName, qint16 &bSuccess)
{
    emit SaveFile(sFileName, bSuccess);
}

void TrovelHost::onFont(QString &FontName, qint16 &FontBold, qint16 &FontItalic, qint16 &FontSize)
{
    emit Font(FontName, FontBold, FontItalic, FontSize);
}

bool TrovelHost::call(const char *method) const
{
    if (m_control == nullptr) {
        return false;
    }
    qint16 result = 0;
    // If the method does not exist or the call fails, result stays 0 and the call counts as false.
    // Any nonzero result counts as true, so the control's -1 turns into true.
    QMetaObject::invokeMethod(m_control, method, Qt::DirectConnection, Q_RETURN_ARG(qint16, result));
    return result != 0;
}

void TrovelHost::setControlProperty(const char *name, const QString &value)
{
    if (m_control != nullptr) {
        // If the control declares no such property, setProperty adds a dynamic property of that
        // name instead.
        m_control->setProperty(name, value);
    }
}

void TrovelHost::setFileFilter(const QString &filter)
{
    setControlProperty("FileFilter", filter);
}

void TrovelHost::setDefExtension(const QString &extension)
{
    setControlProperty("DefExtension", extension);
}

void TrovelHost::setDirPath(const QString &folder)
{
    setControlProperty("DirPath", folder);
}

QString TrovelHost::GetFileName() const
{
    QString name;
    if (m_control != nullptr) {
        QMetaObject::invokeMethod(m_control, "GetFileName", Qt::DirectConnection,
                                  Q_RETURN_ARG(QString, name));
    }
    return name;
}

QString TrovelHost::GetFileTitle() const
{
    QString title;
    if (m_control != nullptr) {
        QMetaObject::invokeMethod(m_control, "GetFileTitle", Qt::DirectConnection,
                                  Q_RETURN_ARG(QString, title));
    }
    return title;
}

bool TrovelHost::GetModified() const
{
    return call("GetModified");
}

void TrovelHost::SetModified(bool modified)
{
    if (m_control != nullptr) {
        QMetaObject::invokeMethod(m_control, "SetModified", Qt::DirectConnection,
                                  Q_ARG(qint16, modified ? qint16(-1) : qint16(0)));
    }
}

bool TrovelHost::FileNew()
{
    return call("FileNew");
}

bool TrovelHost::FileOpen()
{
    return call("FileOpen");
}

bool TrovelHost::FileSave()
{
    return call("FileSave");
}

bool TrovelHost::FileSaveAs()
{
    return call("FileSaveAs");
}

bool TrovelHost::FileSaveIfModified()
{
    // Without its control the window has nothing it could save: it may close.
    return m_control == nullptr || call("FileSaveIfModified");
}

void TrovelHost::LetPathFileName(const QString &path)
{
    if (m_control != nullptr) {
        QMetaObject::invokeMethod(m_control, "LetPathFileName", Qt::DirectConnection, Q_ARG(QString, path));
    }
}

void TrovelHost::ChooseFont()
{
    if (m_control == nullptr) {
        return;
    }
    // The try only catches a C++ exception thrown synchronously out of the direct call.
    try {
        QMetaObject::invokeMethod(m_control, "ChooseFont", Qt::DirectConnection);
    } catch (const std::exception &) {
        // A cancelled font dialog reports itself as an error: nothing is to be done.
    }
}

} // namespace letter
