/*
 * Checks the cache, the gradient, failing files and the icon states through the public functions
 * and the pixels they give. The cache outlives a single test, so files made here lie in temporary
 * directories, whose differing paths keep the entries of the tests apart.
 */
#include "pellory/themedicons.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace pellory {
namespace {

const QString kLock = QStringLiteral(":/rsrc/svg/lock.svg");

TEST(ThemedIcons, EachColouringIsRenderedOnceAndKept) {
  const QPixmap& a = tintedPixmap(kLock, QStringLiteral("#112233"), QStringLiteral("#445566"));
  const QPixmap& b = tintedPixmap(kLock, QStringLiteral("#112233"), QStringLiteral("#445566"));
  // The same address shows that the second call found the kept entry; equal pictures alone would
  // not.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
  EXPECT_EQ(a.size(), QSize(128, 128));
  const QPixmap& swapped = tintedPixmap(kLock, QStringLiteral("#445566"), QStringLiteral("#112233"));
  EXPECT_NE(&swapped, &a);
  EXPECT_NE(swapped.toImage(), a.toImage());
}

TEST(ThemedIcons, GradientRunsFromBottomLeftToTopRight) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("square.svg"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Two paths: each gets the gradient.
  f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
          "<path d=\"M0 0h12v24H0z\"/><path d=\"M12 0h12v24H12z\"/></svg>");
  f.close();
  const QImage image = tintedPixmap(path, QStringLiteral("#FF0000"), QStringLiteral("#0000FF")).toImage();
  ASSERT_EQ(image.size(), QSize(128, 128));
  // The gradient is flat below 20% and above 80%, so pixels close to these two corners have the
  // pure colours.
  EXPECT_EQ(image.pixelColor(2, 125), QColor(255, 0, 0));   // bottom left: the low colour
  EXPECT_EQ(image.pixelColor(125, 2), QColor(0, 0, 255));   // top right: the high colour
  // The left path covers x from 0 to 64, so this point is its centre, halfway along its gradient:
  // (50 - 20) / (80 - 20) = 0.5, or about 127 each of red and blue. The limit of 60 leaves a wide
  // margin.
  const QColor middle = image.pixelColor(32, 64);
  EXPECT_GT(middle.red(), 60);
  EXPECT_GT(middle.blue(), 60);
  EXPECT_EQ(middle.alpha(), 255);
}

TEST(ThemedIcons, UnreadableOrMalformedFilesGiveEmptyIconsOnce) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("later.svg"));
  EXPECT_TRUE(tintedPixmap(missing, kGrey, kGrey).isNull());
  EXPECT_TRUE(greyIcon(missing).isNull());
  // The file appears afterwards: the kept empty result stands, the file is not read.
  QFile::copy(kLock, missing);
  EXPECT_TRUE(tintedPixmap(missing, kGrey, kGrey).isNull());
  // Other colours make another key, so the file is read this time and renders.
  EXPECT_FALSE(tintedPixmap(missing, kAccentLow, kAccentHigh).isNull());

  const QString broken = dir.filePath(QStringLiteral("broken.svg"));
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<svg><path d=\"M0 0 L");
  f.close();
  EXPECT_TRUE(tintedPixmap(broken, kGrey, kGrey).isNull());
  // toolbarIcon asks for the grey pixmap first, finds the null one kept by the line above and
  // returns an icon without pixmaps.
  EXPECT_TRUE(toolbarIcon(broken).isNull());
}

TEST(ThemedIcons, ToolbarIconIsGreyAndAccentWhenSelected) {
  const QIcon icon = toolbarIcon(kLock);
  // 128 x 128 is the pixmaps' own size, so the icon has no need to scale them and the images can
  // be compared exactly.
  const QImage normal = icon.pixmap(QSize(128, 128), QIcon::Normal, QIcon::Off).toImage();
  const QImage selected = icon.pixmap(QSize(128, 128), QIcon::Selected, QIcon::Off).toImage();
  EXPECT_EQ(normal, tintedPixmap(kLock, kGrey, kGrey).toImage());
  EXPECT_EQ(selected, tintedPixmap(kLock, kAccentLow, kAccentHigh).toImage());
  EXPECT_FALSE(accentIcon(kLock).isNull());
  EXPECT_FALSE(solidIcon(kLock, QStringLiteral("#00FF00")).isNull());
}

}  // namespace
}  // namespace pellory
