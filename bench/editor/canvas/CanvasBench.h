// What the editor canvas benchmarks share: the generated photos of 24, 60 and 100
// megapixels and the process's resident memory.
#pragma once

#include <QFile>
#include <QImage>
#include <QSize>

namespace CanvasBench {

inline QSize sizeOf(int megapixels)
{
    switch (megapixels) {
    case 24:
        return QSize(6000, 4000);
    case 60:
        return QSize(9600, 6250);
    default:
        return QSize(12500, 8000);
    }
}

// An opaque photo-like picture: smooth gradients, every row different.
inline QImage photo(int megapixels, QImage::Format format)
{
    const QSize size = sizeOf(megapixels);
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int g = y * 255 / size.height();
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x * 255 / size.width(), g, (x ^ y) & 0xff);
    }
    return image;
}

// A size in kB from /proc/self/status ("VmRSS:", "VmHWM:"); -1 when unreadable.
inline qint64 statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the peak ("VmHWM:") over from the memory held now; false when the kernel
// keeps no resettable peak.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace CanvasBench
