// Lens identification of one photo's metadata, over a set of photos of every maker
// whose decoders scan a table (Nikon's eight bytes, Canon's 137 with its focal text,
// Sony's 65535 with the lens specification matched among its E-mount rows, Pentax
// with the aperture guess, Olympus, Samsung) and of makers that fall through to the
// Exif fields. Time is for the whole set of ten photos (items_per_second counts
// photos); the aim is under 50 us per photo.
#include "LensExifFixture.h"
#include "LensfunExifEngine.h"

#include "LvBench.h"

#include <QVector>

namespace {

QVector<IMG::Exif> photos()
{
    namespace F = LensExifFixture;
    const QString spec = QStringLiteral("180/10 550/10 35/10 56/10");
    return {
        F::exif({{"make", "NIKON CORPORATION"}, {"model", "NIKON D750"}},
                {{"Nikon.LensIDNumber", "50"}, {"Nikon.LensFStops", "84"}, {"Nikon.MinFocalLength", "106"},
                 {"Nikon.MaxFocalLength", "106"}, {"Nikon.MaxApertureAtMinFocal", "36"},
                 {"Nikon.MaxApertureAtMaxFocal", "36"}, {"Nikon.MCUVersion", "53"}, {"Nikon.LensType", "2"}}),
        F::exif({{"make", "NIKON"}}, {{"Nikon.Lens", spec}, {"Nikon.LensType", "6"}}),
        F::exif({{"make", "Canon"}, {"focallength", "250/1"}}, {{"Canon.LensID", "137"}, {"Canon.Lens", "250 18 1"}}),
        F::exif({{"make", "SONY"}, {"focallength", "350/10"}, {"maxaperture", "4/1"},
                 {"lensspecification", "160/10 700/10 40/10 40/10"}},
                {{"Sony.LensID", "65535"}}),
        F::exif({{"make", "SONY"}, {"focallength", "300/1"}, {"maxaperture", "5/1"}}, {{"Sony.LensID", "7"}}),
        F::exif({{"make", "PENTAX"}, {"model", "PENTAX K-3"}, {"focallength", "300/1"}},
                {{"Pentax.LensType", "3 23"},
                 {"Pentax.LensInfo", QStringLiteral("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 86")}}),
        F::exif({{"make", "OLYMPUS IMAGING CORP."}}, {{"Olympus.Equipment.LensType", "0 0 1 0 0 0"}}),
        F::exif({{"make", "SAMSUNG"}}, {{"Samsung.LensType", "13"}}),
        F::exif({{"make", "FUJIFILM"}, {"lensmodel", "XF35mmF1.4 R"}}),
        F::exif({{"make", "LEICA"}, {"lensspecification", spec}}),
    };
}

void BM_LensModel(benchmark::State &state)
{
    const QVector<IMG::Exif> set = photos();
    for (auto _ : state)
        for (const IMG::Exif &exif : set)
            benchmark::DoNotOptimize(LensfunExifEngine::getExifLensmodel(exif));
    state.SetItemsProcessed(state.iterations() * set.size());
}

} // namespace

BENCHMARK(BM_LensModel)->Unit(benchmark::kMicrosecond);

LV_BENCH_MAIN(argc, argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
