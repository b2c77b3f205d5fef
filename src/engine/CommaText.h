#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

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

} // namespace orvandel::engine
