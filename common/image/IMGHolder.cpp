/*
 * Stores a shared picture before signalling, so listeners that read it back get the new one.
 */
#include "IMGHolder.h"

namespace IMG {

Holder::Holder(QObject *parent) : QObject(parent)
{
}

QImage Holder::image() const
{
    return mImage;
}

QRectF Holder::imageRect() const
{
    const int w = mImage.width();
    const int h = mImage.height();
    // A 5 by 3 picture starts at (-2, -1).
    return QRectF(-(w / 2), -(h / 2), w, h);
}

void Holder::setImage(const QImage &image)
{
    mImage = image;
    emit imageChanged();
}

} // namespace IMG
