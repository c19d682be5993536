/*
 * Builds and runs the record detail window: seventeen fields made in a fixed order and kept in
 * m_fields, whose texts travel as one QStringList to and from RecordGrid. Form_Load offers the
 * product lines and fills four pick lists from the settings; Form_Unload writes those lists back
 * only once, guarded by m_unloaded, whether it is reached from closeEvent or from
 * closeWithMainWindow. One event filter serves two kinds of box: the pick-list combos, where Enter
 * and Delete add or remove list items, and the masked number boxes, which drop characters they do
 * not accept. m_typed is set by user edits and picks and cleared whenever the fields are filled,
 * cleared or saved; cmdAdd_Click reads it to decide whether to ask first.
 */
#include "inventory/frmInvDetail.h"

#include "components/ui/Dialogs.h"
#include "inventory/RecordGrid.h"
#include "inventory/frmCatagories.h"
#include "shell/common/OwnedWindow.h"
#include "shell/common/SectionSettings.h"
#include "shell/common/WindowPlace.h"
#include "shell/rules/InventoryLayout.h"
#include "shell/widgets/MaskEdBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Accepted by the first two masked boxes (Cost and MSRP, positions 0 and 1 of m_mask); every other
// masked box takes kWholeKeys.
const QString kMoneyKeys = u",.0123456789"_s;
const QString kWholeKeys = u"0123456789"_s;

// Where a sorted box puts `text`: before the first item that sorts after it, letter case ignored.
int sortedPlace(const QComboBox *box, const QString &text)
{
    // A linear scan; an item equal to the text apart from case does not sort after it, so the new
    // text goes after such items. Example: items "apple", "Cherry" and text "banana": "apple"
    // compares below it and "Cherry" above, so the place is 1.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) > 0) {
            return i;
        }
    }
    return box->count();
}

void addToList(QComboBox *box, const QString &text, bool sorted)
{
    // Unsorted lists keep the order items were added in, each new one at the end.
    box->insertItem(sorted ? sortedPlace(box, text) : box->count(), text);
}

void required(const QString &text)
{
    ui::msgBox(text, ui::Buttons::OK, ui::Icon::Information);
}

QString fieldText(const QWidget *w)
{
    // Combos give their shown edit text, which need not be one of their items; every other field
    // is read as a QLineEdit.
    if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
        return combo->currentText();
    }
    return static_cast<const QLineEdit *>(w)->text();
}

void setFieldText(QWidget *w, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // setEditText changes only the shown text, so filling a record from the grid never adds
        // items to a pick list.
        combo->setEditText(text);
    } else {
        static_cast<QLineEdit *>(w)->setText(text);
    }
}

} // namespace

