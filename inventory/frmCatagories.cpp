/*
 * Manages two category lists shown as one-column grids: SS3 holds the pool of existing names and
 * SS2 the selected ones, each stored in its own settings section under numbered keys. Form_Load
 * reads both lists and remembers how many items each held. The buttons add, delete, load defaults
 * into or clear SS3, and move single items or all items between the lists. Save writes both lists
 * back, blanking keys of items that are gone, then unloads; the close box and Escape unload
 * without writing. selectedItems lets other code read SS2 through the shared instance.
 */
#include "inventory/frmCatagories.h"

#include "components/spread/widget/vaSpread.h"
#include "components/ui/Dialogs.h"
#include "inventory/CategoryLists.h"
#include "inventory/PelkinHelp.h"
#include "shell/common/SectionSettings.h"
#include "shell/common/WindowPlace.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace cat = pelkin::catagories;

namespace {

// Where one list lives in the settings: the object and section names passed to SectionSettings,
// and the prefix of its numbered item keys.
struct ListSettings {
    const char16_t *object;
    const char16_t *section;
    const char16_t *keyPrefix;
};
constexpr ListSettings kExisting{u"RegAvailableCatagories", u"AvailableCatagories", u"List1Item: "};
// With this prefix, item 3 of the selected list is stored under "SS2Item:  3", with two blanks.
constexpr ListSettings kSelected{u"RegMyCatagories", u"MyCatagories", u"SS2Item: "};

// Key of item i: the prefix, a blank and the number ("List1Item:  1").
QString itemKey(const ListSettings &s, int i)
{
    return QString::fromUtf16(s.keyPrefix) + u' ' + QString::number(i);
}

// Reads a stored list into rows 1, 2, ... up to its first empty value; returns how many it read.
int readList(const ListSettings &s, vaSpread *list)
{
    SectionSettings settings(QString::fromUtf16(s.object), QString::fromUtf16(s.section));
    int count = 0;
    // Reading stops at the first empty value or after cat::kListRows items, so a key blanked by
    // writeList ends the stored list there.
    for (int i = 1; i <= cat::kListRows; ++i) {
        const QString value = settings.read(itemKey(s, i));
        if (value.isEmpty()) {
            break;
        }
        // Names go into column 1, with rows counted from 1.
        list->sheet()->setText(1, i, value);
        ++count;
    }
    return count;
}

// Stores rows 1 to the list's last data row, then blanks the keys of items it held when loaded
// that are gone now, so that the stored list ends after them.
void writeList(const ListSettings &s, vaSpread *list, int loaded)
{
    SectionSettings settings(QString::fromUtf16(s.object), QString::fromUtf16(s.section));
    // A blank cell between row 1 and row n is written as an empty value, and readList stops at it
    // on the next load.
    const int n = list->LastDataRow();
    for (int i = 1; i <= n; ++i) {
        settings.write(itemKey(s, i), list->sheet()->text(1, i));
    }
    // Example: a list loaded with 5 items and saved with 3 writes keys 1 to 3 and blanks keys 4
    // and 5; keys past the loaded count are not touched.
    for (int i = n + 1; i <= loaded; ++i) {
        settings.write(itemKey(s, i), QString());
    }
}

vaSpread *listGrid(const QString &name, QWidget *parent)
{
    auto *grid = new vaSpread(parent);
    grid->setObjectName(name);
    cat::setupList(*grid->sheet());
    // Only column 1, the names, stays visible: the column headers are hidden and the last section
    // stretches to the grid's width.
    grid->view()->horizontalHeader()->hide();
    grid->setColumnHidden(0, true); // no row numbers
    grid->view()->setShowGrid(false);
    grid->view()->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void selectMessage()
{
    ui::msgBox(u"Please select an item from the list."_s);
}

} // namespace

frmCatagories::frmCatagories()
    : m_label1(new QLabel(u"Existing Catagories"_s, this)),
      m_label2(new QLabel(u"Selected Catagories"_s, this)), m_ss3(listGrid(u"SS3"_s, this)),
      m_ss2(listGrid(u"SS2"_s, this))
{
    setObjectName(u"frmCatagories"_s);
    setWindowTitle(u"Catagories"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);

    m_label1->setObjectName(u"Label1"_s);
    m_label2->setObjectName(u"Label2"_s);
    QFont labelFont = m_label1->font();
    labelFont.setPointSizeF(9.75);
    m_label1->setFont(labelFont);
    m_label2->setFont(labelFont);

    auto button = [this](const QString &name, const QString &caption, void (frmCatagories::*handler)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // No button becomes the dialog's default when it takes focus, so Enter does not press one.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    QPushButton *defaults =
        button(u"cmdDefaultCat"_s, u"Default Catagories"_s, &frmCatagories::cmdDefaultCat_Click);
    QPushButton *add = button(u"cmdNew"_s, u"New"_s, &frmCatagories::cmdNew_Click);
    QPushButton *remove = button(u"cmdDelete"_s, u"Delete"_s, &frmCatagories::cmdDelete_Click);
    QPushButton *clearAll = button(u"cmdClearAll"_s, u"ClearAll"_s, &frmCatagories::cmdClearAll_Click);
    QPushButton *helpButton = button(u"cmdHelp"_s, u"Help"_s, &frmCatagories::cmdHelp_Click);
    QPushButton *save = button(u"cmdSave"_s, u"Save"_s, &frmCatagories::cmdSave_Click);
    QPushButton *right = button(u"cmdMoveItemRight"_s, u">"_s, &frmCatagories::cmdMoveItemRight_Click);
    QPushButton *left = button(u"cmdMoveItemLeft"_s, u"<"_s, &frmCatagories::cmdMoveItemLeft_Click);
    QPushButton *allRight =
        button(u"cmdMoveAllItemsRight"_s, u">>"_s, &frmCatagories::cmdMoveAllItemsRight_Click);
    QPushButton *allLeft =
        button(u"cmdMoveAllItemsLeft"_s, u"<<"_s, &frmCatagories::cmdMoveAllItemsLeft_Click);
    for (QPushButton *b : {right, left, allRight, allLeft}) {
        b->setFixedWidth(40);
    }

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    grid->addWidget(m_label1, 0, 0);
    grid->addWidget(m_label2, 0, 2);
    grid->addWidget(defaults, 1, 0);
    auto *leftButtons = new QHBoxLayout;
    leftButtons->setSpacing(6);
    leftButtons->addWidget(add);
    leftButtons->addWidget(remove);
    leftButtons->addWidget(clearAll);
    grid->addLayout(leftButtons, 2, 0);
    auto *rightButtons = new QHBoxLayout;
    rightButtons->addWidget(helpButton);
    rightButtons->addStretch(1);
    rightButtons->addWidget(save);
    grid->addLayout(rightButtons, 2, 2);
    // Column 0 holds SS3, column 1 the four move buttons between stretches, and column 2 SS2.
    grid->addWidget(m_ss3, 3, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton *b : {right, left, allRight, allLeft}) {
        moves->addWidget(b);
        moves->addSpacing(8);
    }
    moves->addStretch(2);
    grid->addLayout(moves, 3, 1);
    grid->addWidget(m_ss2, 3, 2);
    for (vaSpread *list : {m_ss3, m_ss2}) {
        list->setMinimumSize(180, 210);
    }

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &frmCatagories::cmdHelp_Click);

    // Form_Load runs at the end of construction, so both lists are filled as soon as the window
    // exists.
    Form_Load();
}

void frmCatagories::Form_Load()
{
    windowplace::place(this);
    setFixedSize(size());
    // These counts are what writeList uses on Save to blank keys of items that are gone.
    m_existingLoaded = readList(kExisting, m_ss3);
    m_selectedLoaded = readList(kSelected, m_ss2);
}

QStringList frmCatagories::selectedItems()
{
    // Reads SS2's current cells, not the settings, so items moved in an open, unsaved window are
    // included.
    return pelkin::catagories::items(*instance().SS2()->sheet());
}

QPushButton *frmCatagories::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void frmCatagories::SortSS2()
{
    cat::sortList(*m_ss2->sheet());
}

void frmCatagories::SortSS3()
{
    cat::sortList(*m_ss3->sheet());
}

void frmCatagories::cmdDefaultCat_Click()
{
    // Defaults are added to SS3 only; when its first row holds a name, SS3 is cleared first, so
    // the defaults replace its contents instead of joining them.
    if (!m_ss3->sheet()->text(1, 1).isEmpty()) {
        cmdClearAll_Click();
    }
    for (const QString &name : cat::defaultCatagories()) {
        cat::add(*m_ss3->sheet(), name);
    }
}

void frmCatagories::cmdClearAll_Click()
{
    // Only SS3 is emptied, but both lists have their name column set to width 20.
    cat::clearList(*m_ss3->sheet());
    m_ss3->setColumnWidth(1, 20);
    m_ss2->setColumnWidth(1, 20);
}

void frmCatagories::cmdNew_Click()
{
    const QString name =
        ui::inputBox(u"Please enter a New Catagory item in the textbox provided."_s, u"New Catagory"_s);
    if (name.isEmpty()) {
        return;
    }
    // The lookup ignores case, so a name that differs from an existing one only in case is refused
    // and nothing is added.
    if (cat::findNoCase(*m_ss3->sheet(), name) != 0) {
        ui::msgBox(u"There is already an catagory item named "_s + u"[ "_s + name + u" ]"_s +
                       u" in the list."_s,
                   ui::Buttons::OK, ui::Icon::Exclamation);
        return;
    }
    cat::add(*m_ss3->sheet(), name);
    SortSS3();
}

QString frmCatagories::activeItem(vaSpread *list, int *row)
{
    *row = list->ActiveRow();
    QString name = list->sheet()->text(1, *row);
    if (name.isEmpty()) {
        selectMessage();
    }
    return name;
}

void frmCatagories::cmdDelete_Click()
{
    int row = 0;
    if (activeItem(m_ss3, &row).isEmpty()) {
        return;
    }
    // The active row's cell is blanked, then SortSS3 reorders the list.
    m_ss3->sheet()->setText(1, row, QString());
    SortSS3();
}

void frmCatagories::moveItem(vaSpread *source, vaSpread *target)
{
    int row = 0;
    if (activeItem(source, &row).isEmpty()) {
        return;
    }
    cat::moveItem(*source->sheet(), row, *target->sheet());
}

void frmCatagories::cmdMoveItemRight_Click()
{
    moveItem(m_ss3, m_ss2);
}

void frmCatagories::cmdMoveItemLeft_Click()
{
    moveItem(m_ss2, m_ss3);
}

void frmCatagories::cmdMoveAllItemsRight_Click()
{
    cat::moveAll(*m_ss3->sheet(), *m_ss2->sheet());
}

void frmCatagories::cmdMoveAllItemsLeft_Click()
{
    cat::moveAll(*m_ss2->sheet(), *m_ss3->sheet());
}

void frmCatagories::cmdHelp_Click()
{
    pelkin::showHelp(u"Catagories"_s);
}

void frmCatagories::cmdSave_Click()
{
    // Each list is written against its own loaded count, then the window unloads, so the next load
    // reads the lists just written.
    writeList(kExisting, m_ss3, m_existingLoaded);
    writeList(kSelected, m_ss2, m_selectedLoaded);
    unload();
}

void frmCatagories::closeEvent(QCloseEvent *event)
{
    // The close box drops the changes: the next reader loads the stored lists again.
    event->accept();
    unload();
}

void frmCatagories::reject()
{
    // Escape goes through close(), so it drops changes just as the close box does.
    close();
}
