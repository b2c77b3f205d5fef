#include "protocol/RequestEnvelope.h"

#include "protocol/TextEncoders.h"

namespace orvandel::protocol {

RequestEnvelope::RequestEnvelope(int f, const QString& phone) : f_(f)
{
    set(QStringLiteral("phone"), phone);
}

RequestEnvelope& RequestEnvelope::set(const QString& name, const QString& value)
{
    for (auto& member : members_) {
        if (member.first == name) {
            member.second = value;
            return *this;
        }
    }
    members_.append({name, value});
    return *this;
}

RequestEnvelope& RequestEnvelope::setDeviceId()
{
    return set(QStringLiteral("sn"), DeviceId());
}

QString RequestEnvelope::value(const QString& name) const
{
    for (const auto& member : members_) {
        if (member.first == name)
            return member.second;
    }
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
    QString out = QStringLiteral("{\"f\":%1").arg(f_);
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
    return QStringLiteral("data=") + serialize();
}

} // namespace orvandel::protocol
