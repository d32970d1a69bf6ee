#pragma once
// The install folder a chosen folder gives: always a sub-folder named after
// the product, so that uninstalling never takes the user's own folder along.
#include <QString>

namespace setupui {

inline constexpr char kProductFolderName[] = "TexavoPDF";

// folder itself when it already ends with the product's folder name (in any
// case), else folder with that name appended below it.
QString InstallFolderFor(const QString& folder);

}  // namespace setupui
