#pragma once

#include <QByteArray>
#include <QString>

namespace orvandel::platform {

// Creates whatever is missing of `folder`, each new folder readable by its owner only (0700);
// folders that are already there keep their mode. True when the folder exists afterwards.
bool MakeOwnerOnlyFolders(const QString& folder);

// Writes all of `bytes` to the descriptor, going on after interrupted or partial writes; false
// when the system refused any of it.
bool WriteAll(int fd, const QByteArray& bytes);

} // namespace orvandel::platform
