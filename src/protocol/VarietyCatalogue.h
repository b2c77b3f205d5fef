#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace orvandel::protocol {

// The forty futures varieties the client covers, in menu order: "display name=code"
// (for example "纯碱=qh_chunjian"). Entries 0-27 are the popular varieties, 28-39 the
// secondary ones. Every lookup is by exact text.
class VarietyCatalogue
{
public:
    static constexpr int kSize = 40;
    static constexpr int kPopularCount = 28;

    static const VarietyCatalogue& instance();

    const QStringList& entries() const { return entries_; }
    int size() const { return static_cast<int>(entries_.size()); }

    // Code of a display name; empty when absent.
    QString codeOfName(const QString& name) const;
    // Index of the first entry with this code; -1 when absent.
    int indexOfCode(const QString& code) const;
    // Display name and code at an index; empty when out of range.
    QString nameAt(int index) const;
    QString codeAt(int index) const;

private:
    VarietyCatalogue();
    QStringList entries_;
    // A record list may name tens of thousands of varieties, each looked up.
    QHash<QString, QString> codesByName_;
};

} // namespace orvandel::protocol
