// The collage canvas item and tab with a small four-region template, photos of one
// colour each written to a folder, and the settings reset between cases.
#pragma once

#include "CoConfig.h"
#include "CoResource.h"
#include "CollageGraphicsItem.h"
#include "CollageTemplate.h"
#include "CollageTemplateFixture.h"
#include "CollageTemplateRegion.h"
#include "LvTest.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <memory>

namespace CollageTabFixture {

// The content bundle: the templates of the chooser, the theme's icons and the
// empty-region pattern.
inline bool loadCollageBundle()
{
    static const bool loaded = CoResource::loadBinaryResource(CoResource::defaultBundlePath());
    return loaded;
}

inline void resetCollageSettings()
{
    CoConfig::deleteCategory(QStringLiteral("Collage"));
    CoConfig::setValue(QStringLiteral("Common/OpenPath"), QString());
}

// Four equal squares on an 800 x 800 design, in the order top left, top right,
// bottom left, bottom right; both dividers movable.
inline std::unique_ptr<CollageTemplate> fourSquares()
{
    bool ok = false;
    auto t = CollageFixture::loadText("size=800,800\n"
                                      "node=0,0:\nnode=400,0:\nnode=800,0:\nnode=0,400:\nnode=400,400:\n"
                                      "node=800,400:\nnode=0,800:\nnode=400,800:\nnode=800,800:\n"
                                      "line=0,1,2:\nline=2,5,8:\nline=6,7,8:\nline=0,3,6:\n"
                                      "line=1,4,7:move=1\nline=3,4,5:move=1\n"
                                      "region=0,1,4,3\nregion=1,2,5,4\nregion=3,4,7,6\nregion=4,5,8,7\n",
                                      &ok, QStringLiteral("4-test"));
    return ok ? std::move(t) : nullptr;
}

inline std::unique_ptr<CollageTemplate> twoColumnsTemplate()
{
    bool ok = false;
    auto t = CollageFixture::loadText(CollageFixture::twoColumns(), &ok, QStringLiteral("2-test"));
    return ok ? std::move(t) : nullptr;
}

inline QColor photoColor(int index)
{
    static const QColor colors[] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 60, 230),
                                    QColor(230, 210, 20), QColor(200, 40, 200), QColor(20, 200, 200)};
    return colors[index % 6];
}

inline QImage solidPhoto(const QColor &color, const QSize &size = QSize(120, 90))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

inline QString writeSolidPhoto(const QString &dir, const QString &name, const QColor &color)
{
    const QString path = dir + QLatin1Char('/') + name;
    solidPhoto(color).save(path);
    return path;
}

// The index of photoColor that region's photo has, -1 without a photo.
inline int photoIndexOf(const CollageGraphicsItem &item, int region)
{
    const QImage image = item.regionImage(region);
    if (image.isNull())
        return -1;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    for (int i = 0; i < 6; ++i)
        if (c.rgb() == photoColor(i).rgb())
            return i;
    return -2;
}

inline QList<int> photoIndexes(const CollageGraphicsItem &item)
{
    QList<int> list;
    for (int i = 0; i < item.regionCount(); ++i)
        list << photoIndexOf(item, i);
    return list;
}

} // namespace CollageTabFixture
