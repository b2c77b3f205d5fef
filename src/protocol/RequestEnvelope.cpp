/*
 * Builds a request as an ordered list of string members and writes it out by hand as compact JSON,
 * with the request code first. The order in which members are set is their order in the text, and
 * the list keeps that order.
 */
#include "protocol/RequestEnvelope.h"

namespace orvandel::protocol {

RequestEnvelope::RequestEnvelope(RequestCode code, const QString& phone) : code_(code)
{
    set(field::phone, phone);
}

RequestEnvelope& RequestEnvelope::set(const QString& name, const QString& value)
{
    // A linear search by name. Setting "phone" again changes its value but keeps its place.
    for (auto& member : members_) {
        if (member.first == name) {
            member.second = value;
            return *this;
        }
    }
    members_.append({name, value});
    return *this;
}

QString RequestEnvelope::value(const QString& name) const
{
    for (const auto& member : members_) {
        if (member.first == name)
            return member.second;
    }
    // An unset name gives an empty string, the same as a member set to "". Use has to tell the two
    // apart.
    return {};
}

bool RequestEnvelope::has(const QString& name) const
{
    for (const auto& member : members_) {
        if (member.first == name)
            return true;
    }
    return false;
}

QString EscapeJsonString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('/'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString RequestEnvelope::serialize() const
{
    // "f" always opens the object, so every member written after it starts with a comma.
    QString out = QStringLiteral("{\"f\":%1").arg(static_cast<int>(code_));
    for (const auto& member : members_) {
        out += QLatin1Char(',');
        out += EscapeJsonString(member.first);
        out += QLatin1Char(':');
        out += EscapeJsonString(member.second);
    }
    out += QLatin1Char('}');
    return out;
}

QString RequestEnvelope::formLine() const
{
    return QString(kFormField) + QLatin1Char('=') + serialize();
}

} // namespace orvandel::protocol