frmInvDetail::frmInvDetail()
{
    setObjectName(u"frmInvDetail"_s);
    setWindowTitle(u"VInventory Detail View"_s);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The user types here beside the maximised main window: a click in its grid must not bury this
    // window behind it.
    ownedwindows::belongToMainWindow(this);

    // Boxes are numbered from 1 and stored at m_combo[i - 1]. NoInsert keeps Enter from adding
    // items by itself; comboKeyPress adds them, and only for the four pick lists.
    auto combo = [this](int i) {
        auto *box = new QComboBox(this);
        box->setObjectName(u"Combo"_s + QString::number(i));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(15);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(16);
        m_combo[size_t(i - 1)] = box;
        return box;
    };
    auto text = [this](int i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(u"Text"_s + QString::number(i));
        return box;
    };
    // Each masked box gets this window's key filter; eventFilter recognises it by its position in
    // m_mask, and positions 0 and 1 are the money boxes.
    auto mask = [this](int i, bool money) {
        auto *box = new MaskEdBox(this);
        box->setObjectName(u"MaskEdBox"_s + QString::number(i));
        if (money) {
            box->setCurrencyFormat(true);
        } else {
            box->setWholeNumberFormat(true);
        }
        box->setAlignment(Qt::AlignRight);
        box->installEventFilter(this);
        m_mask[size_t(i - 1)] = box;
        return box;
    };
    // The order of this list is the field order 1 to 17 that the labels follow, that field(n) and
    // the inventory constants passed to it index from 1, and that fields() and setFields() use
    // with the grid.
    m_fields = {combo(1), text(1),       text(2),       text(3),        text(4),        combo(2),
                combo(3), mask(1, true), mask(2, true), mask(3, false), mask(4, false), mask(5, false),
                combo(4), text(5),       combo(5),      text(6),        mask(6, false)};
    const QStringList labels{u"ProductLine:"_s,
                             u"PartNumber:"_s,
                             u"Description:"_s,
                             u"Warrenty:"_s,
                             u"Capacity:"_s,
                             u"Location:"_s,
                             u"How Inventoried:"_s,
                             u"Cost:"_s,
                             u"MSRP:"_s,
                             u"InStock:"_s,
                             u"ReOrderLevel:"_s,
                             u"ReOrderQuantity:"_s,
                             u"Where To Order\\Vendor1:"_s,
                             u"Vendor1 Inventory #:"_s,
                             u"Where To Order\\Vendor2:"_s,
                             u"Vendor2 Inventory #:"_s,
                             u"Margin%:"_s};

    // Buttons, then the record's fields in two columns, then the vendors.
    auto *buttonFrame = new QGroupBox(this);
    auto *buttons = new QHBoxLayout(buttonFrame);
    auto button = [this, buttons](const QString &name, const QString &caption, const QString &tip,
                                  void (frmInvDetail::*handler)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    button(u"cmdSave"_s, u"Save Changes"_s, u"Save Changes To Grid"_s, &frmInvDetail::cmdSave_Click);
    button(u"cmdAdd"_s, u"Add New Record"_s, u"Add New Record To Grid"_s, &frmInvDetail::cmdAdd_Click);
    button(u"cmdHelp"_s, u"Help"_s, QString(), &frmInvDetail::cmdHelp_Click);
    button(u"cmdExit"_s, u"Exit"_s, QString(), &frmInvDetail::cmdExit_Click);
    buttons->addStretch(1);

    // Each row pairs label n with field n, both counted from 1, so the layouts below place fields
    // by their number rather than by creation order; Margin% (17) joins the right-hand column
    // after field 12.
    auto form = [this, &labels](std::initializer_list<int> numbers) {
        auto *layout = new QFormLayout;
        layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        for (int n : numbers) {
            auto *label = new QLabel(labels.at(n - 1), this);
            label->setObjectName(u"Label"_s + QString::number(n));
            label->setBuddy(m_fields[size_t(n - 1)]);
            layout->addRow(label, m_fields[size_t(n - 1)]);
        }
        return layout;
    };
    auto *recordFrame = new QGroupBox(this);
    auto *record = new QHBoxLayout(recordFrame);
    // The left column gets 3 parts of the spare width to the right column's 2; the vendor rows
    // below use the same split so their columns line up.
    record->addLayout(form({1, 2, 3, 4, 5, 6, 7}), 3);
    record->addSpacing(12);
    record->addLayout(form({8, 9, 10, 11, 12, 17}), 2);
    auto *vendorFrame = new QGroupBox(this);
    auto *vendors = new QHBoxLayout(vendorFrame);
    auto *vendorNames = form({13, 15});
    auto *vendorNumbers = form({14, 16});
    vendors->addLayout(vendorNames, 3);
    vendors->addSpacing(12);
    vendors->addLayout(vendorNumbers, 2);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(buttonFrame);
    outer->addWidget(recordFrame);
    outer->addWidget(vendorFrame);
    outer->addStretch(1);

    // For each list: its box, the settings object, section and key prefix, whether new items are
    // placed in sorted order, and a count that Form_Load fills. How Inventoried keeps the order
    // the items were added in; the others are sorted.
    m_lists = {{
        {m_combo[1], u"RegLocations", u"StockLocation", u"Loc", true, 0},
        {m_combo[2], u"RegHowInventoried", u"ContainerType", u"HowInv", false, 0},
        {m_combo[3], u"RegFirstVendors", u"StockLocation", u"1stVendors", true, 0},
        {m_combo[4], u"RegSecondVendors", u"StockLocation", u"2ndVendors", true, 0},
    }};
    // Keys typed into a pick list reach its box (the focus is the box's, not its text's), which
    // hands them to its text directly: the box is where they can be seen.
    for (PickList &list : m_lists) {
        list.box->installEventFilter(this);
    }
    // What the user types (or picks from a list) makes the fields a record not saved yet.
    const auto typed = [this] { m_typed = true; };
    for (QWidget *w : m_fields) {
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            // textEdited and activated come only from the user, not from setEditText or setText,
            // so setFields and ClearFields leave m_typed false.
            connect(box->lineEdit(), &QLineEdit::textEdited, this, typed);
            connect(box, &QComboBox::activated, this, typed);
        } else {
            connect(static_cast<QLineEdit *>(w), &QLineEdit::textEdited, this, typed);
        }
    }

    Form_Load();
}

