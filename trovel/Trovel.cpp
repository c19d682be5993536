/*
 * Keeps one document's identity (path, title, modified flag) and runs its file commands without
 * ever touching the document's content. New, Open and Save As first pass through
 * FileSaveIfModified, then the shared CommonDialog where one is needed, then raiseEvent, which
 * emits the signal whose slot does the work and reports through bSuccess. The control's state
 * changes only after that report is success. chooseFile turns on the dialog's cancelError and
 * never turns it off, so that a cancel arrives as a TrovelError, which fileDialogFailed then
 * silences. The stored properties go through readProperties and writeProperties, which measure
 * against the defaults.
 */
#include "trovel/Trovel.h"

#include "components/ui/Dialogs.h"
#include "components/ui/WaitCursor.h"
#include "trovel/CommonDialog.h"
#include "trovel/TrovelError.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString caption = u"Trovel"_s;

qint16 toVariant(bool value)
{
    // Turns a C++ bool into the automation Booleans the interface uses: true gives -1, false gives
    // 0.
    return value ? Trovel::VariantTrue : Trovel::VariantFalse;
}

// The control's picture: a page with a folded corner, 16 by 16 pixels.
QPixmap pagePicture()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    const QPoint page[] = {{2, 0}, {10, 0}, {14, 4}, {14, 15}, {2, 15}};
    p.drawPolygon(page, std::size(page));
    p.drawPolyline(QPolygon({{10, 0}, {10, 4}, {14, 4}}));
    p.setPen(Qt::darkGray);
    // Draws three text lines inside the page, at y = 7, 9 and 11; y = 13 passes 12 and ends the
    // loop.
    for (int y = 7; y <= 12; y += 2) {
        p.drawLine(4, y, 12, y);
    }
    return pixmap;
}

} // namespace

QString Trovel::defaultFileFilter()
{
    return u"All Files (*.*)|*.*"_s;
}

QString Trovel::defaultDefExtension()
{
    // CommonDialog's extensionToAdd turns "*" into no extension, so by default Save As adds
    // nothing to a name typed without one.
    return u"*"_s;
}

// Both children have this control as parent, which is what deletes them; the destructor needs
// nothing more.
Trovel::Trovel(QWidget *parent)
    : QWidget(parent), m_cmnDlg(new CommonDialog(this)), m_image(new QLabel(this)),
      m_fileFilter(defaultFileFilter()), m_defExtension(defaultDefExtension())
{
    m_image->setObjectName(u"Image1"_s);
    m_image->setPixmap(pagePicture());
    m_image->setFixedSize(16, 16);
    // The control always measures what its picture measures.
    setFixedSize(m_image->size());
}

Trovel::~Trovel() = default;

void Trovel::setFileFilter(const QString &value)
{
    m_fileFilter = value;
    // The host's generic notice, with the property's name, comes before the property's own notify
    // signal.
    emit propertyChanged(u"FileFilter"_s);
    emit fileFilterChanged();
}

void Trovel::setDefExtension(const QString &value)
{
    m_defExtension = value;
    emit propertyChanged(u"DefExtension"_s);
    emit defExtensionChanged();
}

void Trovel::setDirPath(const QString &value)
{
    m_dirPath = value;
    emit propertyChanged(u"DirPath"_s);
    emit dirPathChanged();
}

void Trovel::SetModified(qint16 bModified)
{
    // Any value other than VariantFalse counts as true: SetModified(1) makes GetModified return
    // -1.
    m_modified = bModified != VariantFalse;
}

qint16 Trovel::GetModified() const
{
    return toVariant(m_modified);
}

bool Trovel::raiseEvent(Event event, const QString &fileName)
{
    ui::WaitCursor wait;
    // Starts as success, so a handler that leaves it alone, or no connected slot at all, lets the
    // command go on.
    qint16 bSuccess = VariantTrue;
    // The handler gets a copy: what it does with the name does not rename the document.
    QString name = fileName;
    try {
        switch (event) {
        case Event::NewFile: emit NewFile(bSuccess); break;
        case Event::LoadFile: emit LoadFile(name, bSuccess); break;
        case Event::SaveFile: emit SaveFile(name, bSuccess); break;
        }
    } catch (...) {
        // An error inside the host's handler is ignored: bSuccess as the handler left it decides.
    }
    return bSuccess != VariantFalse;
}

qint16 Trovel::FileSaveIfModified()
{
    if (!m_modified) {
        return VariantTrue;
    }
    // Yes runs FileSave, which may turn into Save As and fail; any answer other than Yes or No
    // cancels the caller's command.
    switch (ui::msgBox(u"Save changes to '"_s + m_fileTitle + u"'?"_s, ui::Buttons::YesNoCancel,
                       ui::Icon::None, caption, 1)) {
    case ui::Answer::Yes: return FileSave();
    case ui::Answer::No: return VariantTrue;
    default: return VariantFalse;
    }
}

qint16 Trovel::FileNew()
{
    if (FileSaveIfModified() == VariantFalse) {
        return VariantFalse;
    }
    // The host may refuse the New; the document then keeps its name and its modified flag.
    if (!raiseEvent(Event::NewFile, {})) {
        return VariantFalse;
    }
    m_fileTitle = u"Untitled"_s;
    m_fileName.clear();
    m_modified = false;
    return VariantTrue;
}

