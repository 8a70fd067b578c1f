#pragma once

#include <QImage>
#include <QVariant>

// The image pointer of a command's "sourceImage" or "resultImage" entry, which
// travels as a void pointer; null when the value holds none (the command then does
// nothing).
inline QImage *brushCommandImage(const QVariant &value)
{
    if (value.userType() == QMetaType::VoidStar)
        return static_cast<QImage *>(value.value<void *>());
    QVariant converted = value;
    if (!converted.convert(QMetaType::VoidStar))
        return nullptr;
    return static_cast<QImage *>(converted.value<void *>());
}
