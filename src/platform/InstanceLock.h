#pragma once

#include <QString>

namespace orvandel::platform {

// Takes the per-user lock named "Orvandel" and holds it until the process ends.
// Returns false when another running copy already holds it. A lock left behind by a
// crashed copy is recognised as stale and taken over.
bool AcquireInstanceLock(const QString& directory = QString());

// Gives the lock back before the process ends; tests that start the program several times in
// one process use it so that each start finds the lock free again.
void ReleaseInstanceLock();

} // namespace orvandel::platform
