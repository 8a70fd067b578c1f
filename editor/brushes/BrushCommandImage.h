#pragma once

#include <QImage>
#include <QVariant>
#include <QVariantMap>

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

// Command 10 of an engine brush: the engine's restore(source, result, data) with the
// job's images and the "data" of its "brushParameters"; nothing without both images.
template <class Engine> void brushCommandRestore(Engine *engine, const QVariant &value)
{
    const QVariantMap job = value.toMap();
    const QImage *source = brushCommandImage(job.value(QStringLiteral("sourceImage")));
    QImage *result = brushCommandImage(job.value(QStringLiteral("resultImage")));
    if (source && result)
        engine->restore(source, result, job.value(QStringLiteral("brushParameters")).toMap().value(QStringLiteral("data")));
}