frmInvDetail::~frmInvDetail()
{
    // Removes the key filter from the pick-list combos, then disconnects every field and each
    // combo's line edit from this window.
    for (PickList &list : m_lists) {
        list.box->removeEventFilter(this);
    }
    for (QWidget *w : m_fields) {
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            box->lineEdit()->disconnect(this);
        }
        w->disconnect(this);
    }
}

void frmInvDetail::Form_Load()
{
    const RecordGrid *grid = RecordGrid::current();
    // With no current grid the product lines are still offered; only a grid showing the demo list
    // keeps the box empty.
    if (!grid || !grid->showsDemoList()) {
        Combo1()->addItems(frmCatagories::selectedItems());
    }
    for (PickList &list : m_lists) {
        SectionSettings settings(QString::fromUtf16(list.object), QString::fromUtf16(list.section));
        const QString prefix = QString::fromUtf16(list.prefix);
        list.readCount = 0;
        // Keys are the prefix, a space and n from 1, read until the first empty value; an empty
        // value in the middle ends the list there. Example: "Loc 1" and "Loc 2" set, "Loc 3"
        // empty: two items, readCount 2.
        for (int n = 1;; ++n) {
            const QString value = settings.read(prefix + u' ' + QString::number(n));
            if (value.isEmpty()) {
                break;
            }
            addToList(list.box, value, list.sorted);
            ++list.readCount;
        }
    }
    // The pick lists keep their items; only the shown texts are emptied and m_typed reset.
    ClearFields();
    windowplace::place(this);
}

QPushButton *frmInvDetail::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

QStringList frmInvDetail::fields() const
{
    QStringList texts;
    for (const QWidget *w : m_fields) {
        texts.append(fieldText(w));
    }
    return texts;
}

void frmInvDetail::setFields(const QStringList &texts)
{
    // Fields beyond the given texts are emptied; texts beyond the seventeenth are ignored.
    for (int i = 0; i < kFields; ++i) {
        setFieldText(m_fields[size_t(i)], i < texts.size() ? texts.at(i) : QString());
    }
    m_typed = false;
}

void frmInvDetail::ClearFields()
{
    for (QWidget *w : m_fields) {
        setFieldText(w, QString());
    }
    m_typed = false;
}

void frmInvDetail::cmdSave_Click()
{
    saveRecord();
}

