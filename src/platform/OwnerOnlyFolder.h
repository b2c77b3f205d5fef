#pragma once

#include <QString>

namespace orvandel::platform {

// Creates whatever is missing of `folder`, each new folder readable by its owner only (0700);
// folders that are already there keep their mode. True when the folder exists afterwards.
bool MakeOwnerOnlyFolders(const QString& folder);

} // namespace orvandel::platform
