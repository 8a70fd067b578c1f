#include "EditorObjectRenderedPicture.h"

#include "CoSettings.h"
#include "EditorObjectItem.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace
{

int boundedShadowNumber(const QVariantMap &map, const char *key, int fallback, int low, int high)
{
    const QVariant value = map.value(QLatin1String(key));
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok || !std::isfinite(number))
        return fallback;
    return int(std::clamp(number, double(low), double(high)));
}

} // namespace

void EditorObjectRenderedPicture::setImage(const QImage &image)
{
    mImage = image;
    dropScaledCopy();
}

void EditorObjectRenderedPicture::dropScaledCopy()
{
    mCachedScaleX = 0;
    mCachedScaleY = 0;
    mScaledImage = QImage();
}

void EditorObjectRenderedPicture::paint(
    QPainter *painter, const EditorObjectItem *item, const QRectF &rect, const QTransform &flip)
{
    bool smooth = int(item->rotation()) % 90 != 0;
    if (item->hasPerspectiveTransform()) {
        painter->setTransform(item->perspectiveTransform(rect), true);
        smooth = true;
    }
    painter->translate(rect.center());
    const QRectF target(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height());
    if (mImage.isNull())
        return;
    if (item->fastMode()) {
        painter->setTransform(flip, true);
        painter->drawImage(target, mImage);
        return;
    }
    // The content starts on a whole scene pixel, so an unturned rendering stays
    // crisp; the shift is made before the mirroring, which would turn it round.
    const QPointF corner = item->mapToScene(item->boundingRect().topLeft());
    painter->translate(std::round(corner.x()) - corner.x(), std::round(corner.y()) - corner.y());
    painter->setTransform(flip, true);
    if (mImage.width() > target.width() || mImage.height() > target.height()) {
        const double fx = target.width() / mImage.width();
        const double fy = target.height() / mImage.height();
        if (fx != mCachedScaleX || fy != mCachedScaleY || mScaledImage.isNull()) {
            mCachedScaleX = fx;
            mCachedScaleY = fy;
            mScaledImage = mImage.scaled(
                int(target.width()), int(target.height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter->drawImage(target, mScaledImage);
        return;
    }
    painter->drawImage(target, mImage);
}

void EditorObjectRenderedPicture::logSyncTimeout(const QString &tag, int timeoutMs)
{
    const QString text = QStringLiteral("sync: no picture within %1 ms, the last one is kept").arg(timeoutMs);
    CoSettings::addLog(tag, text);
}

void EditorObjectRenderedPicture::applyDropShadow(EditorObjectItem *item, int angle, int length, int radius)
{
    const QRectF r = item->rect();
    const double m = std::min(std::abs(r.width()), std::abs(r.height()));
    const double distance = length * 0.3 * m / 100;
    const double theta = qDegreesToRadians(double(90 - angle - item->angle()));
    const double sx = r.width() < 0 ? -1 : 1;
    const double sy = r.height() < 0 ? -1 : 1;
    item->setShadowOffset(EditorObjectItem::DropShadow,
        QPointF(std::cos(theta) * distance * sx, std::sin(theta) * distance * sy));
    item->setShadowRadius(EditorObjectItem::DropShadow, radius * 0.1 * m / 100);
}

EditorObjectRenderedPicture::DropShadow EditorObjectRenderedPicture::readDropShadow(const QVariantMap &map)
{
    DropShadow shadow;
    shadow.angle = boundedShadowNumber(map, "dropShadowAngle", shadow.angle, 0, 360);
    shadow.length = boundedShadowNumber(map, "dropShadowLength", shadow.length, 1, 100);
    shadow.radius = boundedShadowNumber(map, "dropShadowRadius", shadow.radius, 0, 100);
    const QVariant color = map.value(QStringLiteral("dropShadowColor"));
    bool ok = false;
    const qulonglong rgba = color.toULongLong(&ok);
    if (color.isValid() && ok && rgba <= 0xFFFFFFFFull)
        shadow.color = QRgb(rgba);
    return shadow;
}

void EditorObjectRenderedPicture::writeDropShadow(QVariantMap &map, const DropShadow &shadow)
{
    map.insert(QStringLiteral("dropShadowAngle"), shadow.angle);
    map.insert(QStringLiteral("dropShadowLength"), shadow.length);
    map.insert(QStringLiteral("dropShadowRadius"), shadow.radius);
    map.insert(QStringLiteral("dropShadowColor"), uint(shadow.color));
}
