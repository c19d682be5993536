/*
 * Runs a data control: a bar of first, previous, next and last buttons around an eliding caption,
 * over a record set that the control opens on its own database connection or on one it is given.
 * Each move, refresh or close first runs the validate handler. It then writes the changed bound
 * boxes back through UpdateRecord and refills every box from the new row in fill. While fill runs,
 * m_filling stops the boxes' textChanged handlers from marking them changed. Failures to store are
 * shown to the user through reportStoreFailure, which words stale-row failures apart from all
 * others.
 */
#include "components/data/widget/DataControl.h"

#include "components/basic/BasicError.h"
#include "components/data/DataError.h"
#include "components/data/Database.h"
#include "components/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// The caption, shortened in the middle when the bar is too narrow for it (a long path keeps its
// start and its file name); the whole text is the tool tip.
class CaptionLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // Keeps the whole caption so each resize can elide it afresh from the full text, not from an
    // already shortened one.
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        // The room can come out negative on a very narrow bar; it is clamped to zero before
        // eliding.
        const int room = contentsRect().width() - 2 * margin();
        setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, qMax(room, 0)));
    }
    QString m_full;
};

QString defaultText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

QToolButton *navButton(QWidget *parent, const QString &name, Qt::ArrowType arrow, bool bar, bool barFirst)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    // The button height matches the control's fixed height of 22 pixels set in the constructor.
    b->setFixedSize(24, 22);
    // The first and last buttons carry a bar beside the arrow, as "|<" and ">|".
    const QString text = bar ? (barFirst ? u"|\u25C0"_s : u"\u25B6|"_s) : QString();
    if (text.isEmpty()) {
        b->setArrowType(arrow);
    } else {
        b->setText(text);
        QFont f = b->font();
        // The bar-and-triangle text is drawn at 80% of the font size so it fits the small button.
        f.setPointSizeF(f.pointSizeF() * 0.8);
        b->setFont(f);
    }
    return b;
}

} // namespace

bool isStaleRow(const basic::BasicError &e)
{
    // Only these three error numbers count as stale rows; every other failure takes the critical
    // box with its number.
    return e.number() == ErrRowChanged || e.number() == ErrRowDeleted || e.number() == ErrInvalidBookmark;
}

void reportStoreFailure(const basic::BasicError &e)
{
    if (isStaleRow(e)) {
        ui::msgBox(e.description(), ui::Buttons::OK, ui::Icon::Exclamation);
    } else {
        ui::msgBox(basic::errorBoxText(e), ui::Buttons::OK, ui::Icon::Critical);
    }
}

