/*
 * Runs the contacts main window: a form of contact boxes bound through Data1 to the contacts
 * table, a grid that shows the correspondence log of the contact shown through the hidden Data2,
 * and the hidden Data3 over the sales table. The constructor builds the controls and menus,
 * creates the platform window so the key filter can be installed, and only then calls Form_Load,
 * which reads the last database path from the registry and binds all three controls to one shared
 * ContactDocument in bindTo. Add, Update, Delete, Find and the Validate step share the flags
 * m_adding, m_updated and m_searching and the bookmark m_found, which decide which record a save
 * or delete acts on. Other windows reach the form only through port(), whose ContactsPort goes
 * through frmDocument::instance() on every call. The File menu opens, closes, creates, compacts
 * and repairs databases, and Form_Unload stores the open path back in the registry.
 */
#include "contacts/frmDocument.h"

#include "components/basic/BasicError.h"
#include "components/basic/Text.h"
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "components/data/widget/BoundGrid.h"
#include "components/data/widget/DataControl.h"
#include "components/help/Help.h"
#include "components/ui/WaitCursor.h"
#include "contacts/ContactSearch.h"
#include "contacts/CorrespondenceLog.h"
#include "contacts/frmSalesHistory.h"
#include "shell/api/LetterWindow.h"
#include "shell/api/ProgramState.h"
#include "shell/api/QuoteWorkspace.h"
#include "shell/api/Tutorial.h"
#include "shell/api/UserRecord.h"
#include "shell/common/AppContext.h"
#include "shell/common/ProgramPicture.h"
#include "shell/common/SharedRegistries.h"
#include "shell/common/WindowPlace.h"
#include "shell/documents/ContactDocument.h"
#include "shell/widgets/MaskEdBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;
using basic::kCr;
using basic::kCrLf;

// The maker's real address is for the owner to fill in; a reserved name stands for it until then.
const QString frmDocument::kHomePage = u"https://www.varnol.example/"_s;

namespace {

// Sizes below are given in twips and turned into pixels by integer division: 3735 twips is 249
// pixels, and 1455 twips is 97.
constexpr int kTwipsPerPixel = 15;
// Light yellow: the colour of every contact box.
const QColor kBoxColour(0xFF, 0xFF, 0xC0);

// The grid's columns.
enum GridColumns : int {
    // Indices of the nine grid columns in the order of the captions built in buildControls; each
    // caption is also the field name its column is bound to.
    ColFirst = 0,
    ColLast = 1,
    ColKind = 2,
    ColVia = 3,
    ColDate = 4,
    ColRegarding = 5,
    ColPath = 6,
    ColSale = 7,
    ColPO = 8,
};

// Shown by saveContact and Data1_Validate when a contact being added fails boxesHoldMinimum.
QString minimumEntry()
{
    return u"As a minimum, you must enter the First name, Last name, and Phone number of your client"_s +
           kCr + u" before your new record can be saved."_s;
}

// Shown by openLoggedQuote when the quote workspace reports tableFull().
const QString kChildLimit = u"You can only have a maximum of 10 Childforms."_s;

// --- Pictures of the correspondence grid ---

QIcon keyCapPicture()
{
    // A key of a keyboard seen from above: its sides, and its lighter top face.
    QPixmap pixmap(32, 32);
    // The transparent fill leaves only the drawn shapes visible in the grid cell.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 70), 1.5));
    p.setBrush(QColor(150, 155, 170));
    p.drawRoundedRect(QRectF(2, 3, 28, 27), 5, 5);
    p.setPen(QPen(QColor(110, 115, 130), 1));
    p.setBrush(QColor(235, 237, 245));
    p.drawRoundedRect(QRectF(6, 5, 20, 18), 4, 4);
    p.setPen(QPen(QColor(90, 95, 110), 2));
    p.drawLine(QPointF(11, 14), QPointF(21, 14));
    p.end();
    return QIcon(pixmap);
}

// The envelope is a rectangle with two lines from its top corners that meet at (16, 18) and draw
// the flap.
QIcon envelopePicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 90, 40), 1.5));
    p.setBrush(QColor(250, 235, 190));
    const QRectF body(3, 8, 26, 17);
    p.drawRect(body);
    p.drawLine(body.topLeft(), QPointF(16, 18));
    p.drawLine(body.topRight(), QPointF(16, 18));
    p.end();
    return QIcon(pixmap);
}

// The folder's back and tab are drawn first, then a lighter, slanted front flap over them; this
// picture becomes the button of the Kind column.
QIcon openFolderPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 20), 1.5));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(3, 9, 22, 17));
    p.drawRect(QRectF(3, 6, 9, 4));
    p.setBrush(QColor(255, 225, 120));
    const QPointF flap[] = {{7, 14}, {30, 14}, {25, 26}, {3, 26}};
    p.drawPolygon(flap, 4);
    p.end();
    return QIcon(pixmap);
}

// Each picture is drawn only once, on the first call, and kept in a static. A null kind or any
// kind other than the three logged kinds gets an empty icon; a quote and an e-mail share the key
// cap, and a letter gets the envelope.
QIcon kindPicture(const QVariant &value)
{
    static const QIcon keyCap = keyCapPicture();
    static const QIcon envelope = envelopePicture();
    if (value.isNull()) {
        return {};
    }
    switch (value.toInt()) {
    case contacts::LoggedQuote:
    case contacts::LoggedEMail: return keyCap;
    case contacts::LoggedLetter: return envelope;
    default: return {};
    }
}

// A null value reads as an empty string; any other value is read with QVariant::toString.
QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The key code a key press stands for: the digits of the main row as '0' to '9', the keypad's
// digits apart from them (96 to 105), any other key by its own code.
int keyCodeOf(const QKeyEvent *e)
{
    // Keypad 5 gives 96 + 5 = 101, while the 5 of the main row keeps Qt::Key_5, which is the code
    // of '5'. Any other key keeps only its low 16 bits, so Qt::Key_Return (0x01000004) gives 4.
    // The result is fed to m_egg.Char in eventFilter.
    const int key = e->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return (e->modifiers() & Qt::KeypadModifier) ? 96 + (key - Qt::Key_0) : key;
    }
    return key & 0xffff;
}

} // namespace

// The port through which the other windows reach the contacts window; every use loads it first.
class ContactsPort final : public Correspondence {
public:
    // instance() yields the contacts window; showing, raising and activating it brings it to the
    // front even when it was hidden or behind another window.
    void Show() override
    {
        frmDocument &w = frmDocument::instance();
        w.show();
        w.raise();
        w.activateWindow();
    }
    std::shared_ptr<ContactDocument> document() override { return frmDocument::instance().document(); }
    ContactShown CurrentContact() override { return frmDocument::instance().CurrentContact(); }
    void AddRecordToCorrespondence(int i, const QString &pf) override
    {
        frmDocument::instance().AddRecordToCorrespondence(i, pf);
    }
};

// A single ContactsPort is made on the first call and is then returned to every caller.
Correspondence &frmDocument::port()
{
    static ContactsPort port;
    return port;
}

// The window's icon is the program picture drawn 64 pixels wide with a letter on a green ground.
QIcon contactsIcon()
{
    return QIcon(programPicture(64, u"C"_s, QColor(0, 110, 60)));
}

// WA_DeleteOnClose is cleared so that closing the window does not delete the object. The order
// matters: buildControls makes the widgets that the menu slots and Form_Load use, create() is
// needed before windowHandle() returns a platform window that can take the filter, and Form_Load
// binds the controls that exist by then.
frmDocument::frmDocument()
{
    setObjectName(u"frmDocument"_s);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(u"Varnol  "_s + contactsWindowName());
    setWindowIcon(contactsIcon());
    // The title bar offers minimize and close buttons but no maximize button.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint |
                    Qt::WindowCloseButtonHint | Qt::WindowTitleHint) &
                   ~Qt::WindowMaximizeButtonHint);
    buildControls();
    buildMenus();
    // The window sees every key before its controls (the key sequence of the notice): keys reach
    // the window's own platform window first.
    create();
    if (QWindow *window = windowHandle()) {
        window->installEventFilter(this);
    }
    Form_Load();
}

frmDocument::~frmDocument()
{
    m_rstFind.reset();
}

