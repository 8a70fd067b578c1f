// Vector figures at photo size: figure files this program writes (a ring of arcs,
// a chain of curves, and a compound of two pieces) read and filled with a duo
// gradient into a 6000 x 4000 canvas on one thread, with the peak memory of one
// such drawing beside the canvas; and reading each figure alone (target: under
// 1 ms). vectorshape_rsvg.sh compares the drawing with rsvg-convert rendering the
// same files at that size; `bench_vectorshape --write-figures DIR` writes them
// there (the compound also as one SVG of both pieces, for the peer).
// BM_PickerFirstPaint: the figure picker's first paint of a category of 25 figures
// (each read once, while painting), target under 30 ms; printed beside its target,
// with no peer to run side by side.
#include "../../ProcessMemory.h"
#include "LvBench.h"

#include "CoResource.h"
#include "EditorGradient.h"
#include "EditorObjectShapeVector.h"
#include "EditorObjectShapeVectorListPopup.h"

#include <QBrush>
#include <QDir>
#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kCanvasWidth = 6000;
constexpr int kCanvasHeight = 4000;

const char kGradientDefs[] = "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                             "<stop offset=\"0\" stop-color=\"#ff0066\"/><stop offset=\"1\" stop-color=\"#ff9900\"/>"
                             "</linearGradient></defs>";

QByteArray svgDocument(double width, double height, const QByteArray &body)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">")
               .arg(width)
               .arg(height)
               .toUtf8()
        + kGradientDefs + body + "</svg>\n";
}

QString number(double v)
{
    return QString::number(v, 'f', 3);
}

// A scalloped ring of 96 arcs around a ring of two arcs, and 24 circles: 600 x 400.
QByteArray arcsFigure()
{
    QString d;
    const int petals = 96;
    for (int k = 0; k <= petals; ++k) {
        const double a = 2 * M_PI * k / petals;
        const double x = 300 + 190 * std::cos(a);
        const double y = 200 + 190 * std::sin(a) * 0.98;
        d += k == 0 ? QStringLiteral("M%1 %2").arg(number(x), number(y))
                    : QStringLiteral(" A9 7 %1 0 1 %2 %3").arg(k * 3).arg(number(x), number(y));
    }
    d += QStringLiteral(" z M430 200 A130 130 0 1 0 170 200 A130 130 0 1 0 430 200 z");
    QByteArray body = "<path fill=\"url(#g)\" fill-rule=\"evenodd\" d=\"" + d.toUtf8() + "\"/>";
    for (int k = 0; k < 24; ++k) {
        const double a = 2 * M_PI * k / 24;
        body += QStringLiteral("<circle fill=\"url(#g)\" cx=\"%1\" cy=\"%2\" r=\"14\"/>")
                    .arg(number(300 + 90 * std::cos(a)), number(200 + 90 * std::sin(a)))
                    .toUtf8();
    }
    return svgDocument(600, 400, body);
}

// A spiral of 240 cubic and quadratic segments (C, S, Q and T): 600 x 400.
QByteArray curvesFigure()
{
    QString d = QStringLiteral("M300 200");
    for (int k = 1; k <= 240; ++k) {
        const double a = k * 0.21;
        const double r = 8 + k * 0.8;
        const double x = 300 + r * std::cos(a) * 1.45;
        const double y = 200 + r * std::sin(a) * 0.95;
        const double cx = 300 + (r + 9) * std::cos(a - 0.1) * 1.45;
        const double cy = 200 + (r + 9) * std::sin(a - 0.1) * 0.95;
        switch (k % 4) {
        case 0:
            d += QStringLiteral(" C%1 %2 %3 %4 %5 %6").arg(number(cx - 4), number(cy), number(cx), number(cy + 4), number(x), number(y));
            break;
        case 1:
            d += QStringLiteral(" S%1 %2 %3 %4").arg(number(cx), number(cy), number(x), number(y));
            break;
        case 2:
            d += QStringLiteral(" Q%1 %2 %3 %4").arg(number(cx), number(cy), number(x), number(y));
            break;
        default:
            d += QStringLiteral(" T%1 %2").arg(number(x), number(y));
            break;
        }
    }
    d += QStringLiteral(" z");
    return svgDocument(600, 400, "<path fill=\"url(#g)\" fill-rule=\"evenodd\" d=\"" + d.toUtf8() + "\"/>");
}

const char kBracePath[] = "M30 0 h-8 q-12 0 -12 14 v22 q0 10 -10 14 q10 4 10 14 v22 q0 14 12 14 h8 v-8 h-6 "
                          "q-6 0 -6 -8 v-14 q0 -12 -8 -20 q8 -8 8 -20 v-14 q0 -8 6 -8 h6 z";

