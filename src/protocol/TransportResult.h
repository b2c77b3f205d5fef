#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace orvandel::protocol {

// Why a request came back without a reply body.
struct TransportError
{
    enum class Kind
    {
        ConnectFailed,   // no connection: refused, host unknown, or not taken within the connect limit
        TimedOut,        // the whole request outlasted its deadline
        Stalled,         // no byte moved for the stall limit, or fewer than one a second
        TooLarge,        // the reply passed the size cap
        HttpStatus,      // the server answered with a status other than 2xx
        RedirectRefused, // a redirect to another host or port, or one too many
        Broken,          // the exchange broke off otherwise: closed early, not HTTP at all
        Abandoned,       // its receiver or the transport went before it ended
    };

    Kind kind = Kind::Broken;
    int httpStatus = 0; // the status, for HttpStatus
    QString detail;     // the particulars, in words for the log (a limit, curl's reason)

    // A short line for the log: the particulars when there are any, else the kind in words.
    QString describe() const;

    friend bool operator==(const TransportError&, const TransportError&) = default;
};

// What a request hands back: the reply body, or why there is none. A body may be empty on a
// success status; what that means is up to whoever reads it.
class TransportResult
{
public:
    TransportResult(QByteArray body) : value_(std::move(body)) {}
    TransportResult(TransportError error) : value_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<QByteArray>(value_); }
    // The reply body; empty when the request failed.
    QByteArray body() const
    {
        const QByteArray* body = std::get_if<QByteArray>(&value_);
        return body ? *body : QByteArray();
    }
    // Why the request failed; null when it did not.
    const TransportError* error() const { return std::get_if<TransportError>(&value_); }

    friend bool operator==(const TransportResult&, const TransportResult&) = default;

private:
    std::variant<QByteArray, TransportError> value_;
};

} // namespace orvandel::protocol