// The Record menu items call the same slots as the four buttons, so both paths behave alike; the
// letter item is the only one whose enabled state changes at run time.
void frmDocument::buildMenus()
{
    QMenu *file = addMenu(nullptr, u"mnuFile"_s, u"File"_s);
    addItem(file, u"mnuFileCreateNewDatabase"_s, u"Create New Database"_s,
            &frmDocument::mnuFileCreateNewDatabase_Click);
    addItem(file, u"mnuFileOpenDatabase"_s, u"Open Database"_s, &frmDocument::mnuFileOpenDatabase_Click);
    addItem(file, u"mnuFileCloseDatabase"_s, u"Close Database"_s, &frmDocument::mnuFileCloseDatabase_Click);
    QMenu *maintenance = addMenu(file, u"mnuFileDBMaintenance"_s, u"DBMaintenance"_s);
    addItem(maintenance, u"mnuFileDBMaintenanceDBRepair"_s, u"DBRepair"_s,
            &frmDocument::mnuFileDBMaintenanceDBRepair_Click);
    addItem(maintenance, u"mnuFileDBMaintenanceDBCompact"_s, u"DBCompact"_s,
            &frmDocument::mnuFileDBMaintenanceDBCompact_Click);
    file->addSeparator();
    addItem(file, u"mnuFileExit"_s, u"Exit"_s, &frmDocument::mnuFileExit_Click);

    QMenu *action = addMenu(nullptr, u"mnuAction"_s, u"Action"_s);
    addItem(action, u"mnuActionWriteAQuote"_s, u"Write A Quote"_s, &frmDocument::mnuActionWriteAQuote_Click);
    QAction *letter = addItem(action, u"mnuActionWriteACoverLetter"_s, u"Write A Cover Letter"_s,
                              &frmDocument::mnuActionWriteACoverLetter_Click);
    addItem(action, u"mnuActionCreateAVarnolSourceFile"_s, u"Create a Varnol Source File"_s,
            &frmDocument::mnuActionCreateAVarnolSourceFile_Click);
    addItem(action, u"mnuActionViewSalesHistory"_s, u"View Sales History"_s,
            &frmDocument::mnuActionViewSalesHistory_Click);
    // A cover letter needs the letter window, which not every build offers.
    connect(action, &QMenu::aboutToShow, this,
            [letter] { letter->setEnabled(programState().port<LetterWindow>() != nullptr); });
    // Setting the state once here makes it right before the menu is first opened; the aboutToShow
    // handler then checks it again at every opening, because the letter window port is looked up
    // afresh each time.
    letter->setEnabled(programState().port<LetterWindow>() != nullptr);

    QMenu *setup = addMenu(nullptr, u"mnuSetup"_s, u"Setup"_s);
    addItem(setup, u"mnuSetupUserInfo"_s, u"User Info"_s, &frmDocument::mnuSetupUserInfo_Click);

    QMenu *record = addMenu(nullptr, u"mnuRecord"_s, u"Record"_s);
    addItem(record, u"mnuRecordAdd"_s, u"Add"_s, &frmDocument::cmdAdd_Click);
    addItem(record, u"mnuRecordUpdate"_s, u"Update"_s, &frmDocument::cmdUpdate_Click);
    addItem(record, u"mnuRecordDelete"_s, u"Delete"_s, &frmDocument::cmdDelete_Click);
    addItem(record, u"mnuRecordFind"_s, u"Find"_s, &frmDocument::cmdFind_Click);

    QMenu *help = addMenu(nullptr, u"mnuHelp"_s, u"Help"_s);
    addItem(help, u"mnuHelpSearch"_s, u"Search For Help On..."_s, &frmDocument::mnuHelpSearch_Click);
    addItem(help, u"mnuHelpQuickStartTutorial"_s, u"Quick Start Tutorial..."_s,
            &frmDocument::mnuHelpQuickStartTutorial_Click);
    addItem(help, u"mnuHelpKVTWebHomePage"_s, u"KVT Web Home Page"_s,
            &frmDocument::mnuHelpKVTWebHomePage_Click);
}

