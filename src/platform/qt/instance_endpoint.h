#pragma once

#include <QString>

namespace ostrevane {

// Where the running copy for one list file can be found: a lock file and a local socket, both
// named from the user and the list file's canonical path, in the user's runtime folder
// ($XDG_RUNTIME_DIR, private to the user) or else the temporary folder.
struct InstanceEndpoint {
    QString socketPath;
    QString lockPath;
};

InstanceEndpoint InstanceEndpointFor(const QString& listFilePath);

}  // namespace ostrevane
