#pragma once

#include <QString>
#include <QStringList>

namespace orvandel::engine {

// Splits a comma-text: items end at a comma, a blank or a control character; an item in
// double quotes may hold commas and blanks ("" inside stands for one quote); a comma at the
// very end adds an empty item. Leading blanks are skipped.
QStringList SplitCommaText(const QString& text);

} // namespace orvandel::engine