qint16 Trovel::fileDialogFailed(const std::exception &error, const QString &message)
{
    // A cancelled dialog is silent; anything else is told, and the command fails.
    const auto *e = dynamic_cast<const TrovelError *>(&error);
    // A non-TrovelError (a failed allocation, say) is always told, just like a TrovelError of any
    // other number.
    if (e == nullptr || e->number() != TrovelError::CancelNumber) {
        ui::msgBox(message + QString::fromUtf8(error.what()), ui::Buttons::OK, ui::Icon::None, caption);
    }
    return VariantFalse;
}

qint16 Trovel::FileOpen()
{
    if (FileSaveIfModified() == VariantFalse) {
        return VariantFalse;
    }
    // The Open dialog proposes no name, because chooseFile clears fileName when not saving.
    return chooseFile(Event::LoadFile);
}

qint16 Trovel::FileSave()
{
    // A document with no path yet cannot be saved in place, so the user picks one.
    if (m_fileName.isEmpty()) {
        return FileSaveAs();
    }
    if (!raiseEvent(Event::SaveFile, m_fileName)) {
        return VariantFalse;
    }
    // Cleared only once the handler has written the document; a failed write leaves it modified.
    m_modified = false;
    return VariantTrue;
}

qint16 Trovel::FileSaveAs()
{
    return chooseFile(Event::SaveFile);
}

qint16 Trovel::chooseFile(Event event)
{
    const bool saving = event == Event::SaveFile;
    try {
        m_cmnDlg->fileName = saving ? m_fileName : QString();
        m_cmnDlg->filter = m_fileFilter;
        m_cmnDlg->defaultExt = m_defExtension;
        // An empty DirPath keeps whatever folder an earlier call gave the dialog.
        if (!m_dirPath.isEmpty()) {
            m_cmnDlg->initDir = m_dirPath;
        }
        // The return values of showSave and showOpen are not checked: with this flag on they
        // return true or throw. The flag stays on afterwards, and this is why ChooseFont's cancel
        // starts to throw once a file dialog has run.
        m_cmnDlg->cancelError = true;
        if (saving) {
            m_cmnDlg->showSave();
        } else {
            m_cmnDlg->showOpen();
        }
        // The handler may use the dialog again: keep what was chosen here.
        const QString path = m_cmnDlg->fileName;
        const QString title = m_cmnDlg->fileTitle;
        // The name and title change only when the handler succeeds; a failed load or save leaves
        // the old document's identity.
        if (!raiseEvent(event, path)) {
            return VariantFalse;
        }
        m_fileTitle = title;
        m_fileName = path;
        m_modified = false;
        return VariantTrue;
    } catch (const std::exception &error) {
        return fileDialogFailed(error, saving ? u"Error saving file : "_s : u"Error opening file : "_s);
    }
}

void Trovel::ChooseFont()
{
    // A cancel while the dialog reports none applies nothing: the user chose no font.
    if (!m_cmnDlg->showFont()) {
        return;
    }
    const QFont &chosen = m_cmnDlg->font;
    // Whole points, a half going to the even neighbour (10.5 gives 10, 11.5 gives 12).
    const double points = std::nearbyint(chosen.pointSizeF());
    // The negated form also rejects NaN, because every comparison with NaN is false.
    if (!(points >= std::numeric_limits<qint16>::min() && points <= std::numeric_limits<qint16>::max())) {
        throw TrovelError(6, u"Overflow"_s);
    }
    QString fontName = chosen.family();
    qint16 fontBold = toVariant(chosen.bold());
    qint16 fontItalic = toVariant(chosen.italic());
    auto fontSize = static_cast<qint16>(points);
    // The slot receives references to these locals; whatever it writes into them is dropped.
    emit Font(fontName, fontBold, fontItalic, fontSize);
}

void Trovel::LetPathFileName(const QString &NewFileName)
{
    // The title receives the whole path here, not just the file name as after a dialog.
    m_fileName = NewFileName;
    m_fileTitle = NewFileName;
}

void Trovel::readProperties(const QVariantMap &bag)
{
    // Starting from the defaults means a key missing from the bag resets its property and does not
    // leave it unchanged.
    QString filter = defaultFileFilter();
    QString extension = defaultDefExtension();
    bool readable = true;
    const auto read = [&](const QString &key, QString &into) {
        const auto it = bag.constFind(key);
        if (it == bag.cend()) {
            return;
        }
        // A single non-text entry sends both properties back to their defaults below, even one
        // that read well.
        if (it->typeId() != QMetaType::QString) {
            readable = false;
            return;
        }
        into = it->toString();
    };
    read(u"FileFilter"_s, filter);
    read(u"DefExtension"_s, extension);
    if (!readable) {
        filter = defaultFileFilter();
        extension = defaultDefExtension();
    }
    // Compared before assignment, so each notify fires only on a real change; propertyChanged is
    // not emitted here.
    const bool filterChanged = filter != m_fileFilter;
    const bool extensionChanged = extension != m_defExtension;
    m_fileFilter = filter;
    m_defExtension = extension;
    if (filterChanged) {
        emit fileFilterChanged();
    }
    if (extensionChanged) {
        emit defExtensionChanged();
    }
}

QVariantMap Trovel::writeProperties() const
{
    QVariantMap bag;
    // Missing keys are read back as defaults, so leaving them out still restores the same values.
    if (m_fileFilter != defaultFileFilter()) {
        bag.insert(u"FileFilter"_s, m_fileFilter);
    }
    if (m_defExtension != defaultDefExtension()) {
        bag.insert(u"DefExtension"_s, m_defExtension);
    }
    return bag;
}

QWidget *trovel_create(QWidget *parent)
{
    // The parent owns the control; with a null parent the caller must delete it.
    return new Trovel(parent);
}
