// The contact sheet of the noise-reduction kernels: a generated noisy photo and
// what each method makes of it, run in the order their requesting worker runs
// them, side by side with the method's name, saved as "denoise-kernels.png" into
// the folder given as argument. Nothing in the application shows these kernels
// on their own, so this sheet is where they are looked at.
#include "DenoiseRuns.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

namespace {

// Sky, a sunlit wall with stripes, a disc and a shadowed ground, with Gaussian
// noise of deviation 14 on every channel; opaque.
QImage noisyPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator rng(2024);
    auto noise = [&] {
        const double u = qMax(1e-12, rng.generateDouble()), v = rng.generateDouble();
        return 14.0 * std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
    };
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double r, g, b;
            if (y < h * 2 / 5) {
                r = 90 + 60.0 * y / h;
                g = 140 + 50.0 * y / h;
                b = 220;
            } else if (y < h * 3 / 4) {
                const bool stripe = (x / 12) % 2 == 0 && x > w / 2;
                r = stripe ? 200 : 170;
                g = stripe ? 150 : 120;
                b = stripe ? 90 : 80;
            } else {
                r = 60 + 40.0 * x / w;
                g = 70;
                b = 50;
            }
            const double dx = x - w * 0.3, dy = y - h * 0.55;
            if (dx * dx + dy * dy < (h * 0.16) * (h * 0.16)) {
                r = 230;
                g = 60;
                b = 40;
            }
            auto c = [&](double v) { return qBound(0, int(std::lround(v + noise())), 255); };
            line[x] = qRgb(c(r), c(g), c(b));
        }
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lv_denoise_sheet FOLDER\n");
        return 2;
    }
    FilterWorkerController controller(FilterWorkerController::defaultThreadCount());
    const QImage photo = noisyPhoto(320, 220);
    using namespace DenoiseRuns;
    const QList<QPair<QString, QImage>> tiles = {
        {QStringLiteral("noisy source"), photo},
        {QStringLiteral("NLM, sigma 20"), nlm(controller, photo, 20)},
        {QStringLiteral("Bilateral, 8 / 0.1"), bilateral(controller, photo, 8, 0.1)},
        {QStringLiteral("HistogramMedian, r 2"), rows(controller, QStringLiteral("HistogramMedian"), photo, {{"radius", 2.0}})},
        {QStringLiteral("HistogramBilateral, r 3"),
         rows(controller, QStringLiteral("HistogramBilateral"), photo, {{"radius", 3.0}})},
        {QStringLiteral("WeightedMedian, r 4, sigma 30"), weightedMedian(controller, photo, 4, 30)},
        {QStringLiteral("wavelet YCC, 5 levels"), wavelet(controller, photo, WaveletSettings{{30, 40, 40}, {100, 100, 100}})},
        {QStringLiteral("wavelet YCC, soft"), wavelet(controller, photo, WaveletSettings{{30, 40, 40}, {60, 60, 60}})},
    };
    const int columns = 4, pad = 8, label = 22;
    const int tw = photo.width(), th = photo.height();
    QImage sheet(columns * (tw + pad) + pad, 2 * (th + label + pad) + pad, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(qRgb(40, 40, 44));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    int failures = 0;
    for (int i = 0; i < tiles.size(); ++i) {
        const int x = pad + (i % columns) * (tw + pad), y = pad + (i / columns) * (th + label + pad);
        if (tiles[i].second.size() != photo.size()) {
            std::fprintf(stderr, "lv_denoise_sheet: %s gave no image\n", qPrintable(tiles[i].first));
            ++failures;
            continue;
        }
        painter.drawText(QRect(x, y, tw, label), Qt::AlignLeft | Qt::AlignVCenter, tiles[i].first);
        painter.drawImage(x, y + label, tiles[i].second);
    }
    painter.end();
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("denoise-kernels.png"));
    if (!sheet.save(path)) {
        std::fprintf(stderr, "lv_denoise_sheet: cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return failures ? 1 : 0;
}
