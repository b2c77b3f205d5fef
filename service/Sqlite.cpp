/*
 * Wraps SQLite's C interface for the stores. Prepare returns an owning Statement that finalizes
 * itself, or null on failure. The bind helpers pass SQLITE_TRANSIENT, and the column helpers turn
 * a NULL column into an empty value.
 */
#include "service/Sqlite.h"

namespace orvandel::service::sqlite {

Statement Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(raw);
}

void BindText(sqlite3_stmt* s, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this function returns.
    sqlite3_bind_text(s, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void BindBlob(sqlite3_stmt* s, int index, const QByteArray& bytes)
{
    sqlite3_bind_blob(s, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

QString ColumnText(sqlite3_stmt* s, int index)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
    // A NULL column gives a null pointer, which maps to an empty QString.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, index)) : QString();
}

QByteArray ColumnBlob(sqlite3_stmt* s, int index)
{
    const void* data = sqlite3_column_blob(s, index);
    const int size = sqlite3_column_bytes(s, index);
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

} // namespace orvandel::service::sqlite
