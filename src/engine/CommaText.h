#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvandel::engine {

// The items of a comma-text: items end at a comma, a blank or a control character; an item in
// double quotes may hold commas and blanks ("" inside stands for one quote); a comma at the
// very end adds an empty item. Leading blanks are skipped. The items view the text (or, for
// quoted items, copies held here), so the text must outlive them.
class CommaItems
{
public:
    explicit CommaItems(QStringView text);
    qsizetype size() const { return items_.size(); }
    QStringView operator[](qsizetype index) const { return items_[index]; }

private:
    QVarLengthArray<QStringView, 12> items_;
    std::vector<QString> unquoted_;
};

QStringList SplitCommaText(QStringView text);

// The first `count` items of a plain comma text (digits, signs and dashes between single commas)
// read as 32-bit integers in one pass, and in `next` the item after them (empty when there is
// none). False when the text needs the general reading: other characters, fewer items, or an
// item that is not a 32-bit integer; CommaItems and ParseInt32 then give the same items and say
// which one is wrong.
bool ReadPlainIntegers(const QString& text, std::int32_t* values, std::size_t count, QStringView* next);

} // namespace orvandel::engine
