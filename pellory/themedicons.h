// The interface icons: single-colour SVG drawings under ":/rsrc/svg/", coloured at run
// time and rendered once per file and colouring.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace pellory {

inline constexpr const char* kAccentLow = "#CB2C2E";
inline constexpr const char* kAccentHigh = "#FDE26E";
inline constexpr const char* kGrey = "#6E7589";
inline constexpr int kIconPixels = 128;

// The 128 x 128 pixmap of the file with every path filled by a gradient from the low
// colour (bottom left) to the high colour (top right). A file that cannot be read or is
// no SVG gives a null pixmap, which is kept too: the file is not tried again.
const QPixmap& tintedPixmap(const QString& path, const QString& low, const QString& high);
QIcon tintedIcon(const QString& path, const QString& low, const QString& high);
QIcon accentIcon(const QString& path);
QIcon solidIcon(const QString& path, const QString& colour);
QIcon greyIcon(const QString& path);
// Grey normally, accent-coloured when the list entry that shows it is selected.
QIcon toolbarIcon(const QString& path);

}  // namespace pellory
