#include "session/PasswordCheck.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace orvandel::session {
namespace {

// Over the text's UTF-16 units as they are, so that even a text no encoding could write (a lone
// surrogate) compares exactly.
QByteArray digestOf(const QByteArray& salt, const QString& text)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    return hash.result();
}

} // namespace

PasswordCheck::PasswordCheck(const QString& password)
{
    std::array<quint32, 4> salt{};
    QRandomGenerator::system()->fillRange(salt.data(), salt.size());
    salt_ = QByteArray(reinterpret_cast<const char*>(salt.data()), sizeof salt);
    digest_ = digestOf(salt_, password);
}

bool PasswordCheck::matches(const QString& typed) const
{
    return isSet() && digestOf(salt_, typed) == digest_;
}

} // namespace orvandel::session
