#pragma once

#include <QString>

namespace orvandel::platform {

// Takes the per-user lock named "Orvandel" and holds it until the process ends.
// Returns false when another running copy already holds it. A lock left behind by a
// crashed copy is recognised as stale and taken over.
bool AcquireInstanceLock(const QString& directory = QString());

} // namespace orvandel::platform