// Lays out the window's widgets, binds each contact box to its Data1 field, sets up the grid's
// columns over Data2, and connects the buttons, the last-name box and Data1's moves to their
// handlers. Data2 and Data3 stay hidden, because only their records are used.
void frmDocument::buildControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(u"Body"_s);
    setCentralWidget(central);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(8, 4, 8, 8);
    outer->setSpacing(6);

    // Integer division, so any fraction of a pixel is dropped: 1695 twips gives 113 pixels.
    auto twips = [](int t) { return t / kTwipsPerPixel; };
    // Makes a new line edit unless one is passed in, as the phone and fax MaskEdBoxes are; every
    // box gets the light-yellow base colour.
    auto box = [&](const QString &name, int widthTwips, QLineEdit *e = nullptr) {
        if (e == nullptr) {
            e = new QLineEdit(central);
        }
        e->setObjectName(name);
        e->setMinimumWidth(twips(widthTwips));
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, kBoxColour);
        e->setPalette(pal);
        return e;
    };
    auto label = [&](const QString &name, const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption.trimmed(), central);
        l->setObjectName(name);
        l->setBuddy(buddy);
        return l;
    };
    auto button = [&](const QString &name, const QString &caption, QStyle::StandardPixmap picture) {
        auto *b = new QPushButton(style()->standardIcon(picture), caption, central);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };

    // Top: the title, the navigation bar and the four record buttons.
    auto *top = new QGridLayout();
    top->setHorizontalSpacing(6);
    m_label15 = new QLabel(u"Contacts"_s, central);
    m_label15->setObjectName(u"Label15"_s);
    QFont big = m_label15->font();
    big.setPointSizeF(13.5);
    m_label15->setFont(big);
    m_data1 = new data::DataControl(central);
    m_data1->setObjectName(u"Data1"_s);
    m_data1->setMinimumWidth(twips(3735));
    m_cmdAdd = button(u"cmdAdd"_s, u"&Add"_s, QStyle::SP_FileDialogNewFolder);
    m_cmdUpdate = button(u"cmdUpdate"_s, u"&Update"_s, QStyle::SP_DialogSaveButton);
    m_cmdDelete = button(u"cmdDelete"_s, u"&Delete"_s, QStyle::SP_TrashIcon);
    m_cmdFind = button(u"cmdFind"_s, u"&Find"_s, QStyle::SP_FileDialogContentsView);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    for (QPushButton *b : {m_cmdAdd, m_cmdUpdate, m_cmdDelete, m_cmdFind}) {
        buttons->addWidget(b);
    }
    top->addWidget(m_label15, 0, 0, 1, 2);
    top->addWidget(m_data1, 1, 1);
    top->addLayout(buttons, 1, 3, Qt::AlignRight);
    // Column 0 is at least 1080 / 15 - 12 = 60 pixels wide.
    top->setColumnMinimumWidth(0, twips(1080) - 12);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(2, 0);
    top->setColumnStretch(3, 1);
    outer->addLayout(top);

    // The contact: two columns of labelled boxes.
    m_txtCompany = box(u"txtCompany"_s, 3735);
    m_txtFirst = box(u"txtFirst"_s, 1455);
    m_txtLast = box(u"txtLast"_s, 1695);
    m_txtTitle = box(u"txtTitle"_s, 3735);
    m_txtDepartment = box(u"txtDepartment"_s, 3735);
    m_mskPhone = box(u"mskPhone"_s, 3735, new MaskEdBox(central));
    m_mskFax = box(u"mskFax"_s, 3735, new MaskEdBox(central));
    m_txtAddress1 = box(u"txtAddress1"_s, 3615);
    m_txtAddress2 = box(u"txtAddress2"_s, 3615);
    m_txtCity = box(u"txtCity"_s, 3615);
    m_txtProvState = box(u"txtProvState"_s, 1215);
    m_txtPCodeZip = box(u"txtPCodeZip"_s, 1455);
    m_txtCountry = box(u"txtCountry"_s, 3615);
    m_txtEMail = box(u"txtEMail"_s, 3615);
    // Both boxes take ten digits laid out as (000) 000-0000, and an underscore shows each blank
    // place.
    for (QLineEdit *phone : {m_mskPhone, m_mskFax}) {
        phone->setInputMask(u"(000) 000-0000;_"_s);
    }
    m_cmdEMailSent = button(u"cmdEMailSent"_s, u"E-Mail Sent"_s, QStyle::SP_DialogApplyButton);
    m_cmdEMailSent->setEnabled(false);

    auto *fields = new QGridLayout();
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(6);
    auto *names = new QHBoxLayout();
    names->setSpacing(6);
    // The stretch factors are the boxes' widths in twips, so the two name boxes share any extra
    // room in the ratio 1455 to 1695.
    names->addWidget(m_txtFirst, 1455);
    names->addWidget(label(u"Label13"_s, u"Last "_s, m_txtLast));
    names->addWidget(m_txtLast, 1695);
    auto *region = new QHBoxLayout();
    region->setSpacing(6);
    region->addWidget(m_txtProvState, 1215);
    region->addWidget(label(u"Label10"_s, u"Postal Code/Zip"_s, m_txtPCodeZip));
    region->addWidget(m_txtPCodeZip, 1455);
    auto *sent = new QHBoxLayout();
    sent->addWidget(m_cmdEMailSent);
    sent->addStretch(1);

    fields->addWidget(label(u"Label1"_s, u"Company "_s, m_txtCompany), 0, 0);
    fields->addWidget(m_txtCompany, 0, 1);
    fields->addWidget(label(u"Label2"_s, u"First "_s, m_txtFirst), 1, 0);
    fields->addLayout(names, 1, 1);
    fields->addWidget(label(u"Label3"_s, u"Title "_s, m_txtTitle), 2, 0);
    fields->addWidget(m_txtTitle, 2, 1);
    fields->addWidget(label(u"Label4"_s, u"Department"_s, m_txtDepartment), 3, 0);
    fields->addWidget(m_txtDepartment, 3, 1);
    fields->addWidget(label(u"Label5"_s, u"Phone"_s, m_mskPhone), 4, 0);
    fields->addWidget(m_mskPhone, 4, 1);
    fields->addWidget(label(u"Label6"_s, u"Fax"_s, m_mskFax), 5, 0);
    fields->addWidget(m_mskFax, 5, 1);

    fields->addWidget(label(u"Label7"_s, u"Address "_s, m_txtAddress1), 0, 3);
    fields->addWidget(m_txtAddress1, 0, 4);
    fields->addWidget(m_txtAddress2, 1, 4);
    fields->addWidget(label(u"Label8"_s, u"City"_s, m_txtCity), 2, 3);
    fields->addWidget(m_txtCity, 2, 4);
    fields->addWidget(label(u"Label9"_s, u"Province/State"_s, m_txtProvState), 3, 3);
    fields->addLayout(region, 3, 4);
    fields->addWidget(label(u"Label11"_s, u"Country"_s, m_txtCountry), 4, 3);
    fields->addWidget(m_txtCountry, 4, 4);
    fields->addWidget(label(u"Label12"_s, u"E-Mail Address"_s, m_txtEMail), 5, 3);
    fields->addWidget(m_txtEMail, 5, 4);
    fields->addLayout(sent, 6, 4);
    fields->setColumnMinimumWidth(2, 12);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(4, 1);
    outer->addLayout(fields);

    auto *line = new QFrame(central);
    line->setObjectName(u"Line1"_s);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);

    // The correspondence of the contact shown.
    m_label14 = new QLabel(u" Correspondence"_s, central);
    m_label14->setObjectName(u"Label14"_s);
    m_label14->setFont(big);
    m_data2 = new data::DataControl(central);
    m_data2->setObjectName(u"Data2"_s);
    m_data2->hide();
    m_data3 = new data::DataControl(central);
    m_data3->setObjectName(u"Data3"_s);
    m_data3->setCaption(u"Data3"_s);
    m_data3->hide();
    outer->addWidget(m_label14);

    m_grid = new data::BoundGrid(central);
    m_grid->setObjectName(u"TDBGrid1"_s);
    m_grid->setMinimumHeight(twips(1695));
    std::vector<data::GridColumn> columns(9);
    const QStringList captions{u"First"_s,         u"Last"_s,          u"Quote/Letter"_s,
                               u"Via"_s,           u"Date"_s,          u"Regarding"_s,
                               u"Path/FileName"_s, u"SaleIndicator"_s, u"ClientPONumber"_s};
    // The columns a user reads fit the window: each as wide as its texts, and the file's path
    // reaching the right edge, cut at its start so the file name shows. The contact's name is the
    // one shown above, so its two columns are not repeated on every row.
    const QFontMetrics metrics(m_grid->font());
    const auto fits = [&metrics](const QString &text, int extra) {
        return metrics.horizontalAdvance(text) + extra;
    };
    // Each width is the pixel width of a sample text in the grid's font plus a fixed margin, so
    // the columns follow the user's font size.
    const int widths[] = {
        fits(u"Christopher"_s, 12),    fits(u"Christopher"_s, 12),     fits(captions.at(ColKind), 16),
        fits(u"Snail Mail"_s, 28),     fits(u"Mmm/00/0000"_s, 14),     fits(u"Regarding the quote"_s, 12),
        fits(u"Data/QUOTE.VTS"_s, 12), fits(captions.at(ColSale), 16), fits(captions.at(ColPO), 16)};
    for (int i = 0; i < 9; ++i) {
        columns[i].caption = captions.at(i);
        columns[i].field = captions.at(i);
        columns[i].width = widths[i];
    }
    // The path column takes whatever width is left and loses characters at its start, so the file
    // name at its end stays in view.
    columns[ColPath].fill = true;
    columns[ColPath].elide = Qt::ElideLeft;
    columns[ColKind].picture = kindPicture;
    columns[ColKind].button = openFolderPicture();
    // The Via cell offers these three values; a click on its button opens this list rather than a
    // logged document.
    columns[ColVia].valueList = {u"Snail Mail"_s, u"E-Mail"_s, u"Fax"_s};
    m_grid->setColumns(std::move(columns));
    m_grid->setColumnHidden(ColFirst, true);
    m_grid->setColumnHidden(ColLast, true);
    m_grid->setDataControl(m_data2);
    outer->addWidget(m_grid, 1);

    m_data1->bind(m_txtCompany, u"Company"_s);
    m_data1->bind(m_txtFirst, u"First"_s);
    m_data1->bind(m_txtLast, u"Last"_s);
    m_data1->bind(m_txtTitle, u"Title"_s);
    m_data1->bind(m_txtDepartment, u"Department"_s);
    // The first function turns a stored phone value into its digits for the mask, and the second
    // turns the typed text back into the stored form; phone and fax share the same pair.
    const data::BoxFormat phone{
        [](const QVariant &v) { return contacts::phoneDigits(textOf(v)); },
        [](const QString &text) { return QVariant(contacts::phoneStoredText(text)); }};
    m_data1->bind(m_mskPhone, u"Phone"_s, phone);
    m_data1->bind(m_mskFax, u"Fax"_s, phone);
    m_data1->bind(m_txtAddress1, u"Address1"_s);
    m_data1->bind(m_txtAddress2, u"Address2"_s);
    m_data1->bind(m_txtCity, u"City"_s);
    m_data1->bind(m_txtProvState, u"Province/State"_s);
    m_data1->bind(m_txtPCodeZip, u"Postal Code/Zip"_s);
    m_data1->bind(m_txtCountry, u"Country"_s);
    m_data1->bind(m_txtEMail, u"E-Mail Address"_s);
    // Data1 calls the handler before it leaves or stores a record; the handler can set the action
    // to Cancel to keep Data1 where it is.
    m_data1->setValidateHandler([this](int &action, int save) { Data1_Validate(action, save); });

    connect(m_cmdAdd, &QPushButton::clicked, this, &frmDocument::cmdAdd_Click);
    connect(m_cmdUpdate, &QPushButton::clicked, this, &frmDocument::cmdUpdate_Click);
    connect(m_cmdDelete, &QPushButton::clicked, this, &frmDocument::cmdDelete_Click);
    connect(m_cmdFind, &QPushButton::clicked, this, &frmDocument::cmdFind_Click);
    connect(m_cmdEMailSent, &QPushButton::clicked, this, &frmDocument::cmdEMailSent_Click);
    // Every edit of the last-name box may reload the log; txtLast_Change skips the edits that
    // Data1 makes while it fills the boxes.
    connect(m_txtLast, &QLineEdit::textChanged, this, &frmDocument::txtLast_Change);
    // The log shows the rows of the contact shown: it is read again at every move, also between
    // two contacts of the same last name.
    connect(m_data1, &data::DataControl::repositioned, this, &frmDocument::showLogOfContact);
    connect(m_grid, &data::BoundGrid::ButtonClick, this, &frmDocument::TDBGrid1_ButtonClick);
    // These four boxes have their typed characters filtered in eventFilter, and the e-mail box
    // also opens the mail program on a double-click.
    for (QLineEdit *filtered : {m_txtFirst, m_txtLast, m_txtEMail, m_txtPCodeZip}) {
        filtered->installEventFilter(this);
    }
    m_txtEMail->setToolTip(u"Double-click to write an e-mail to this client"_s);
}

