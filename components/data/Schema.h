#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Table definitions: what a new database is made of.
namespace data {

enum class FieldType {
    Text,     // text of at most `width` characters
    Memo,     // long text, no width
    Integer,  // a whole number
    Currency, // an exact amount, stored as a whole number of ten-thousandths (basic::Currency)
    DateTime, // a date (and time), stored as ISO text "yyyy-MM-dd" or "yyyy-MM-ddTHH:mm:ss"
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0;               // Text only
    bool allowZeroLength = true; // Text and Memo: whether the zero-length text may be stored
};

// Texts compare and sort without regard to letter case. No field is required: any may be left
// without a value.
struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
};

struct IndexDef {
    QString name;
    QString table;
    QStringList fields;
};

} // namespace data
