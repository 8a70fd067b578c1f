// Build-time helper for the resource bundle.
//   lv_restool pack <bundle.rcc> <resource.rsc>
//       writes the 512-byte header and the scrambled body of a binary resource file
//   lv_restool render <1x|2x> <svg folder> <png folder> <path.svg>...
//       renders each SVG <svg folder>/<path>.svg at its own size as <png folder>/<path>.png
//       and, with 2x, at twice that size as <path>@2x.png; one process renders a whole
//       folder, as starting the GUI application costs more than drawing an icon
//   lv_restool texture <style> <seed> <image.jpg> <thumbnail.png> [whole]
//       draws a procedural texture (grain, wood, marble, canvas, stone) that tiles
//       with a period of 1000 pixels from (100, 100), or a whole-image texture
//   lv_restool grd <list.txt> <section> <presets.grd>
//       writes the gradients of one section of the preset list as a ".grd" file
#include "CoResourceScramble.h"
#include "FS.h"
#include "GradientItem.h"
#include "GrdWriter.h"

#include <QFile>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QBuffer>
#include <QSvgRenderer>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "lv_restool: %s\n", qPrintable(message));
    return 1;
}

// Encodes the image and replaces the file with it in one step.
bool saveImage(const QImage &image, const char *format, int quality, const QString &output)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, format, quality)
           && FS::replaceFile(output, bytes);
}

int pack(const QString &input, const QString &output)
{
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(input));
    QByteArray body = in.readAll();
    // The program refuses what it cannot check; find that out here, not at start-up.
    if (!CoResourceScramble::isSoundResourceData(body.constData(), body.size()))
        return fail(QStringLiteral("%1 is not a binary resource file the program accepts").arg(input));
    CoResourceScramble::apply(body.data(), body.size());
    if (!FS::replaceFile(output, CoResourceScramble::header() + body))
        return fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}

bool renderAt(QSvgRenderer &svg, int scale, const QString &output)
{
    const QSize size = svg.defaultSize() * scale;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return saveImage(image, "PNG", -1, output);
}

int render(const QString &scales, const QString &svgFolder, const QString &pngFolder, const QStringList &files)
{
    if (scales != QLatin1String("1x") && scales != QLatin1String("2x"))
        return fail(QStringLiteral("render: the scales are 1x or 2x, not %1").arg(scales));
    for (const QString &file : files) {
        if (!file.endsWith(QLatin1String(".svg")))
            return fail(QStringLiteral("render: %1 is not an .svg file").arg(file));
        const QString input = svgFolder + QLatin1Char('/') + file;
        const QString stem = pngFolder + QLatin1Char('/') + file.chopped(4);
        QSvgRenderer svg(input);
        if (!svg.isValid() || svg.defaultSize().isEmpty())
            return fail(QStringLiteral("cannot read the SVG %1").arg(input));
        if (!QDir().mkpath(QFileInfo(stem).absolutePath()) || !renderAt(svg, 1, stem + QLatin1String(".png"))
            || (scales == QLatin1String("2x") && !renderAt(svg, 2, stem + QLatin1String("@2x.png"))))
            return fail(QStringLiteral("cannot write the images of %1").arg(input));
    }
    return 0;
}

// Value noise on a lattice that wraps every `period` cells, so that the picture
// repeats every period * cell pixels.
class PeriodicNoise
{
public:
    explicit PeriodicNoise(quint32 seed) : mSeed(seed) {}
    double at(double x, double y, int cell, int period) const
    {
        const double fx = x / cell, fy = y / cell;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        const double tx = smooth(fx - x0), ty = smooth(fy - y0);
        auto v = [&](int i, int j) { return hash(((i % period) + period) % period, ((j % period) + period) % period, cell); };
        const double a = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * tx;
        const double b = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * tx;
        return a + (b - a) * ty;
    }
    // Octaves of cell sizes that all divide 1000, so the sum keeps the period.
    double fbm(double x, double y) const
    {
        static const int cells[] = {250, 125, 50, 25, 10, 5};
        double sum = 0, weight = 0, w = 1;
        for (int cell : cells) {
            sum += w * at(x, y, cell, 1000 / cell);
            weight += w;
            w *= 0.55;
        }
        return sum / weight;
    }

private:
    static double smooth(double t) { return t * t * (3 - 2 * t); }
    double hash(int i, int j, int salt) const
    {
        quint32 h = mSeed ^ quint32(i) * 0x27d4eb2dU ^ quint32(j) * 0x165667b1U ^ quint32(salt) * 0x9e3779b9U;
        h ^= h >> 15;
        h *= 0x85ebca6bU;
        h ^= h >> 13;
        h *= 0xc2b2ae35U;
        h ^= h >> 16;
        return (h & 0xffffff) / double(0xffffff);
    }
    quint32 mSeed;
};

QRgb mix(QRgb a, QRgb b, double t)
{
    t = qBound(0.0, t, 1.0);
    return qRgb(int(qRed(a) + (qRed(b) - qRed(a)) * t), int(qGreen(a) + (qGreen(b) - qGreen(a)) * t),
                int(qBlue(a) + (qBlue(b) - qBlue(a)) * t));
}