// --- Load and unload ---

void frmDocument::Form_Load()
{
    // The starting size is 10050 by 7110 twips, which is 670 by 474 pixels. adjustSize then fits
    // the layout, and expandedTo keeps the window at least 670 by 474 before windowplace positions
    // it.
    resize(QSize(10050, 7110) / kTwipsPerPixel);
    adjustSize();
    resize(size().expandedTo(QSize(10050, 7110) / kTwipsPerPixel));
    windowplace::place(this);
    // Six columns are locked, and only Via, Regarding and ClientPONumber stay editable.
    // AddRecordToCorrespondence unlocks these columns while it writes a row and then locks them
    // again.
    m_grid->setLocked(ColFirst, true);
    m_grid->setLocked(ColLast, true);
    m_grid->setLocked(ColKind, true);
    m_grid->setLocked(ColDate, true);
    m_grid->setLocked(ColPath, true);
    m_grid->setLocked(ColSale, true);

    try {
        // The registry entry is named by its program, section and key before RegGet fills Setting.
        // Form_Unload saves the same object later, and it saves only if Appname was set here.
        Registry &reg = RegCurrentDataBase();
        reg.Appname = AppContext::instance().programTitle();
        reg.Section = u"CurrentDataBase"_s;
        reg.Key = u"CurrentDataBaseName"_s;
        reg.RegGet();
        m_dataBasePath = reg.Setting;
        const auto missing = [this] {
            ui::msgBox(u"The file "_s + m_dataBasePath + u" has either been corrupted, moved, or deleted."_s);
        };
        // A stored path that no longer names a file is reported, and no database is opened. An
        // empty stored path falls back to Contacts.mdb in the program's folder, and that file must
        // exist as well.
        if (!m_dataBasePath.isEmpty() && !QFileInfo(m_dataBasePath).isFile()) {
            missing();
            return;
        }
        if (m_dataBasePath.isEmpty()) {
            m_dataBasePath = AppContext::instance().programPath(u"Contacts.mdb"_s);
        }
        if (!QFileInfo(m_dataBasePath).isFile()) {
            missing();
            return;
        }
        QString why;
        // Any failure reason from IsContactDatabase is added on a line of its own below the
        // message.
        if (!contactdb::IsContactDatabase(m_dataBasePath, &why)) {
            ui::msgBox(u"The database you are attempting to open is"_s + kCr +
                           u"is not a valid contact database created by this program!"_s +
                           (why.isEmpty() ? QString() : QString(kCr + why)),
                       ui::Buttons::OK, ui::Icon::Exclamation);
            return;
        }
        // Because captionFirst is false, the caption takes the path only after the three controls
        // have refreshed.
        bindTo(m_dataBasePath, false);
    } catch (const basic::BasicError &e) {
        // The path is cleared so that Form_Unload stores an empty setting, and unbind leaves the
        // controls without a database. A missing table is reported as "<number> description";
        // every other error gets the longer text.
        m_dataBasePath.clear();
        unbind();
        const QString text = e.number() == data::ErrTableNotFound
                                 ? QString(u'<' + QString::number(e.number()) + u"> "_s + e.description())
                                 : QString(u"Error Number: "_s + QString::number(e.number()) +
                                           u"In frmDocument Form_Load Event. "_s + e.description());
        ui::msgBox(text, ui::Buttons::OK, ui::Icon::Critical, u"Form_Load Error"_s);
    }
}

// Binds the window to the database at `path`. It gets the path's document, lets go of the old one,
// connects the log grid to the new document's changes, points Data1, Data2 and Data3 at the
// contacts, correspondence and sales tables, and refreshes all three under a wait cursor. With
// captionFirst the caption names the new path during the refreshes; either way it ends up as
// `path`.
void frmDocument::bindTo(const QString &path, bool captionFirst)
{
    // The new document is fetched before the old one is released, so an exception here leaves the
    // window bound as it was.
    std::shared_ptr<ContactDocument> document = ContactDocument::of(path);
    // The window lets go of the document open before: the one of `path` may be another.
    releaseDocument();
    m_document = std::move(document);
    // The log shows what any window wrote to it (an invoice marks its quote "SOLD").
    connect(m_document.get(), &ContactDocument::correspondenceChanged, m_grid, &data::BoundGrid::reload);
    ContactDocument::bind(m_document, *m_data1, contactdb::ContactsTable().name);
    ContactDocument::bind(m_document, *m_data2, contactdb::CorrespondenceTable().name);
    ContactDocument::bind(m_document, *m_data3, contactdb::SalesTable().name);
    if (captionFirst) {
        m_data1->setCaption(path);
    }
    ui::WaitCursor wait;
    m_data1->Refresh();
    m_data2->Refresh();
    m_data3->Refresh();
    m_data1->setCaption(path);
}

// Every control is given no database and no record source and is then refreshed, so it shows
// nothing. The document goes last, after no control uses it.
void frmDocument::unbind()
{
    for (data::DataControl *control : {m_data1, m_data2, m_data3}) {
        control->setDatabase(nullptr);
        control->setRecordSource({});
        try {
            control->Refresh();
        } catch (const basic::BasicError &) {
            // Releasing a database cannot fail in a way the user could act on.
        }
    }
    releaseDocument();
}

void frmDocument::releaseDocument()
{
    // The Find recordset is read from the document, so it is dropped before the document is.
    m_rstFind.reset();
    if (m_document) {
        // Both the window's and the grid's connections to the released document are removed, so a
        // change in that document no longer reloads the log, and a later bindTo connects the grid
        // only once.
        disconnect(m_document.get(), nullptr, this, nullptr);
        disconnect(m_document.get(), nullptr, m_grid, nullptr);
        m_document.reset();
    }
}

// Closing goes through the letter window first, if there is one; if it refuses to unload, the
// close event is ignored and the window stays.
void frmDocument::closeEvent(QCloseEvent *event)
{
    // An unsaved letter is asked about first: Cancel there keeps the program open.
    if (LetterWindow *letter = programState().port<LetterWindow>(); letter != nullptr && !letter->Unload()) {
        event->ignore();
        return;
    }
    // Form_Unload runs only after the letter window has agreed to close.
    Form_Unload();
    event->accept();
}

// The registry entry gets the open path (empty when no database is open) before the document is
// released. The letter window is told to unload, and the quote workspace port is looked up before
// this window's unload() and told to unload after it.
void frmDocument::Form_Unload()
{
    // A contact being typed is completed (or refused) as when the user leaves it.
    m_data1->closeDown();
    Registry &reg = RegCurrentDataBase();
    reg.Key = u"CurrentDataBaseName"_s;
    reg.Setting = m_dataBasePath;
    if (!reg.Appname.isEmpty()) {
        reg.RegSave();
    }
    releaseDocument();
    if (LetterWindow *letter = programState().port<LetterWindow>()) {
        letter->Unload();
    }
    QuoteWorkspace *workspace = programState().port<QuoteWorkspace>();
    unload();
    // The main window's closing steps end the program, or leave it running after a Cancel.
    if (workspace != nullptr) {
        workspace->Unload();
    }
}

// --- The contact shown ---

QString frmDocument::Data1Caption() const
{
    return m_data1->Caption();
}

// Copies only the name, company, title and address boxes; the department, phone, fax and e-mail
// are not part of ContactShown.
ContactShown frmDocument::CurrentContact() const
{
    ContactShown c;
    c.First = m_txtFirst->text();
    c.Last = m_txtLast->text();
    c.Company = m_txtCompany->text();
    c.Title = m_txtTitle->text();
    c.Address1 = m_txtAddress1->text();
    c.Address2 = m_txtAddress2->text();
    c.City = m_txtCity->text();
    c.ProvState = m_txtProvState->text();
    c.Country = m_txtCountry->text();
    c.PCodeZip = m_txtPCodeZip->text();
    return c;
}

// The order is that of the contact fields: ShowFoundRecord copies field i of the Find recordset
// into box i, and moveToFound matches saved texts to boxes by the same index.
QList<QLineEdit *> frmDocument::contactBoxes() const
{
    return {m_txtCompany,   m_txtFirst,    m_txtLast,     m_txtTitle,    m_txtDepartment,
            m_mskPhone,     m_mskFax,      m_txtAddress1, m_txtAddress2, m_txtCity,
            m_txtProvState, m_txtPCodeZip, m_txtCountry,  m_txtEMail};
}

void frmDocument::setPhoneBox(QLineEdit *box, const QVariant &stored)
{
    // The box shows only the digits of the stored text, which the input mask lays out.
    box->setText(contacts::phoneDigits(textOf(stored)));
}

