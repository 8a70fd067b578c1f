/*
 * Maps a handle type to a theme image, loads it once in the constructor and paints it centred on a
 * point, using the logical size measured at loading.
 */
#include "HandleDrawer.h"

#include "CoResource.h"

#include <QPainter>
#include <cmath>

QString HandleDrawer::imageName(int type)
{
    switch (type) {
    case Small02:
        return QStringLiteral("common_handle_small02.png");
    case SmallGray:
        return QStringLiteral("common_handle_small_gray.png");
    case SmallRed:
        return QStringLiteral("common_handle_small_Red.png");
    case Big:
        return QStringLiteral("common_handle_big.png");
    case BigGray:
        return QStringLiteral("common_handle_big_gray.png");
    case Move:
        return QStringLiteral("common_handle_move.png");
    default:
        return QStringLiteral("common_handle_small.png");
    }
}

HandleDrawer::HandleDrawer(int type)
    : mPixmap(CoResource::themePath(imageName(type)))
    , mSize(0, 0)
{
    // A theme image that did not load leaves the size at 0 x 0. Otherwise the ratio turns device
    // pixels into logical ones: 22 pixels at ratio 2 give 11.
    if (!mPixmap.isNull()) {
        const qreal ratio = mPixmap.devicePixelRatio();
        mSize = QSize(qRound(mPixmap.width() / ratio), qRound(mPixmap.height() / ratio));
    }
}

int HandleDrawer::size() const
{
    return std::max(mSize.width(), mSize.height());
}

void HandleDrawer::paint(QPainter *painter, double x, double y, double scale) const
{
    const double width = mSize.width() * scale;
    const double height = mSize.height() * scale;
    // Only the corner is cut to whole units: x = 20.7 with a width of 11 gives 15.2, so 15; the
    // width keeps its fraction.
    const QRectF target(std::trunc(x - width * 0.5), std::trunc(y - height * 0.5), width, height);
    painter->drawPixmap(target, mPixmap, QRectF(mPixmap.rect()));
}

void HandleDrawer::paint(QPainter *painter, const QPointF &point, double scale) const
{
    paint(painter, point.x(), point.y(), scale);
}