bool frmInvDetail::saveRecord()
{
    // Checked in this order: product line, part number, cost, margin; only the first one missing
    // is reported, and nothing reaches the grid.
    if (Combo1()->currentText().isEmpty()) {
        required(u"You must select a ProductLine (Category) for every record you add to the Inventory."_s);
        return false;
    }
    if (fieldText(field(inventory::PartNumber)).isEmpty()) {
        required(u"You must provide a PartNumber for every record you add to the Inventory."_s);
        return false;
    }
    if (fieldText(field(inventory::Cost)).isEmpty()) {
        required(u"You must provide a Cost value for every record you add to the Inventory."_s);
        return false;
    }
    if (fieldText(field(inventory::MarginPercent)).isEmpty()) {
        required(u"You must provide a Margin value for every record you add to the Inventory."_s);
        return false;
    }
    RecordGrid *grid = RecordGrid::current();
    // No grid to write to: false, with no message.
    if (!grid) {
        return false;
    }
    // The grid gets all seventeen texts and the part number last appended, and reports whether it
    // appended, overwrote or found no row to change.
    switch (grid->saveRecord(fields(), strCurrentPartNumber)) {
    case RecordGrid::Saved::NoRecord:
        // Row 0 holds the column headers: a record is never written over them.
        ui::msgBox(
            u"There is no record to change. Click once on a record in the grid, or click Add New Record "
            "to add one."_s,
            ui::Buttons::OK, ui::Icon::Information);
        return false;
    // Remembered so that the next Save of this record is passed this part number instead of an
    // empty one.
    case RecordGrid::Saved::Appended: strCurrentPartNumber = fieldText(field(inventory::PartNumber)); break;
    case RecordGrid::Saved::Overwritten: break;
    }
    m_typed = false;
    return true;
}

void frmInvDetail::cmdAdd_Click()
{
    // Nothing is asked or cleared while both product line and part number are empty; the focus
    // only moves to the product line.
    if (!Combo1()->currentText().isEmpty() || !fieldText(field(inventory::PartNumber)).isEmpty()) {
        // Fields filled from the grid and left unedited are cleared without a question.
        if (m_typed) {
            switch (ui::msgBox(u"The record you typed has not been saved to the grid.\r\n"
                               u"Do you want to save it before you add a new record?\r\n\r\n"
                               u"Yes saves it, No discards what you typed, Cancel keeps it here."_s,
                               ui::Buttons::YesNoCancel, ui::Icon::Question)) {
            case ui::Answer::Yes:
                if (!saveRecord()) {
                    return; // a required field is missing: the record stays to be completed
                }
                break;
            case ui::Answer::No: break;
            // Cancel, or the box closed another way, keeps the fields and the adding state as they
            // are.
            default: return;
            }
        }
        if (RecordGrid *grid = RecordGrid::current()) {
            grid->setAddingRecord(true);
        }
        ClearFields();
        Combo1()->setFocus();
        // Emptied so the next Save is not tied to the record appended before.
        strCurrentPartNumber.clear();
    } else {
        Combo1()->setFocus();
    }
}

void frmInvDetail::cmdHelp_Click()
{
    ui::msgBox(
        u"You can add and delete items to the dropdown combo boxes labeled: \r\n"
        "Location, HowInventoried, WhereToOrder1, and WhereToOrder2.  The combo box labelled ProductLine "
        "cannot be appended to here. It contains the catagories you have defined in the Catagories dialog "
        "box.\r\n"
        "To add an item to the other four combo boxes, simply type in the item and press Enter on your "
        "keyboard.\r\n"
        "To delete an item, simply select an item from the dropdown list and press the delete button on "
        "your keyboard.\r\n"
        "The next time you launch Varnol INVENTORY your list of items for each combo box will be made "
        "available.\r\n"
        "\r\n"
        "For all other fields, simply enter the appropriate values.\r\n"
        "Whether you are adding a new record or just editing an existing one, click on the Save Changes "
        "button to copy your data to the grid."_s,
        ui::Buttons::OK, ui::Icon::Information, u"VInventory Detail View Help"_s);
}

void frmInvDetail::cmdExit_Click()
{
    close();
}

