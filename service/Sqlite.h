#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <memory>

namespace orvandel::service::sqlite {

// The service's stores keep their tables in one SQLite database; these are the few helpers
// they share around its C interface.

struct StatementDeleter
{
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// A prepared statement, or nullptr when the database is missing or the SQL is refused.
Statement Prepare(sqlite3* db, const char* sql);

void BindText(sqlite3_stmt* s, int index, const QString& text);
void BindBlob(sqlite3_stmt* s, int index, const QByteArray& bytes);
QString ColumnText(sqlite3_stmt* s, int index);
QByteArray ColumnBlob(sqlite3_stmt* s, int index);

} // namespace orvandel::service::sqlite
