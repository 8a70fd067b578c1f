#pragma once

// The photo the tone-mapping benchmarks share: the kernel benchmarks' generated
// 6000 x 4000 photo made opaque, so that the peers, which know no alpha, read the
// same colours, or its top left cut of the size LV_BENCH_CUT gives
// ("WIDTHxHEIGHT", which peer scripts set to keep their slowest peers short); and
// the files their peer scripts read.

#include "BenchKernels.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstring>
#include <functional>

namespace TonemapBenchPhoto {

inline const QImage &photo()
{
    static const QImage opaque = [] {
        const QImage &generated = BenchKernels::image24();
        const QSize size = BenchKernels::cutSize(generated.size());
        QImage image = generated.copy(0, 0, size.width(), size.height());
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xff000000u;
        }
        return image;
    }();
    return opaque;
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The pixels as they lie in memory (BGRA).
inline QByteArray raw(const QImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
}

// An opaque image as binary PPM.
inline QByteArray ppm(const QImage &image)
{
    const int w = image.width(), h = image.height();
    QByteArray bytes = QStringLiteral("P6\n%1 %2\n255\n").arg(w).arg(h).toLatin1();
    const int header = bytes.size();
    bytes.resize(header + w * h * 3);
    char *rgb = bytes.data() + header;
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x, rgb += 3) {
            rgb[0] = char(qRed(line[x]));
            rgb[1] = char(qGreen(line[x]));
            rgb[2] = char(qBlue(line[x]));
        }
    }
    return bytes;
}

// A benchmark program's main: "PROGRAM --dump FOLDER" hands the folder to dump
// (the files of its peer script) and answers what it answers; otherwise the
// benchmarks run.
inline int benchMain(int argc, char **argv, const std::function<int(const QString &)> &dump)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
        return dump(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace TonemapBenchPhoto
