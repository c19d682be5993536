#pragma once

#include "components/basic/BasicError.h"
#include "components/data/Database.h"
#include "components/data/Recordset.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;

namespace data {

// Tells the user why a row was not stored: a row another writer changed or deleted since it was
// read in plain words, any other failure with its number.
void reportStoreFailure(const basic::BasicError &e);
// Whether a failure is one of those: the row changed or went since it was read.
bool isStaleRow(const basic::BasicError &e);

// How a bound box shows a field's value and what it writes back; by default the value as text,
// and the text as typed.
struct BoxFormat {
    std::function<QString(const QVariant &)> toText;
    std::function<QVariant(const QString &)> fromText;
};

// A data control: a record set of one table and its current row, a bar with first, previous, next
// and last buttons and a caption, and the boxes bound to the fields of the current row.
//
// Whenever it moves it fills the boxes from the new current row. Each bound box carries a changed
// flag (DataChanged), set whenever its text changes other than by that filling; before the control
// leaves a row it writes the changed boxes back into it. Before it leaves the row, starts a new
// one, refreshes or closes it raises the validate step, whose handler may cancel the operation by
// setting the action to Cancel.
class DataControl : public QWidget {
    Q_OBJECT
public:
    // The operation that raised the validate step.
    enum Action {
        Cancel = 0,
        MoveFirstAction = 1,
        MovePreviousAction = 2,
        MoveNextAction = 3,
        MoveLastAction = 4,
        AddNewAction = 5,
        UpdateAction = 6,
        DeleteAction = 7,
        FindAction = 8,
        BookmarkAction = 9,
        CloseAction = 10,
        UnloadAction = 11,
    };
    using ValidateHandler = std::function<void(int &action, int save)>;

    explicit DataControl(QWidget *parent = nullptr);
    ~DataControl() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString DatabaseName() const { return m_databaseName; }
    // The database file the control opens a connection of its own to.
    void setDatabaseName(const QString &path)
    {
        m_databaseName = path;
        m_given.reset();
    }
    // The open database the control reads and writes through instead (it keeps it open while it
    // holds it); null releases it. Its name is the database's path.
    void setDatabase(std::shared_ptr<Database> database)
    {
        m_databaseName = database ? database->path() : QString();
        m_given = std::move(database);
    }
    const RecordSource &recordSource() const { return m_source; }
    void setRecordSource(const RecordSource &source) { m_source = source; }

    // Opens the record source anew (raising the validate step first while a record set is open)
    // and shows its first row; the database stays open while its name is unchanged. With both empty
    // it releases the database and shows no row. False when the validate step cancelled it; a
    // failure throws basic::BasicError and leaves the control closed.
    bool Refresh();
    // Closes the record set as the window that holds it unloads: the validate step runs and the
    // changed boxes are written back (a failure is reported), nothing can cancel it.
    void closeDown();
    // The open record set; null while none is open.
    Recordset *recordset() const { return m_recordset.get(); }
    Database *database() const { return m_database.get(); }

    // Binds a box to a field of the current row.
    void bind(QLineEdit *box, const QString &field, BoxFormat format = {});
    bool DataChanged(const QLineEdit *box) const;
    void setDataChanged(QLineEdit *box, bool changed);
    // Clears the changed flag of every bound box.
    void clearDataChanged();

    void setValidateHandler(ValidateHandler handler) { m_validate = std::move(handler); }

    // The moves of the buttons and of code. Each raises the validate step, writes the changed boxes
    // back and fills the boxes from the new row; false when the validate step cancelled it or the
    // write-back failed (reported).
    bool MoveFirst();
    bool MovePrevious();
    bool MoveNext();
    bool MoveLast();
    bool setBookmark(const Bookmark &mark);
    // Starts a new row: the boxes empty and the row is pending until it is stored.
    bool AddNew();
    // After the record set moved or changed by code: the boxes show its current row (empty without
    // one) and their changed flags are cleared.
    void showCurrent();

    // Writes the bound boxes whose flag is set into the current or pending row and stores it,
    // without a validate step. Throws basic::BasicError; the row stays pending or current.
    void UpdateRecord();
    // Drops a pending new row or unsaved edits and shows the current row again.
    void CancelUpdate();
    // Whether the control is filling its boxes from a row (their changes then are not the user's).
    bool filling() const { return m_filling; }

signals:
    // The control moved to another row (or to none).
    void repositioned();
    // The record set was opened anew by Refresh.
    void refreshed();

private:
    struct Binding {
        QPointer<QLineEdit> box;
        QString field;
        BoxFormat format;
        bool changed = false;
    };
    bool validate(int action);
    bool leaveRow(int action, bool cancellable = true);
    bool moveBy(int action, const std::function<void(Recordset &)> &move);
    void fill();
    void closeRecordset();
    Binding *bindingOf(const QLineEdit *box);

    QString m_caption;
    QString m_databaseName;
    RecordSource m_source;
    std::shared_ptr<Database> m_given;
    std::shared_ptr<Database> m_database;
    // Whether m_database is the control's own connection (not a given one).
    bool m_ownsDatabase = false;
    std::unique_ptr<Recordset> m_recordset;
    std::vector<Binding> m_bindings;
    ValidateHandler m_validate;
    bool m_filling = false;

    QLabel *m_label;
    QToolButton *m_first;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_last;
};

} // namespace data
