// Photo-like 24-megapixel pictures and JPEGs for the benchmarks, made on demand.
#pragma once

#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QString>

namespace PhotoFixture {

// A picture of smooth gradients with fine noise, as dense as a real photo, 6000 x
// 4000 unless another size is given; the seed varies the noise and the gradients.
inline QImage makeImage(quint32 seed = 24, QSize size = QSize(6000, 4000))
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    const int shift = int(seed % 64);
    const int w = img.width();
    const int h = img.height();
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(24));
            // The gradients span the picture whatever its size.
            line[x] = qRgb(qBound(0, x * 250 / w + n + shift, 255), qBound(0, y * 250 / h + n, 255),
                           qBound(0, (x + y) * 250 / (w + h) + n + 64 - shift, 255));
        }
    }
    return img;
}

// That picture as a JPEG, so that the entropy-coded data is as dense as a real
// photo's. An existing non-empty file is kept.
inline bool makeJpeg(const QString &path, quint32 seed = 24, QSize size = QSize(6000, 4000))
{
    if (QFileInfo(path).size() > 0)
        return true;
    return makeImage(seed, size).save(path, "jpg", 90);
}

} // namespace PhotoFixture