DataControl::DataControl(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_first = navButton(this, u"MoveFirst"_s, Qt::LeftArrow, true, true);
    m_previous = navButton(this, u"MovePrevious"_s, Qt::LeftArrow, false, false);
    m_next = navButton(this, u"MoveNext"_s, Qt::RightArrow, false, false);
    m_last = navButton(this, u"MoveLast"_s, Qt::RightArrow, true, false);
    m_label = new CaptionLabel(this);
    m_label->setObjectName(u"Caption"_s);
    m_label->setFrameShape(QFrame::Panel);
    m_label->setFrameShadow(QFrame::Sunken);
    m_label->setContentsMargins(4, 0, 4, 0);
    m_label->setMinimumWidth(40);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_first);
    layout->addWidget(m_previous);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_last);
    setFixedHeight(22);
    connect(m_first, &QToolButton::clicked, this, [this] { MoveFirst(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { MovePrevious(); });
    connect(m_next, &QToolButton::clicked, this, [this] { MoveNext(); });
    connect(m_last, &QToolButton::clicked, this, [this] { MoveLast(); });
}

DataControl::~DataControl()
{
    // The record set goes before the database it was opened on, so it never outlives its
    // connection.
    m_recordset.reset();
    m_database.reset();
}

void DataControl::setCaption(const QString &caption)
{
    m_caption = caption;
    static_cast<CaptionLabel *>(m_label)->setFullText(caption);
}

void DataControl::closeRecordset()
{
    m_recordset.reset();
    m_database.reset();
}

bool DataControl::Refresh()
{
    // The validate step runs only while a record set is open; a first Refresh has nothing to
    // leave.
    if (m_recordset && !validate(CloseAction)) {
        return false;
    }
    // The old record set is dropped before the database may be replaced below, whatever the source
    // now is.
    m_recordset.reset();
    if (m_databaseName.isEmpty() || m_source.isEmpty()) {
        closeRecordset();
        fill();
        emit refreshed();
        emit repositioned();
        return true;
    }
    try {
        if (m_given) {
            m_database = m_given;
            m_ownsDatabase = false;
        } else if (!m_database || !m_ownsDatabase || m_database->path() != m_databaseName) {
            m_database.reset();
            auto database = std::make_shared<Database>();
            database->open(m_databaseName);
            m_database = std::move(database);
            m_ownsDatabase = true;
        }
        m_recordset = std::make_unique<Recordset>(*m_database, m_source);
    } catch (...) {
        // On failure the boxes are emptied and refreshed is still emitted before the error goes on
        // to the caller, but repositioned is not.
        closeRecordset();
        fill();
        emit refreshed();
        throw;
    }
    fill();
    emit refreshed();
    emit repositioned();
    return true;
}

void DataControl::closeDown()
{
    if (m_recordset) {
        // Not cancellable: the validate handler's Cancel cannot stop an unload.
        leaveRow(UnloadAction, false);
    }
    closeRecordset();
}

void DataControl::bind(QLineEdit *box, const QString &field, BoxFormat format)
{
    if (!format.toText) {
        format.toText = defaultText;
    }
    if (!format.fromText) {
        format.fromText = [](const QString &text) { return QVariant(text); };
    }
    m_bindings.push_back({box, field, std::move(format), false});
    // The lambda looks the binding up by its box each time instead of holding a pointer into
    // m_bindings, which a later push_back may reallocate.
    connect(box, &QLineEdit::textChanged, this, [this, box] {
        if (!m_filling) {
            if (Binding *b = bindingOf(box)) {
                // Changes made while fill runs are ignored, so only the user's or code's own edits
                // set the flag.
                b->changed = true;
            }
        }
    });
}

DataControl::Binding *DataControl::bindingOf(const QLineEdit *box)
{
    for (Binding &b : m_bindings) {
        if (b.box == box) {
            return &b;
        }
    }
    return nullptr;
}

bool DataControl::DataChanged(const QLineEdit *box) const
{
    for (const Binding &b : m_bindings) {
        if (b.box == box) {
            return b.changed;
        }
    }
    return false;
}

void DataControl::setDataChanged(QLineEdit *box, bool changed)
{
    // A box that was never bound is ignored.
    if (Binding *b = bindingOf(box)) {
        b->changed = changed;
    }
}

void DataControl::clearDataChanged()
{
    for (Binding &b : m_bindings) {
        b.changed = false;
    }
}

void DataControl::fill()
{
    m_filling = true;
    // A pending new row counts as current, so its boxes show the fields' values there rather than
    // nothing.
    const bool current =
        m_recordset && (m_recordset->hasCurrent() || m_recordset->editMode() == Recordset::EditMode::Add);
    for (Binding &b : m_bindings) {
        if (b.box.isNull()) {
            continue;
        }
        QVariant value;
        if (current) {
            try {
                value = m_recordset->field(b.field);
            } catch (const basic::BasicError &) {
                // A field that cannot be read shows as empty instead of stopping the filling of
                // the other boxes.
                value = QVariant();
            }
        }
        b.box->setText(b.format.toText(value));
        b.changed = false;
    }
    m_filling = false;
}

void DataControl::showCurrent()
{
    fill();
    emit repositioned();
}

bool DataControl::validate(int action)
{
    if (!m_validate) {
        return true;
    }
    // The handler gets a copy of the action; setting it to Cancel refuses the operation. The save
    // argument is 1 when any box is marked changed.
    int a = action;
    bool changed = false;
    for (const Binding &b : m_bindings) {
        changed = changed || b.changed;
    }
    m_validate(a, changed ? 1 : 0);
    return a != Cancel;
}

void DataControl::UpdateRecord()
{
    if (!m_recordset) {
        throw basic::BasicError(basic::ErrObjectVariableNotSet);
    }
    Recordset &rs = *m_recordset;
    const bool adding = rs.editMode() == Recordset::EditMode::Add;
    if (!adding) {
        // Only an existing row is put into edit mode; a pending new row is already being added.
        rs.Edit();
    }
    try {
        for (const Binding &b : m_bindings) {
            if (b.changed && !b.box.isNull()) {
                QVariant value = b.format.fromText(b.box->text());
                // An emptied box stores the zero-length text, which a field may refuse; it never
                // quietly takes the value away.
                if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) {
                    value = QStringLiteral("");
                }
                rs.setField(b.field, value);
            }
        }
        rs.Update();
    } catch (const basic::BasicError &e) {
        if (!adding) {
            // A failed pending row is left pending, with its values, so the user can correct it;
            // an edited row's changes are dropped.
            rs.CancelUpdate();
        }
        // A row another writer changed is shown again as it is stored now; one it deleted shows
        // no more.
        if (isStaleRow(e)) {
            showCurrent();
        }
        throw;
    } catch (...) {
        if (!adding) {
            rs.CancelUpdate();
        }
        throw;
    }
    if (adding) {
        // The stored row stays pending in the boxes until the control moves; a second store would
        // add it again, so a fresh new row takes its place.
        rs.AddNew();
    }
    clearDataChanged();
}