void frmDocument::ClearFields()
{
    for (QLineEdit *box : contactBoxes()) {
        box->setText(QString());
    }
}

// Fills the boxes from the Find recordset's current row. Clearing first leaves the box of a null
// field empty, not showing the previous contact. The row's bookmark is kept in m_found so that a
// later Update or Delete acts on the found contact.
void frmDocument::ShowFoundRecord()
{
    ClearFields();
    const QList<QLineEdit *> boxes = contactBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        QVariant value;
        try {
            value = m_rstFind->field(i);
        } catch (const basic::BasicError &) {
            // Any other failure ends the copy; the remaining boxes stay empty.
            break;
        }
        if (value.isNull()) {
            continue;
        }
        if (boxes[i] == m_mskPhone || boxes[i] == m_mskFax) {
            setPhoneBox(boxes[i], value);
        } else {
            boxes[i]->setText(value.toString());
        }
    }
    if (m_rstFind->hasCurrent()) {
        m_found = m_rstFind->bookmark();
    }
}

bool frmDocument::boxesHoldMinimum() const
{
    // The phone counts by its digits, since the masked text also holds the mask's brackets, dash
    // and blanks.
    return !m_txtFirst->text().isEmpty() && !m_txtLast->text().isEmpty() &&
           !contacts::phoneDigits(m_mskPhone->text()).isEmpty();
}

void frmDocument::showNoDatabase()
{
    ui::msgBox(noContactDatabaseText(false), ui::Buttons::OK, ui::Icon::Information);
}

// The button's state is changed only when it is enabled.
void frmDocument::disableEMailSent()
{
    if (m_cmdEMailSent->isEnabled()) {
        m_cmdEMailSent->setEnabled(false);
    }
}

// --- Add, Update, Delete and the validate step ---

void frmDocument::cmdAdd_Click()
{
    // The caption is empty exactly when no database is bound: bindTo sets it to the path, and the
    // close and failed-open paths clear it.
    if (Data1Caption().isEmpty()) {
        showNoDatabase();
        return;
    }
    disableEMailSent();
    try {
        // Focus moves to the company box before AddNew, so typing starts in the first field. When
        // AddNew declines, m_adding stays false.
        m_txtCompany->setFocus();
        if (!m_data1->AddNew()) {
            return;
        }
        m_adding = true;
    } catch (const basic::BasicError &e) {
        ui::msgBox(QString::number(e.number()) + kCr + u"Description: "_s + e.description() + kCr +
                   u"There has been an error in attempting to add"_s + kCr +
                   u"a client to the contact database in "_s + contactsWindowName() + u'.');
    }
}

// The Update button and the menu item ignore whether the save succeeded; Data1_Validate uses the
// result.
void frmDocument::cmdUpdate_Click()
{
    saveContact();
}

// Stores the contact in the boxes and returns whether it was stored. m_updated tells
// Data1_Validate that the new contact is already saved, so it is not saved a second time. Moving
// to LastModified shows the row just written.
bool frmDocument::saveContact()
{
    try {
        if (Data1Caption().isEmpty()) {
            showNoDatabase();
            return false;
        }
        // A contact shown by Find is saved into its own record, never into the one Data1 stood on.
        if (m_searching && m_found.valid) {
            moveToFound(true);
        }
        if (m_adding && !boxesHoldMinimum()) {
            ui::msgBox(minimumEntry());
            return false;
        }
        m_data1->UpdateRecord();
        m_updated = true;
        m_data1->setBookmark(m_data1->recordset()->LastModified());
        return true;
    } catch (const basic::BasicError &e) {
        reportContactError(e, contactsWindowName() + u", cmdUpdate"_s);
        // A contact another program deleted is gone: the next one shows. One it changed already
        // shows as it is stored now; after a contact Find showed was deleted, the record the control
        // stands on shows.
        if (e.number() == data::ErrRowDeleted) {
            showNeighbour();
        } else if (e.number() == data::ErrInvalidBookmark) {
            m_data1->showCurrent();
        }
        return false;
    }
}

// Moves Data1 to the contact Find showed. The box texts are recorded first because setBookmark
// refills the boxes from the stored record, and m_found is cleared so the bookmark is used only
// once. For example, if Find showed a contact and the user changed its city, the city box would
// revert on the move; with keepBoxes the typed city is written back, and UpdateRecord stores it.
void frmDocument::moveToFound(bool keepBoxes)
{
    const data::Bookmark found = m_found;
    m_found = {};
    QStringList shown;
    for (const QLineEdit *box : contactBoxes()) {
        shown.append(box->text());
    }
    if (!m_data1->setBookmark(found)) {
        return;
    }
    if (keepBoxes) {
        // What the user changed in the boxes since Find showed the contact is saved with it.
        const QList<QLineEdit *> boxes = contactBoxes();
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->text() != shown.at(i)) {
                boxes[i]->setText(shown.at(i));
            }
        }
    }
}

// Asks first, then deletes the contact shown with all its rows through the document. A contact
// still being added is only cancelled, and a contact shown by Find is moved to before deleting it.
// After a delete, or when there is no current row, the next contact is shown.
void frmDocument::cmdDelete_Click()
{
    if (Data1Caption().isEmpty()) {
        showNoDatabase();
        return;
    }
    try {
        if (ui::msgBox(u"Are you sure you want to delete this client "_s +
                           u"and all records pertaining to him/her?"_s,
                       ui::Buttons::YesNo) != ui::Answer::Yes) {
            return;
        }
        // A contact still being typed is only dropped: nothing of it is stored yet.
        if (m_adding) {
            m_adding = false;
            m_updated = false;
            m_data1->CancelUpdate();
            return;
        }
        // The contact Find shows is the one deleted, never the one Data1 stood on.
        if (m_searching && m_found.valid) {
            moveToFound(false);
        }
    } catch (const basic::BasicError &e) {
        reportContactError(e, u"Mendrel, cmdDelete"_s);
        return;
    }
    data::Recordset *rs = m_data1->recordset();
    if (rs == nullptr || !rs->hasCurrent()) {
        // No contact to delete: the command goes on to the next one.
        showNeighbour();
        return;
    }
    // The bookmark lets a failed delete return to the same contact.
    const data::Bookmark shown = rs->bookmark();
    try {
        // deleteContact takes the recordset's current row, so Data1 must already stand on the
        // contact to be deleted.
        m_document->deleteContact(*rs);
    } catch (const basic::BasicError &e) {
        reportContactError(e, u"Mendrel, cmdDelete"_s);
        if (e.number() == data::ErrRowDeleted) {
            showNeighbour();
            return;
        }
        // Nothing was deleted: the contact shows again as it is stored.
        try {
            rs->setBookmark(shown);
        } catch (const basic::BasicError &) {
            showNeighbour();
            return;
        }
        m_data1->showCurrent();
        return;
    }
    showNeighbour();
}

// Example: with the last contact current, MoveNext reaches EOF and MovePrevious steps back to the
// one before it; when nothing is left, the move fails and showCurrent shows an empty form.
void frmDocument::showNeighbour()
{
    // After a delete the form shows the next contact, or at the end of the list the one before.
    if (data::Recordset *rs = m_data1->recordset()) {
        try {
            if (!rs->isEOF()) {
                rs->MoveNext();
            }
            if (rs->isEOF()) {
                rs->MovePrevious();
            }
        } catch (const basic::BasicError &) {
            // No contact is left: the form is empty.
        }
    }
    m_data1->showCurrent();
}

// A stale row, one that was changed or deleted elsewhere, gets the shared store-failure report;
// any other error shows its number, its description and the given title.
void frmDocument::reportContactError(const basic::BasicError &e, const QString &title)
{
    if (data::isStaleRow(e)) {
        // Another program (or window) changed or deleted the contact since it was shown here.
        data::reportStoreFailure(e);
        return;
    }
    ui::msgBox(QString::number(e.number()) + e.description(), ui::Buttons::OK, ui::Icon::Critical, title);
}

