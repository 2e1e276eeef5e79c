#pragma once

#include <QString>
#include <QStringList>

namespace ostrevane {

// The user's freedesktop base folders, read from the environment when asked for. Every place
// that needs one of them takes it from here. A variable that is unset, empty or not an absolute
// path is ignored, as the XDG base directory rules say, and the default below the home folder
// stands in. The home folder is HOME when that is an absolute path, else the one the password
// database gives the user.
struct XdgFolders {
    QString configHome;  // $XDG_CONFIG_HOME, else ~/.config
    QString dataHome;    // $XDG_DATA_HOME, else ~/.local/share
    QStringList
        dataDirs;  // the absolute entries of $XDG_DATA_DIRS; none: /usr/local/share, /usr/share
};

XdgFolders CurrentXdgFolders();

}  // namespace ostrevane
