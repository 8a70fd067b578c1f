// Build-time helper for the resource bundle.
//   lv_restool pack <bundle.rcc> <resource.rsc>
//       writes the 512-byte header and the scrambled body of a binary resource file
//   lv_restool render <image.svg> <image.png> <image@2x.png>
//       renders an SVG at its own size and at twice that size
#include "CoResourceScramble.h"

#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "lv_restool: %s\n", qPrintable(message));
    return 1;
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
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(CoResourceScramble::header()) != CoResourceScramble::kHeaderSize
        || out.write(body) != body.size() || !out.commit())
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
    QSaveFile out(output);
    return out.open(QIODevice::WriteOnly) && image.save(&out, "PNG") && out.commit();
}

int render(const QString &input, const QString &output, const QString &output2x)
{
    QSvgRenderer svg(input);
    if (!svg.isValid() || svg.defaultSize().isEmpty())
        return fail(QStringLiteral("cannot read the SVG %1").arg(input));
    if (!renderAt(svg, 1, output) || !renderAt(svg, 2, output2x))
        return fail(QStringLiteral("cannot write the images of %1").arg(input));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Painting into images needs no window system; the SVGs carry no text.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("pack"))
        return pack(args.at(2), args.at(3));
    if (args.size() == 5 && args.at(1) == QLatin1String("render"))
        return render(args.at(2), args.at(3), args.at(4));
    return fail(QStringLiteral("usage: lv_restool pack <in.rcc> <out.rsc> | render <in.svg> <out.png> <out@2x.png>"));
}