// Runs before Data1 leaves or stores a record; setting action to Cancel keeps Data1 on the record.
// It ends a Find, refuses a new contact without the minimum fields, and saves a new contact not
// yet saved by Update. Once a new contact is stored, either here or by an earlier Update, both
// flags return to false.
void frmDocument::Data1_Validate(int &action, int /*save*/)
{
    disableEMailSent();
    if (m_searching) {
        // When a Find has filled the last-name box, the box looks changed to Data1; clearing the
        // flag keeps the found contact's texts from being stored into the record Data1 is leaving.
        if (m_data1->DataChanged(m_txtLast)) {
            m_data1->clearDataChanged();
        }
        m_searching = false;
        m_found = {};
    }
    if (m_adding && !boxesHoldMinimum()) {
        ui::msgBox(minimumEntry());
        action = data::DataControl::Cancel;
        return;
    }
    if (m_adding && !m_updated) {
        // A new contact that cannot be stored keeps the control where it is, still pending.
        if (!saveContact()) {
            action = data::DataControl::Cancel;
            return;
        }
        m_updated = false;
        m_adding = false;
    } else if (m_adding && m_updated) {
        m_adding = false;
        m_updated = false;
    }
}

// --- The correspondence log ---

void frmDocument::txtLast_Change()
{
    // A move fills the boxes; the log follows the move itself, whatever the names.
    if (m_data1->filling()) {
        return;
    }
    showLogOfContact();
}

// Points Data2 at the correspondence of the contact shown. During a Find it uses the names in the
// boxes; while a contact is being added, or when no named contact is current, it uses the source
// that matches no rows. A source that is unchanged and matches nothing is not read again; any real
// contact's log is always read again. A failed read leaves the grid as it was.
void frmDocument::showLogOfContact()
{
    if (m_data2->DatabaseName().isEmpty()) {
        return;
    }
    const data::Recordset *rs = m_data1->recordset();
    const data::RecordSource none = ContactDocument::correspondenceOfNone();
    data::RecordSource source = none;
    if (m_searching) {
        source = ContactDocument::correspondenceOf(m_txtFirst->text(), m_txtLast->text());
    } else if (m_adding || (rs != nullptr && rs->editMode() == data::Recordset::EditMode::Add)) {
        // A contact being added has no log yet.
    } else {
        QVariant f;
        QVariant l;
        try {
            if (rs != nullptr && rs->hasCurrent()) {
                f = rs->field(u"First"_s);
                l = rs->field(u"Last"_s);
            }
        } catch (const basic::BasicError &) {
            f = QVariant();
        }
        // No contact shown (none left, or one without a name): no log.
        if (!f.isNull() && !l.isNull()) {
            source = ContactDocument::correspondenceOf(f.toString(), l.toString());
        }
    }
    if (m_data2->recordset() != nullptr && m_data2->recordSource().filter == source.filter &&
        m_data2->recordSource().params == source.params && source.filter == none.filter) {
        return;
    }
    ui::WaitCursor wait;
    m_data2->setRecordSource(source);
    try {
        m_data2->Refresh();
    } catch (const basic::BasicError &) {
        // The grid keeps what it showed.
    }
}

// Writes one log row of kind `i` with path or note `pf` for the contact in the boxes. It does
// nothing unless the contact is a client. The grid's locked columns are unlocked for the write and
// locked again whether it succeeds or fails. After a success, the kind's confirmation is shown, if
// it has one.
void frmDocument::AddRecordToCorrespondence(int i, const QString &pf)
{
    const QDate today = AppContext::instance().today();
    if (!CurrentContact().isClient()) {
        return;
    }
    const std::vector<int> locked{ColFirst, ColLast, ColKind, ColDate, ColPath, ColSale, ColPO};
    for (int c : locked) {
        m_grid->setLocked(c, false);
    }
    try {
        if (!m_document) {
            throw basic::BasicError(basic::ErrObjectVariableNotSet, u"No contact database is open."_s);
        }
        // The document tells the log to show the row (correspondenceChanged).
        m_document->logCorrespondence(contacts::logRowValues(i, pf, m_txtFirst->text(), m_txtLast->text(),
                                                             today, m_cmdEMailSent->isEnabled()));
    } catch (const basic::BasicError &e) {
        for (int c : locked) {
            m_grid->setLocked(c, true);
        }
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmDocument, AddRecordToCorrespondence"_s);
        return;
    }
    for (int c : locked) {
        m_grid->setLocked(c, true);
    }
    const QString confirmation = contacts::logConfirmation(i);
    if (!confirmation.isEmpty()) {
        ui::msgBox(confirmation, ui::Buttons::OK, ui::Icon::Information);
    }
}

