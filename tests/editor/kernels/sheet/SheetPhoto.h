#pragma once

// The generated photo of the kernel contact sheets: sky, a sunlit wall with
// stripes, a red disc and a shadowed ground, with Gaussian noise of the given
// deviation on every channel; opaque and the same on every run.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

namespace SheetPhoto {

inline QImage photo(int w, int h, double deviation)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator rng(2024);
    auto noise = [&] {
        const double u = qMax(1e-12, rng.generateDouble()), v = rng.generateDouble();
        return deviation * std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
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

// Writes the tiles (each with its label above it) in rows of columns into
// folder/name and prints the path; the program's exit code: 1 when a tile is not
// of tileSize (reported, left out) or the file cannot be written.
inline int writeSheet(const QList<QPair<QString, QImage>> &tiles, const QSize &tileSize, int columns,
                      const QString &folder, const QString &name, const char *program)
{
    const int pad = 8, label = 22;
    const int tw = tileSize.width(), th = tileSize.height();
    const int rows = (tiles.size() + columns - 1) / columns;
    QImage sheet(columns * (tw + pad) + pad, rows * (th + label + pad) + pad, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(qRgb(40, 40, 44));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    int failures = 0;
    for (int i = 0; i < tiles.size(); ++i) {
        const int x = pad + (i % columns) * (tw + pad), y = pad + (i / columns) * (th + label + pad);
        if (tiles[i].second.size() != tileSize) {
            std::fprintf(stderr, "%s: %s gave no image\n", program, qPrintable(tiles[i].first));
            ++failures;
            continue;
        }
        painter.drawText(QRect(x, y, tw, label), Qt::AlignLeft | Qt::AlignVCenter, tiles[i].first);
        painter.drawImage(x, y + label, tiles[i].second);
    }
    painter.end();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (!sheet.save(path)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return failures ? 1 : 0;
}

} // namespace SheetPhoto
