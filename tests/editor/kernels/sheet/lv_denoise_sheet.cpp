// The contact sheet of the noise-reduction kernels: a generated noisy photo and
// what each method makes of it, run in the order their requesting worker runs
// them, side by side with the method's name, saved as "denoise-kernels.png" into
// the folder given as argument. Nothing in the application shows these kernels
// on their own, so this sheet is where they are looked at.
#include "DenoiseRuns.h"
#include "SheetPhoto.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lv_denoise_sheet FOLDER\n");
        return 2;
    }
    FilterWorkerController controller(FilterWorkerController::defaultThreadCount());
    const QImage photo = SheetPhoto::photo(320, 220, 14.0);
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
    return SheetPhoto::writeSheet(tiles, photo.size(), 4, QString::fromLocal8Bit(argv[1]),
                                  QStringLiteral("denoise-kernels.png"), "lv_denoise_sheet");
}