void frmInvDetail::Form_Unload()
{
    // Both closeEvent and closeWithMainWindow come here; the flag makes the settings be written
    // once.
    if (m_unloaded) {
        return;
    }
    m_unloaded = true;
    for (const PickList &list : m_lists) {
        SectionSettings settings(QString::fromUtf16(list.object), QString::fromUtf16(list.section));
        const QString prefix = QString::fromUtf16(list.prefix);
        const int count = list.box->count();
        // Current items are written to keys 1 to count in box order. Example: readCount 5 and 3
        // items now: keys 1 to 3 get the items and keys 4 and 5 are emptied.
        for (int i = 1; i <= count; ++i) {
            settings.write(prefix + u' ' + QString::number(i), list.box->itemText(i - 1));
        }
        // The keys of removed items are emptied, so the next load stops after the current ones.
        for (int i = count + 1; i <= list.readCount; ++i) {
            settings.write(prefix + u' ' + QString::number(i), QString());
        }
    }
    strCurrentPartNumber.clear();
    // Leaving the window also ends the grid's adding state.
    if (RecordGrid *grid = RecordGrid::current()) {
        grid->setAddingRecord(false);
    }
}

void frmInvDetail::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
    unload();
}

void frmInvDetail::closeWithMainWindow()
{
    // Does nothing when the window was never loaded; otherwise stores the pick lists and unloads
    // it without a closeEvent.
    if (isLoaded()) {
        instance().Form_Unload();
        unload();
    }
}

frmInvDetail::PickList *frmInvDetail::pickListOf(QObject *box)
{
    for (PickList &list : m_lists) {
        if (list.box == box) {
            return &list;
        }
    }
    return nullptr;
}

bool frmInvDetail::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are filtered; everything else goes to the base class.
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto *key = static_cast<QKeyEvent *>(event);
    if (PickList *list = pickListOf(watched)) {
        comboKeyPress(*list, key);
        // Returning false lets Enter and Delete go on to the box after the list has changed.
        return false; // the key then does what it does in any box
    }
    // The watched object is matched against the masked boxes by position, since that position
    // picks the accepted characters.
    for (size_t i = 0; i < m_mask.size(); ++i) {
        if (watched != m_mask[i]) {
            continue;
        }
        // Only the box's characters may be typed: digits (and "," and "." for amounts). Other
        // typed characters, Backspace and Enter among them, are dropped; Delete, the arrows and
        // the editing shortcuts are not typed characters and work as usual.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // Delete, Tab and any key with Control, Alt or Meta held pass through untouched.
            return false;
        }
        const QString typed = key->text();
        // Keys that type nothing, such as the arrows, Home or the function keys, pass through.
        if (typed.isEmpty()) {
            return false;
        }
        // Example: "," passes in Cost but is dropped in InStock; "-" is dropped in both.
        const QString &accepted = i < 2 ? kMoneyKeys : kWholeKeys;
        for (QChar ch : typed) {
            if (!accepted.contains(ch)) {
                // Returning true eats the key, so the box never sees it.
                return true;
            }
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void frmInvDetail::comboKeyPress(PickList &list, QKeyEvent *event)
{
    QComboBox *box = list.box;
    const QString text = box->currentText();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The exact, case-sensitive test keeps duplicates out but lets "acme" and "Acme" both be
        // listed; an empty text is never added. The shown text is put back after the insertion.
        if (!text.isEmpty() && box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            addToList(box, text, list.sorted);
            box->setEditText(text);
        }
    } else if (event->key() == Qt::Key_Delete) {
        // Positions 0 to count - 1 (count taken first) are visited once; after a removal the next
        // item moves into the visited place and is not compared.
        const int cursor = box->lineEdit()->cursorPosition();
        const int count = box->count();
        // Example: items "A", "B", "B", "C" and text "B", count 4: i = 1 removes the first "B",
        // the second moves to place 1 and is passed over, i = 2 sees "C", and i = 3 is beyond the
        // three items left.
        for (int i = 0; i < count; ++i) {
            if (i < box->count() && box->itemText(i) == text) {
                box->removeItem(i);
            }
        }
        // Removing the shown item changes the edit text, so the typed text and its cursor position
        // are restored.
        box->setEditText(text);
        box->lineEdit()->setCursorPosition(cursor);
    }
}
