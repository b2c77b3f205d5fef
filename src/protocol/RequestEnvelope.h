#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace orvandel::protocol {

// The JSON object of every request: `f` first, `phone` second, then the members in the order
// they were set. All members other than `f` are strings.
class RequestEnvelope {
public:
    RequestEnvelope(int f, const QString& phone);

    // Adds a member, or replaces the value of one already set (keeping its place).
    RequestEnvelope& set(const QString& name, const QString& value);
    // Appends `sn`, this computer's DeviceId, computed now.
    RequestEnvelope& setDeviceId();

    int code() const { return f_; }
    QString value(const QString& name) const;
    bool has(const QString& name) const;

    // Compact JSON: no blanks; only the quotation mark, backslash and slash are escaped;
    // every other character, non-ASCII and control characters included, as itself.
    QString serialize() const;
    // "data=" followed by the JSON text: the form line that ServiceClient posts.
    QString formLine() const;

private:
    int f_;
    QList<QPair<QString, QString>> members_;
};

QString EscapeJsonString(const QString& text);

} // namespace orvandel::protocol
