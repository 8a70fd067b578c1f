// Photo-like 24-megapixel pictures and JPEGs for the benchmarks, made on demand.
#pragma once

#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QString>

namespace PhotoFixture {

// A 6000 x 4000 picture of smooth gradients with fine noise, as dense as a real
// photo; the seed varies the noise and the gradients.
inline QImage makeImage(quint32 seed = 24)
{
    QImage img(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    const int shift = int(seed % 64);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(24));
            line[x] = qRgb(qBound(0, x / 24 + n + shift, 255), qBound(0, y / 16 + n, 255),
                           qBound(0, (x + y) / 40 + n + 64 - shift, 255));
        }
    }
    return img;
}

// That picture as a JPEG, so that the entropy-coded data is as dense as a real
// photo's. An existing non-empty file is kept.
inline bool makeJpeg(const QString &path, quint32 seed = 24)
{
    if (QFileInfo(path).size() > 0)
        return true;
    return makeImage(seed).save(path, "jpg", 90);
}

} // namespace PhotoFixture
