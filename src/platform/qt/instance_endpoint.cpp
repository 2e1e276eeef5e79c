/*
 * Builds the lock and socket paths for a list file from a runtime folder, the user id and a key
 * made from the list's path. Copies meet only if they arrive at the same folder and key.
 */
#include "platform/qt/instance_endpoint.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "platform/running_copy.h"

namespace ostrevane {
namespace {

// The list file as one name whatever path led to it: its folder with links resolved.
QString CanonicalListPath(const QString& listFilePath) {
    const QFileInfo file(listFilePath);
    // Empty when the folder does not exist; the unresolved absolute path then serves.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
}

QString RuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        return runtime;
    }
    return QDir::tempPath();
}

}  // namespace

InstanceEndpoint InstanceEndpointFor(const QString& listFilePath) {
    const std::string key = RunningCopyKey(CanonicalListPath(listFilePath).toStdString());
    // arg() applies to the literal alone, so a % in the folder name stays as it is.
    const QString stem =
        RuntimeFolder() +
        QStringLiteral("/ostrevane-%1-%2").arg(getuid()).arg(QString::fromStdString(key));
    return {stem + QStringLiteral(".socket"), stem + QStringLiteral(".lock")};
}

}  // namespace ostrevane