bool DataControl::leaveRow(int action, bool cancellable)
{
    // A cancelled validate step stops the leave only when the caller allows cancelling. The store
    // below runs only when a box changed and there is a row to write into.
    if (!validate(action) && cancellable) {
        return false;
    }
    if (!m_recordset) {
        return false;
    }
    Recordset &rs = *m_recordset;
    bool changed = false;
    for (const Binding &b : m_bindings) {
        changed = changed || b.changed;
    }
    const bool adding = rs.editMode() == Recordset::EditMode::Add;
    if (changed && (adding || rs.hasCurrent())) {
        try {
            UpdateRecord();
        } catch (const basic::BasicError &e) {
            reportStoreFailure(e);
            // Nothing is left to save of a row another writer deleted: the control goes on.
            return e.number() == ErrRowDeleted;
        }
    }
    return true;
}

bool DataControl::moveBy(int action, const std::function<void(Recordset &)> &move)
{
    if (!m_recordset || !leaveRow(action)) {
        return false;
    }
    try {
        // A failing move is reported, yet the boxes are still refilled and the move counts as
        // done.
        move(*m_recordset);
    } catch (const basic::BasicError &e) {
        reportStoreFailure(e);
    }
    showCurrent();
    return true;
}

bool DataControl::MoveFirst()
{
    return moveBy(MoveFirstAction, [](Recordset &rs) { rs.MoveFirst(); });
}

bool DataControl::MovePrevious()
{
    return moveBy(MovePreviousAction, [](Recordset &rs) {
        // The control never stands before its first row: from there, and past it, it goes to the
        // first.
        if (!rs.isBOF()) {
            rs.MovePrevious();
        }
        // Trace: standing on the first row, MovePrevious lands on BOF, and MoveFirst brings the
        // record set back to row one.
        if (rs.isBOF()) {
            rs.MoveFirst();
        }
    });
}

bool DataControl::MoveNext()
{
    return moveBy(MoveNextAction, [](Recordset &rs) {
        // Likewise it never stands after its last row.
        if (!rs.isEOF()) {
            rs.MoveNext();
        }
        if (rs.isEOF()) {
            rs.MoveLast();
        }
    });
}

bool DataControl::MoveLast()
{
    return moveBy(MoveLastAction, [](Recordset &rs) { rs.MoveLast(); });
}

bool DataControl::setBookmark(const Bookmark &mark)
{
    if (!m_recordset || !leaveRow(BookmarkAction)) {
        return false;
    }
    // Unlike the button moves, a failing bookmark move is not caught here and reaches the caller.
    m_recordset->setBookmark(mark);
    showCurrent();
    return true;
}

bool DataControl::AddNew()
{
    if (!m_recordset || !leaveRow(AddNewAction)) {
        return false;
    }
    m_recordset->AddNew();
    showCurrent();
    return true;
}

void DataControl::CancelUpdate()
{
    // Without a record set only the boxes are emptied.
    if (m_recordset) {
        m_recordset->CancelUpdate();
    }
    showCurrent();
}

} // namespace data
