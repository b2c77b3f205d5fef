#pragma once

#include "protocol/Wire.h"

#include <QList>
#include <QPair>
#include <QString>

namespace orvandel::protocol {

// The JSON object of every request: `f` first, `phone` second, then the members in the order
// they were set. All members other than `f` are strings.
class RequestEnvelope
{
public:
    RequestEnvelope(RequestCode code, const QString& phone);

    // Adds a member, or replaces the value of one already set (keeping its place).
    RequestEnvelope& set(const QString& name, const QString& value);

    RequestCode code() const { return code_; }
    QString value(const QString& name) const;
    bool has(const QString& name) const;

    // Compact JSON: no blanks; only the quotation mark, backslash and slash are escaped;
    // every other character, non-ASCII and control characters included, as itself.
    QString serialize() const;
    // "data=" followed by the JSON text: the form line that is posted.
    QString formLine() const;

private:
    RequestCode code_;
    QList<QPair<QString, QString>> members_;
};

QString EscapeJsonString(const QString& text);

} // namespace orvandel::protocol
