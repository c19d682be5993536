#pragma once

#include "components/basic/BasicError.h"
#include "components/data/Database.h"
#include "components/data/Schema.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace datatest {

using Values = std::vector<std::pair<QString, QVariant>>;

// A database file made at `path` with one table and its rows.
inline void makeDatabase(const QString &path, const data::TableDef &table, const std::vector<Values> &rows,
                         const std::vector<data::IndexDef> &indexes = {})
{
    data::NewDatabaseFile file(path);
    data::Database &db = file.database();
    db.transaction();
    db.createTable(table);
    for (const data::IndexDef &index : indexes) {
        db.createIndex(index);
    }
    for (const Values &row : rows) {
        db.insert(table.name, row);
    }
    db.commit();
    file.finish();
}

// A table of people: a text name that may be missing, a number.
inline data::TableDef peopleTable()
{
    return {QStringLiteral("People"),
            {{QStringLiteral("Name"), data::FieldType::Text, 20, true},
             {QStringLiteral("Age"), data::FieldType::Integer, 0, true}}};
}

// The number of the error a step throws, 0 when it throws none.
inline int errorOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const basic::BasicError &e) {
        return e.number();
    }
    return 0;
}

// One value of a query on an open database.
inline QVariant scalar(data::Database &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = db.run(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace datatest
