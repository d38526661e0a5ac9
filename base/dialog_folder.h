#pragma once
// The folder a file dialog opens in. A dialog opened in a pseudo file system
// (/proc, /sys, /dev …) reads its entries to show them, and some of those
// reads block for ever (/proc/kmsg): such a folder, or one that is not
// there, gives the home folder instead.
#include <QString>

namespace korvato {

// True for a folder on a kernel's pseudo file system.
bool IsPseudoFileSystem(const QString& folder);

// `wanted` when a dialog may open there, else the home folder. A path that
// is no folder is taken as a file's, and its folder must be there.
QString DialogFolder(const QString& wanted);

}  // namespace korvato