int texture(const QString &style, quint32 seed, const QString &output, const QString &thumbnail, bool whole)
{
    const QSize size = whole ? QSize(900, 600) : QSize(1200, 1200);
    const PeriodicNoise noise(seed);
    QImage image(size, QImage::Format_RGB32);
    const double twoPi = 2 * M_PI;
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double n = noise.fbm(x, y);
            QRgb c;
            if (style == QLatin1String("wood")) {
                const double rings = std::sin((x / 1000.0 * 12 + n * 3) * twoPi) * 0.5 + 0.5;
                c = mix(qRgb(122, 78, 42), qRgb(196, 146, 94), rings * 0.7 + n * 0.3);
            } else if (style == QLatin1String("marble")) {
                const double veins = std::abs(std::sin((x + y) / 1000.0 * 4 * twoPi + n * 9));
                c = mix(qRgb(92, 98, 110), qRgb(236, 236, 232), std::pow(veins, 0.35));
            } else if (style == QLatin1String("canvas")) {
                const double weave = std::sin(x / 1000.0 * 200 * twoPi) * std::sin(y / 1000.0 * 200 * twoPi);
                c = mix(qRgb(198, 186, 160), qRgb(238, 230, 212), 0.5 + weave * 0.25 + (n - 0.5) * 0.8);
            } else if (style == QLatin1String("stone")) {
                const double t = std::floor(n * 7) / 7;
                c = mix(qRgb(70, 72, 76), qRgb(170, 168, 160), t + (n - t) * 2);
            } else {
                c = mix(qRgb(206, 190, 160), qRgb(250, 244, 228), n * 1.4 - 0.2);
            }
            line[x] = c;
        }
    }
    if (whole) {
        // A soft darkening towards the edges marks it as one picture.
        for (int y = 0; y < size.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const double dx = (x - size.width() / 2.0) / size.width();
                const double dy = (y - size.height() / 2.0) / size.height();
                line[x] = mix(line[x], qRgb(40, 30, 20), (dx * dx + dy * dy) * 1.2);
            }
        }
    }
    const QImage source = whole ? image : image.copy(100, 100, 1000, 1000);
    const QImage thumb = source.scaled(64, 64, whole ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
    if (!saveImage(image, "JPG", 85, output) || !saveImage(thumb, "PNG", -1, thumbnail))
        return fail(QStringLiteral("cannot write the texture %1").arg(output));
    return 0;
}

// One stop of the preset list: "<location>[/<midpoint>] <value>", the value a
// colour "#rrggbb" or an opacity 0..255.
bool parseStop(const QString &text, bool opacity, GradientEngine::pvtSliderHandle *stop)
{
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    if (parts.size() != 2)
        return false;
    const QStringList place = parts.at(0).split(QLatin1Char('/'));
    if (place.size() > 2)
        return false;
    bool ok = false;
    stop->location = place.at(0).toFloat(&ok);
    bool midOk = true;
    stop->midpoint = place.size() == 2 ? place.at(1).toInt(&midOk) : 0;
    if (!ok || !midOk || stop->location < 0 || stop->location > 100 || stop->midpoint < -45 || stop->midpoint > 45)
        return false;
    if (opacity) {
        const int alpha = parts.at(1).toInt(&ok);
        stop->color = QColor(255, 255, 255, qBound(0, alpha, 255));
        return ok && alpha >= 0 && alpha <= 255;
    }
    stop->color = QColor(parts.at(1));
    return stop->color.isValid() && parts.at(1).startsWith(QLatin1Char('#'));
}

bool parseStops(const QString &text, bool opacity, vSliderHandle *stops)
{
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        GradientEngine::pvtSliderHandle stop;
        if (!parseStop(part, opacity, &stop))
            return false;
        stops->append(stop);
    }
    return true;
}

// The preset list: "[<section>]" starts a file's gradients, then one gradient a
// line, "<name> | <colour stops> | <opacity stops>"; "#" starts a comment line.
int grd(const QString &input, const QString &section, const QString &output)
{
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(input));
    QList<GradientItem> items;
    QString current;
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        if (current != section)
            continue;
        const QStringList fields = line.split(QLatin1Char('|'));
        GradientItem item;
        if (fields.size() != 3 || !parseStops(fields.at(1), false, &item.colorStops)
            || !parseStops(fields.at(2), true, &item.opacityStops) || item.colorStops.size() < 2
            || item.opacityStops.isEmpty())
            return fail(QStringLiteral("%1:%2: not a gradient").arg(input).arg(lineNumber));
        item.name = fields.at(0).trimmed();
        items.append(item);
    }
    if (items.isEmpty())
        return fail(QStringLiteral("%1 has no gradients under [%2]").arg(input, section));
    GradientEngine::GrdWriter writer(output);
    if (!writer.save({{QStringLiteral("save"), QVariant::fromValue(items)}}))
        return fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Painting into images needs no window system, but text in a drawing needs the
    // font database of a GUI application: rendering runs on the offscreen platform.
    const bool rendering = argc > 1 && std::strcmp(argv[1], "render") == 0;
    if (rendering)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(rendering ? new QGuiApplication(argc, argv)
                                                    : new QCoreApplication(argc, argv));
    const QStringList args = app->arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("pack"))
        return pack(args.at(2), args.at(3));
    if (args.size() >= 5 && args.at(1) == QLatin1String("render"))
        return render(args.at(2), args.at(3), args.at(4), args.mid(5));
    if ((args.size() == 6 || args.size() == 7) && args.at(1) == QLatin1String("texture"))
        return texture(args.at(2), args.at(3).toUInt(), args.at(4), args.at(5),
                       args.size() == 7 && args.at(6) == QLatin1String("whole"));
    if (args.size() == 5 && args.at(1) == QLatin1String("grd"))
        return grd(args.at(2), args.at(3), args.at(4));
    return fail(QStringLiteral("usage: lv_restool pack <in.rcc> <out.rsc> | render <1x|2x> <svg folder> <png folder> <path.svg>..."
                               " | grd <list.txt> <section> <out.grd>"));
}