// Opens the user's mail program for the address in the box. An address that mailtoUrl rejects gets
// an explanation and opens nothing.
void frmDocument::txtEMail_DblClick()
{
    const QString address = m_txtEMail->text();
    if (address.isEmpty()) {
        return;
    }
    const std::optional<QUrl> url = contacts::mailtoUrl(address);
    if (!url) {
        ui::msgBox(
            u"The e-mail address \""_s + address +
                u"\" cannot be used: an address holds letters, digits and "_s +
                u". ! # $ & ' * + / = ? ^ _ ` { | } ~ - before its one @, and letters, digits, - and . after it."_s,
            ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    const bool started = ui::dialogs().openUrl(*url);
    // The E-Mail Sent button is enabled so the user can log the mail, and it is disabled again
    // when no mail program could be started.
    m_cmdEMailSent->setEnabled(true);
    if (!started) {
        ui::msgBox(u"Didn't find any standard mailbrowser!"_s);
        m_cmdEMailSent->setEnabled(false);
    }
}

// Logs an e-mail row with the fixed note, then disables the button so the same mail is not logged
// twice.
void frmDocument::cmdEMailSent_Click()
{
    AddRecordToCorrespondence(contacts::LoggedEMail, contacts::kEMailNote);
    m_cmdEMailSent->setEnabled(false);
}

// The Via column's button opens its value list, so only the other buttons open the document of the
// row's kind. A row without a kind does nothing, and an e-mail row only explains that it cannot be
// opened.
void frmDocument::TDBGrid1_ButtonClick(int colIndex)
{
    if (!CurrentContact().isClient() || colIndex == ColVia) {
        return;
    }
    const QVariant kind = m_grid->Value(ColKind);
    if (kind.isNull()) {
        return;
    }
    const QString path = textOf(m_grid->Value(ColPath));
    switch (kind.toInt()) {
    case contacts::LoggedQuote: openLoggedQuote(path); break;
    case contacts::LoggedLetter: openLoggedLetter(path); break;
    case contacts::LoggedEMail:
        ui::msgBox(contacts::emailCannotOpenText(), ui::Buttons::OK, ui::Icon::Information);
        break;
    default: break;
    }
}

namespace {

// A logged document is opened only when its path names a file: a path read from the database
// never makes a window save over something that did not load.
bool loggedFileExists(const QString &path)
{
    // A path that names no file gets the not-found message, with the path and the program title,
    // and opens nothing.
    if (QFileInfo(path).isFile()) {
        return true;
    }
    const basic::BasicError error(basic::ErrFileNotFound,
                                  basic::errorDescription(basic::ErrFileNotFound) + u": "_s + path,
                                  ui::programTitle());
    ui::msgBox(basic::errorSourceText(error), ui::Buttons::OK, ui::Icon::Critical);
    return false;
}

} // namespace

// The workspace is shown before the checks, so its messages appear with it. A full workspace or a
// missing file stops the open; otherwise the quote opens and the workspace's current form number
// is set to the form that is now active.
void frmDocument::openLoggedQuote(const QString &path)
{
    QuoteWorkspace *workspace = programState().port<QuoteWorkspace>();
    if (workspace == nullptr) {
        return;
    }
    workspace->Show();
    if (workspace->tableFull()) {
        ui::msgBox(kChildLimit, ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    if (!loggedFileExists(path)) {
        return;
    }
    workspace->OpenQuoteFile(path);
    workspace->setCurrentFormNum(workspace->WhatIsActiveFormNum());
}

// Nothing happens without a letter window; a missing file is reported by loggedFileExists.
void frmDocument::openLoggedLetter(const QString &path)
{
    LetterWindow *letter = programState().port<LetterWindow>();
    if (letter == nullptr || !loggedFileExists(path)) {
        return;
    }
    letter->openLogged(path);
}

// --- Find ---

void frmDocument::findErrorBox(const basic::BasicError &e)
{
    if (e.number() == basic::ErrTypeMismatch) {
        ui::msgBox(u"You must type in a number between 1 and 5. Try your search again."_s, ui::Buttons::OK,
                   ui::Icon::Exclamation);
        return;
    }
    ui::msgBox(u'<' + QString::number(e.number()) + u"> "_s + e.description(), ui::Buttons::OK,
               ui::Icon::Critical);
}

// Asks for a kind of search, then for each of its values, and shows the first contact that matches
// from a recordset sorted by that kind. Browsing kinds then keep asking for a step (1 to 4) until
// the answer is anything else. An empty value ends the search with no message. The contact found
// stays marked in m_found for Update and Delete after the recordset is dropped.
void frmDocument::cmdFind_Click()
{
    m_searching = true;
    if (Data1Caption().isEmpty()) {
        showNoDatabase();
        return;
    }
    disableEMailSent();
    try {
        m_rstFind.reset();
        if (!m_document) {
            throw basic::BasicError(basic::ErrObjectVariableNotSet, u"No contact database is open."_s);
        }
        const int kind =
            contacts::searchKindOf(ui::inputBox(contacts::searchQuestion(), contacts::kSearchTitle));
        // searchKindOf gives 0 both for an answer that is not a valid kind and for a cancelled
        // box.
        if (kind == 0) {
            ui::msgBox(u"The number you have entered is invalid, or you have Cancelled the Search."_s,
                       ui::Buttons::OK, ui::Icon::Exclamation);
            m_searching = false;
            return;
        }
        const contacts::SearchKind &search = contacts::searchKind(kind);
        m_rstFind = m_document->contactsBy(search.orderBy);
        QStringList values;
        for (const QString &prompt : search.prompts) {
            const QString value = ui::inputBox(prompt, search.title).trimmed();
            if (value.isEmpty()) {
                return;
            }
            values.append(value);
        }
        const contacts::SearchCriteria criteria = contacts::criteriaFor(search, values);
        m_rstFind->MoveLast();
        m_rstFind->FindFirst(criteria.criteria);
        if (m_rstFind->NoMatch()) {
            ui::msgBox(u"No records found with "_s + criteria.text + u"."_s);
            return;
        }
        // A contact started by Add is not completed with the values of the contact found.
        if (m_adding) {
            m_adding = false;
            m_updated = false;
            m_data1->recordset()->CancelUpdate();
        }
        ShowFoundRecord();
        while (search.browse) {
            const data::Bookmark saved = m_rstFind->bookmark();
            const QString answer = ui::inputBox(contacts::browsePrompt(
                textOf(m_rstFind->field(u"First"_s)), textOf(m_rstFind->field(u"Last"_s)), criteria.text));
            const int step = contacts::browseStepOf(answer);
            if (step < 1 || step > 4) {
                break;
            }
            if (!contacts::FindAny(step, *m_rstFind, criteria.criteria)) {
                // A step with no match returns to the row shown before it, so the boxes still
                // match the recordset.
                m_rstFind->setBookmark(saved);
                ui::msgBox(u"No match--returning to "_s + u"current record."_s);
            } else {
                ShowFoundRecord();
            }
            // The log follows the names now in the boxes, because m_searching makes
            // showLogOfContact read them.
            txtLast_Change();
        }
        m_rstFind.reset();
    } catch (const basic::BasicError &e) {
        findErrorBox(e);
    }
}

// --- The File menu ---

void frmDocument::mnuFileCreateNewDatabase_Click()
{
    const QDate today = AppContext::instance().today();
    disableEMailSent();
    const QString name = ui::inputBox(u"Enter A Name For Your Database."_s, u"Create Contact Database"_s);
    if (name.isEmpty()) {
        return;
    }
    try {
        ui::WaitCursor wait;
        contactdb::CreateNewDatabase(contactdb::databaseFileFor(AppContext::instance().programFolder(), name),
                                     today);
    } catch (const basic::BasicError &e) {
        if (e.number() == data::ErrDatabaseExists) {
            ui::msgBox(u"The name you have chosen for a database already exists."_s, ui::Buttons::OK,
                       ui::Icon::Information);
        } else {
            ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical,
                       u"frmDocument.mnuFileCreateNewDatabase"_s);
        }
        return;
    }
    ui::msgBox(u"A Database named "_s + name + u".mdb has been saved "_s + kCr +
                   u"in the same directory in which this program resides. To Open the File "_s + kCr +
                   u"click on File/Open Database in "_s + contactsWindowName() + u'.',
               ui::Buttons::OK, ui::Icon::Information);
}

// Opens a contact database that the user picks. VDemo.mdb in the program's folder is refused by
// its exact path. A file that is not a contact database is refused. m_dataBasePath changes only
// after the new database is bound; on an error the previous database is bound again, or nothing is
// when none was open before.
void frmDocument::mnuFileOpenDatabase_Click()
{
    disableEMailSent();
    const QString folder = AppContext::instance().programFolder();
    m_cmnDlg2.title = u"Open"_s;
    m_cmnDlg2.folder = folder;
    m_cmnDlg2.filter = u"Database files (*.mdb)|*.mdb"_s;
    const QString path = ui::dialogs().openFile(m_cmnDlg2).value_or(QString());
    m_cmnDlg2.fileName = path;
    if (path.isEmpty()) {
        return;
    }
    if (path == folder + u"/VDemo.mdb"_s) {
        ui::msgBox(u"The VDemo.mdb file is not a contact database."_s + kCr +
                       u"It is an inventory database meant to be opened in the Master Grid"_s + kCr +
                       u"of the main Varnol form. Use the Data Binding Wizard in the main"_s + kCr +
                       u"Varnol form to access VDemo.mdb or other intentory databases."_s,
                   ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    const QString before = Data1Caption();
    try {
        QString why;
        if (!contactdb::IsContactDatabase(path, &why)) {
            ui::msgBox(u"The file you are trying to open is not a contact database created by Varnol"_s +
                           (why.isEmpty() ? QString() : QString(kCr + why)),
                       ui::Buttons::OK, ui::Icon::Information);
            return;
        }
        // A contact being typed is completed (or the open refused) before the database changes.
        if (!m_data1->Refresh()) {
            return;
        }
        bindTo(path, true);
        m_dataBasePath = path;
    } catch (const basic::BasicError &e) {
        // The database open before stays open.
        try {
            if (before.isEmpty()) {
                unbind();
                m_data1->setCaption({});
            } else {
                bindTo(before, true);
            }
        } catch (const basic::BasicError &) {
            unbind();
            m_data1->setCaption({});
        }
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmDocument.mnuFileOpenDatabase"_s);
    }
}

// Unbinds all three controls: databases first, then sources, then the caption, so that a refresh
// reads nothing. The empty boxes are then cleared of their change flags, so they are not taken as
// an edit to store.
void frmDocument::mnuFileCloseDatabase_Click()
{
    disableEMailSent();
    for (data::DataControl *control : {m_data1, m_data2, m_data3}) {
        control->setDatabase(nullptr);
    }
    for (data::DataControl *control : {m_data1, m_data2, m_data3}) {
        control->setRecordSource({});
    }
    m_data1->setCaption({});
    for (data::DataControl *control : {m_data1, m_data2, m_data3}) {
        control->Refresh();
    }
    releaseDocument();
    ClearFields();
    m_data1->clearDataChanged();
}

// Compacts a database file that the user picks into a new file. The loop repeats the choice of
// both files until a target is given, and an empty source ends the command. Version answers map
// "1.1" to 8, "2.0" and "2.5" to 16, and "3.0" and "3.5" to 32; any other answer gives 0 and asks
// again.
void frmDocument::mnuFileDBMaintenanceDBCompact_Click()
{
    const QString warning =
        QStringList{u"This procedure prompts the user to enter the "_s,
                    u"database file to compact or convert. Also the user "_s,
                    u"is prompted to enter a target filename. Then the user "_s,
                    u"is prompted to enter the target MSJH version number. Finally, "_s,
                    u"the user is asked whether the database should be encrypted. "_s,
                    u"This procedure cleans out empty space in Microsoft Jet "_s,
                    u"databases and performs general optimization chores that improve access speed."_s,
                    u"Please proceed only on the advise of Technical Support Staff. "_s,
                    u"Do you wish to continue?"_s}
            .join(kCr);
    if (ui::msgBox(warning, ui::Buttons::YesNo, ui::Icon::Critical) != ui::Answer::Yes) {
        return;
    }
    QString source;
    QString target;
    while (target.trimmed().isEmpty()) {
        m_cmnDlg2.title = u"Open Database to Convert"_s;
        m_cmnDlg2.filter = u"MS Jet | *.mdb"_s;
        source = ui::dialogs().openFile(m_cmnDlg2).value_or(QString());
        m_cmnDlg2.fileName = source;
        if (source.trimmed().isEmpty()) {
            return;
        }
        m_cmnDlg2.title = u"Open Database to Write"_s;
        m_cmnDlg2.fileName = u"TDP_Fixed.mdb"_s;
        // The target is a new file: the dialog accepts a name that does not exist and asks nothing
        // about one that does (the compaction refuses it).
        ui::FileDialogRequest request = m_cmnDlg2;
        request.confirmOverwrite = false;
        target = ui::dialogs().saveFile(request).value_or(QString());
        m_cmnDlg2.fileName = target;
    }
    int version = 0;
    while (version == 0) {
        const QString answer = ui::inputBox(u"Enter target version"_s + kCrLf + u"1.1, 2.0, 2.5, 3.0, 3.5"_s,
                                            u"Compact Database Example"_s);
        ui::msgBox(answer);
        const QString v = answer.trimmed();
        version = v == u"1.1"_s                      ? 8
                  : (v == u"2.0"_s || v == u"2.5"_s) ? 16
                  : (v == u"3.0"_s || v == u"3.5"_s) ? 32
                                                     : 0;
        if (version == 0) {
            ui::msgBox(u"Invalid version!"_s, ui::Buttons::OK, ui::Icon::Critical, u"Version Error"_s);
        }
    }
    // The answer is only acknowledged: compactFile is given just the two paths.
    const bool encrypt = ui::msgBox(u"Encrypt this Database?"_s, ui::Buttons::YesNo, ui::Icon::Information,
                                    u"Compact Database Example"_s) == ui::Answer::Yes;
    if (encrypt) {
        ui::msgBox(u"Varnol does not encrypt contact databases: the compacted file will not be encrypted."_s,
                   ui::Buttons::OK, ui::Icon::Information);
    }
    try {
        ui::WaitCursor wait;
        data::compactFile(source, target);
    } catch (const basic::BasicError &e) {
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmDocument.mnuFileDBMaintenanceDBCompact"_s);
        return;
    }
    ui::msgBox(u"Process Completed"_s);
}

// Repairs a database file that the user picks and reports the result. An unsound report lists at
// most its first five problems. When a damaged copy was kept, the message names it and says
// whether rows were lost.
void frmDocument::mnuFileDBMaintenanceDBRepair_Click()
{
    const QString warning = QStringList{u"This procedure prompts the user to enter the name of "_s,
                                        u"a database to repair then reports the results."_s,
                                        u"This procedure is intended to repair corrupted databases."_s,
                                        u"Please use only on the advise of Technical Support Staff."_s,
                                        u"This procedure works only on Microsoft Jet database files."_s,
                                        u"Do you wish to proceed?"_s}
                                .join(kCr);
    if (ui::msgBox(warning, ui::Buttons::YesNo, ui::Icon::Critical) != ui::Answer::Yes) {
        return;
    }
    // The dialog keeps whatever title and filter an earlier command left in m_cmnDlg2.
    const QString path = ui::dialogs().openFile(m_cmnDlg2).value_or(QString());
    m_cmnDlg2.fileName = path;
    if (path.isEmpty()) {
        return;
    }
    data::RepairReport report;
    try {
        ui::WaitCursor wait;
        report = data::repairFile(path);
    } catch (const basic::BasicError &e) {
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical,
                   u"frmDocument.mnuFileDBMaintenanceDBRepair"_s);
        return;
    }
    if (!report.sound) {
        ui::msgBox(path + u" could not be repaired:"_s + kCr + report.problems.mid(0, 5).join(kCr),
                   ui::Buttons::OK, ui::Icon::Critical, u"frmDocument.mnuFileDBMaintenanceDBRepair"_s);
        return;
    }
    QString text = path + u" Repaired"_s;
    if (!report.damagedCopy.isEmpty()) {
        text += kCr + (report.rowsLost ? u"Some rows could not be read and are not in it. "_s : QString()) +
                u"The damaged file is kept as "_s + report.damagedCopy;
    }
    ui::msgBox(text);
}

// close() goes through closeEvent, so the letter window can still stop the exit.
void frmDocument::mnuFileExit_Click()
{
    disableEMailSent();
    close();
}

// --- The Action, Setup and Help menus ---

void frmDocument::mnuActionWriteAQuote_Click()
{
    disableEMailSent();
    QuoteWorkspace *workspace = programState().port<QuoteWorkspace>();
    if (workspace == nullptr) {
        return;
    }
    workspace->Show();
    if (workspace->awaitsFirstSource()) {
        ui::msgBox(u"If you wish to create a quote you must first"_s + kCr +
                       u"open a database of inventory. To do this, click on the"_s + kCrLf +
                       u"'FileOpen>>' button above the Master Grid."_s,
                   ui::Buttons::OK, ui::Icon::Information);
    }
}

void frmDocument::mnuActionWriteACoverLetter_Click()
{
    LetterWindow *letter = programState().port<LetterWindow>();
    if (letter == nullptr) {
        return;
    }
    letter->newLetter();
    letter->Show();
    disableEMailSent();
}

// The helper program is looked for in the application's own folder.
QString frmDocument::pelkinProgram()
{
    return QCoreApplication::applicationDirPath() + u"/pelkin"_s;
}

// Starts the helper program. A missing file gives the not-found error; a file that is not
// executable, or that fails to start, gives the permission error. The E-Mail Sent button is
// disabled only after a successful start.
void frmDocument::mnuActionCreateAVarnolSourceFile_Click()
{
    const QString program = pelkinProgram();
    int error = 0;
    if (!QFileInfo(program).isFile()) {
        error = basic::ErrFileNotFound;
    } else if (!QFileInfo(program).isExecutable() || !ui::dialogs().startProgram(program, {})) {
        error = basic::ErrPermissionDenied;
    }
    if (error != 0) {
        ui::msgBox(basic::errorBoxText(error, basic::errorDescription(error)), ui::Buttons::OK,
                   ui::Icon::Critical, u"frmDocument.mnuActionCreateAVarnolSourceFile"_s);
        return;
    }
    disableEMailSent();
}

void frmDocument::mnuSetupUserInfo_Click()
{
    if (UserRecord *user = programState().port<UserRecord>()) {
        user->Show();
    }
}

// Opens the keyword search of the shipped help folder. On success, closeHelp is added to the
// loaded windows, so the help closes along with them; on failure, the not-found description is
// shown.
void frmDocument::mnuHelpSearch_Click()
{
    const QString folder = AppContext::instance().shippedFile(u"help"_s);
    if (!help::showKeywordSearch(folder, QString(), this)) {
        ui::msgBox(basic::errorDescription(basic::ErrFileNotFound));
        return;
    }
    loadedwindows::add(&help::closeHelp);
}

void frmDocument::mnuHelpQuickStartTutorial_Click()
{
    if (Tutorial *tutorial = programState().port<Tutorial>()) {
        tutorial->Show();
    }
}

// Only a Yes opens the home page in the user's default browser.
void frmDocument::mnuHelpKVTWebHomePage_Click()
{
    const QString question =
        QStringList{u"Are you connected to the Internet? If so, then click on"_s,
                    u"the 'Yes' button. Your default browser will then be launched. If you are not"_s,
                    u"connected to the Internet, click on the 'No' button."_s}
            .join(kCrLf);
    if (ui::msgBox(question, ui::Buttons::YesNo, ui::Icon::Question) == ui::Answer::Yes) {
        ui::dialogs().openUrl(QUrl(kHomePage));
    }
}

// --- Keys and the e-mail box ---

bool frmDocument::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == windowHandle()) {
            if (m_egg.Char(keyCodeOf(key))) {
                ui::msgBox(contacts::authorshipNotice(), ui::Buttons::OK, ui::Icon::Information);
            }
            return false;
        }
        // The key filters of four boxes.
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (box != nullptr && key->text().size() == 1 &&
            (box == m_txtFirst || box == m_txtLast || box == m_txtEMail || box == m_txtPCodeZip)) {
            const int code = key->text().at(0).unicode();
            const int kept = (box == m_txtEMail)      ? contacts::filterEMailKey(code)
                             : (box == m_txtPCodeZip) ? contacts::filterPostalCodeKey(code)
                                                      : contacts::filterNameKey(code);
            if (kept == 0) {
                return true;
            }
            if (kept != code) {
                box->insert(QString(QChar(static_cast<char16_t>(kept))));
                return true;
            }
        }
    }
    if (watched == m_txtEMail && event->type() == QEvent::MouseButtonDblClick) {
        txtEMail_DblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The sales history needs an open database; without one, the longer form of the no-database
// message is shown.
void frmDocument::mnuActionViewSalesHistory_Click()
{
    if (Data1Caption().isEmpty()) {
        ui::msgBox(noContactDatabaseText(true), ui::Buttons::OK, ui::Icon::Information);
        return;
    }
    frmSalesHistory::Show();
}
