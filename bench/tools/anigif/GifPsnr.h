// The mean PSNR (dB) of a GIF's decoded frames against reference pictures, over
// red, green and blue; for the animated GIF benchmarks.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cmath>
#include <functional>

namespace GifPsnr {

// reference(k) gives the picture frame k is measured against; -1 when a reference
// is missing or of another size, or the GIF has no frame. frames receives the count.
inline double meanPsnr(const QString &gif, const std::function<QImage(int)> &reference, int *frames)
{
    QImageReader reader(gif);
    double sum = 0;
    int count = 0;
    for (int k = 0;; ++k) {
        const QImage decoded = reader.read();
        if (decoded.isNull())
            break;
        const QImage source = reference(k);
        if (source.isNull() || source.size() != decoded.size())
            return -1;
        const QImage a = source.convertToFormat(QImage::Format_RGB32);
        const QImage b = decoded.convertToFormat(QImage::Format_RGB32);
        double se = 0;
        for (int y = 0; y < a.height(); ++y) {
            const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                const int dr = qRed(pa[x]) - qRed(pb[x]);
                const int dg = qGreen(pa[x]) - qGreen(pb[x]);
                const int db = qBlue(pa[x]) - qBlue(pb[x]);
                se += dr * dr + dg * dg + db * db;
            }
        }
        const double mse = se / (3.0 * a.width() * a.height());
        sum += mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
        ++count;
    }
    *frames = count;
    return count > 0 ? sum / count : -1;
}

} // namespace GifPsnr
