/*
 * Recolours SVG drawings by editing their text before rendering, and keeps the pixmaps until the
 * application object goes. The icon functions pass their colours to tintedPixmap, which looks in
 * the cache and calls render on a miss. The map has no lock, so calls must come from one thread,
 * the GUI's.
 */
#include "pellory/themedicons.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <map>

namespace pellory {
namespace {

// std::map: the references handed out stay valid while the cache grows.
std::map<QString, QPixmap>& cache() {
  // The map is on the heap and never deleted, so no static destructor frees pixmaps after the
  // application object is gone. The post routine empties it instead, which also ends the
  // references handed out.
  static auto* icons = [] {
    auto* m = new std::map<QString, QPixmap>;
    // Pixmaps must go before the application object; windows are gone by then.
    qAddPostRoutine([] { cache().clear(); });
    return m;
  }();
  return *icons;
}

QPixmap render(const QString& path, const QString& low, const QString& high) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QPixmap();
  QByteArray svg = file.readAll();
  const QString fill = QStringLiteral(
                           "<defs><linearGradient id=\"grd\" x1=\"0%\" y1=\"100%\" x2=\"100%\" y2=\"0%\">"
                           "<stop offset=\"20%\" stop-color=\"%1\"/><stop offset=\"80%\" stop-color=\"%2\"/>"
                           "</linearGradient></defs><path fill=\"url(#grd)\"")
                           .arg(low, high);
  // Each path gets the gradient's definition in front of it and the fill in its tag. A drawing's
  // paths must therefore have no fill attribute of their own: one given twice is not well-formed
  // XML.
  svg.replace("<path", fill.toUtf8());
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return QPixmap();
  QPixmap pixmap(kIconPixels, kIconPixels);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(0, 0, kIconPixels, kIconPixels));
  return pixmap;
}

}  // namespace

const QPixmap& tintedPixmap(const QString& path, const QString& low, const QString& high) {
  const QString key = path + low + high;
  auto& icons = cache();
  if (auto it = icons.find(key); it != icons.end()) return it->second;
  return icons.emplace(key, render(path, low, high)).first->second;
}

QIcon tintedIcon(const QString& path, const QString& low, const QString& high) {
  const QPixmap& pixmap = tintedPixmap(path, low, high);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QIcon accentIcon(const QString& path) { return tintedIcon(path, kAccentLow, kAccentHigh); }

QIcon solidIcon(const QString& path, const QString& colour) { return tintedIcon(path, colour, colour); }

QIcon greyIcon(const QString& path) { return tintedIcon(path, kGrey, kGrey); }

QIcon toolbarIcon(const QString& path) {
  QIcon icon;
  const QPixmap& grey = tintedPixmap(path, kGrey, kGrey);
  // A failed grey rendering ends here, without trying the accent one.
  if (grey.isNull()) return icon;
  icon.addPixmap(grey, QIcon::Normal, QIcon::Off);
  icon.addPixmap(tintedPixmap(path, kAccentLow, kAccentHigh), QIcon::Selected, QIcon::Off);
  return icon;
}

}  // namespace pellory