// Writes the figures into folder; the file names of ours in order (arcs, curves,
// compound), or an empty list when one cannot be written.
QStringList writeFigures(const QString &folder)
{
    QDir().mkpath(folder);
    const QList<QPair<QString, QByteArray>> files{
        { QStringLiteral("arcs.svg"), arcsFigure() },
        { QStringLiteral("curves.svg"), curvesFigure() },
        { QStringLiteral("brace.svg"),
            svgDocument(30, 100, QByteArray("<path fill=\"url(#g)\" d=\"") + kBracePath + "\"/>") },
        { QStringLiteral("braces.csvg"),
            R"({"type": "left-right", "spacing": 1.5, "left": {"file": "brace.svg"},
                "right": {"file": "brace.svg", "transform": "mirror"}})" },
        // The compound as the peer draws it: both pieces in one document, 3:2 like the canvas.
        { QStringLiteral("braces.svg"),
            svgDocument(150, 100, QByteArray("<g fill=\"url(#g)\"><path d=\"") + kBracePath
                    + "\"/><path transform=\"translate(150 0) scale(-1 1)\" d=\"" + kBracePath + "\"/></g>") },
    };
    for (const auto &file : files) {
        QFile out(folder + QLatin1Char('/') + file.first);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file.second) != file.second.size())
            return {};
    }
    return { QStringLiteral("arcs.svg"), QStringLiteral("curves.svg"), QStringLiteral("braces.csvg") };
}

// The folder of the figures under a resource root of this process (compound pieces
// are read only under it).
QString &figureFolder()
{
    static QString folder;
    return folder;
}

QImage drawFigure(const QString &file)
{
    EditorObjectShapeVector figure;
    figure.setFilePath(figureFolder() + QLatin1Char('/') + file);
    const QRectF rect(0, 0, kCanvasWidth, kCanvasHeight);
    EditorGradient gradient;
    gradient.setEnabled(true);
    QImage canvas(kCanvasWidth, kCanvasHeight, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(figure.path(rect), gradient.createBrush(rect));
    painter.end();
    return canvas;
}

void BM_Draw(benchmark::State &state, const QString &file)
{
    ProcessMemory::peakAboveSource(state, QImage(), [&file] { return drawFigure(file); });
    state.counters["canvas_mb"] = double(kCanvasWidth) * kCanvasHeight * 4 / (1024.0 * 1024.0);
}

void BM_Parse(benchmark::State &state, const QString &file)
{
    EditorObjectShapeVector figure;
    for (auto _ : state) {
        figure.setFilePath(figureFolder() + QLatin1Char('/') + file);
        benchmark::DoNotOptimize(figure.size());
    }
    if (figure.size().isEmpty())
        state.SkipWithError("the figure is empty");
}

// A category of 25 figures (stars of 5 to 29 points) in a figure library under the
// resource root; false when a file cannot be written.
bool writePickerFigures(const QString &root)
{
    const QString folder = root + QStringLiteral("/res/object/shapes");
    QDir().mkpath(folder + QStringLiteral("/free"));
    QFile ini(folder + QStringLiteral("/category.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write("[stars]\ntitle = Stars\nprefix = star\n") < 0)
        return false;
    for (int n = 0; n < 25; ++n) {
        const int points = 5 + n;
        QString d;
        for (int k = 0; k < 2 * points; ++k) {
            const double r = k % 2 ? 20 : 48;
            const double a = M_PI * k / points - M_PI / 2;
            d += QStringLiteral("%1%2 %3 ").arg(k ? QStringLiteral("L") : QStringLiteral("M"),
                number(50 + r * std::cos(a)), number(50 + r * std::sin(a)));
        }
        QFile out(folder + QStringLiteral("/free/star-%1.svg").arg(n, 2, 10, QLatin1Char('0')));
        const QByteArray text = svgDocument(100, 100, "<path d=\"" + d.toUtf8() + "Z\"/>");
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
            return false;
    }
    return true;
}

void BM_PickerFirstPaint(benchmark::State &state)
{
    int loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto *picker = new EditorObjectShapeVectorListPopup(false);
        picker->resize(picker->sizeHint());
        state.ResumeTiming();
        benchmark::DoNotOptimize(picker->grab());
        state.PauseTiming();
        loads = picker->delegate()->loadCount();
        delete picker;
        state.ResumeTiming();
    }
    state.counters["figures_read"] = loads;
    state.counters["target_ms"] = 30;
    if (loads != 25)
        state.SkipWithError("the figures were not each read once");
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-figures") == 0)
        return writeFigures(QString::fromLocal8Bit(argv[2])).isEmpty() ? 1 : 0;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    CoResource::setResourcePath(root.path());
    figureFolder() = root.path() + QStringLiteral("/res/bench");
    const QStringList files = writeFigures(figureFolder());
    if (files.size() != 3) {
        std::fprintf(stderr, "bench_vectorshape: cannot write the figures\n");
        return 1;
    }
    const char *const names[] = { "Arcs", "Curves", "Compound" };
    for (int i = 0; i < 3; ++i) {
        const QString file = files.at(i);
        benchmark::RegisterBenchmark((QByteArray("BM_Draw") + names[i]).constData(),
            [file](benchmark::State &state) { BM_Draw(state, file); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((QByteArray("BM_Parse") + names[i]).constData(),
            [file](benchmark::State &state) { BM_Parse(state, file); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    if (!writePickerFigures(root.path())) {
        std::fprintf(stderr, "bench_vectorshape: cannot write the picker's figures\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_PickerFirstPaint", BM_PickerFirstPaint)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
