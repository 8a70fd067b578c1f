// Lens identification on metadata texts from outside: every tag and maker-note
// entry it reads holds a fuzzed text (the input split at line breaks, in turn);
// the first byte picks the camera maker, so that every maker's decoders run. No
// crash, no undefined behaviour, bounded time.
#include "FuzzSupport.h"

#include "IMGExif.h"
#include "IMGExifPrivate.h"
#include "LensfunExifEngine.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

const char *const kMakers[] = {"NIKON CORPORATION", "Canon",   "PENTAX", "RICOH", "SONY",     "KONICA MINOLTA",
                               "OLYMPUS",           "SAMSUNG", "Panasonic", "FUJIFILM", "LEICA"};

const int kTags[] = {IMG::Exif::TagModel,           IMG::Exif::TagFStop,
                     IMG::Exif::TagAperture,        IMG::Exif::TagMaxAperture,
                     IMG::Exif::TagFocalLength,     IMG::Exif::TagSubjectDistance,
                     IMG::Exif::TagSubjectDistanceRaw, IMG::Exif::TagLensModel,
                     IMG::Exif::TagLensSpecification};

const char *const kEntries[] = {
    "Nikon.Lens",          "Nikon.LensType",     "Nikon.LensIDNumber",        "Nikon.LensFStops",
    "Nikon.MinFocalLength", "Nikon.MaxFocalLength", "Nikon.MaxApertureAtMinFocal", "Nikon.MaxApertureAtMaxFocal",
    "Nikon.MCUVersion",    "Canon.LensType",     "Canon.LensID",              "Canon.Lens",
    "Pentax.LensType",     "Pentax.LensInfo",    "Sony.LensID",               "Minolta.LensID",
    "Olympus.Equipment.LensType", "Olympus.Equipment.LensModel", "Panasonic.LensType", "Panasonic.Make",
    "Panasonic.Model",     "Samsung.LensType",   "DNG.LensInfo"};

void put(IMG::ExifPrivate *d, int key, const QVariant &value, bool present)
{
    IMG::ExifTag &tag = d->tags[key];
    tag.key = key;
    tag.present = present;
    tag.value = value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control;
    QByteArray bytes;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &bytes))
        return 0;
    const QList<QByteArray> lines = bytes.split('\n');
    int next = 0;
    auto text = [&lines, &next]() {
        const QByteArray &line = lines.at(next++ % lines.size());
        return QString::fromUtf8(line);
    };

    IMG::Exif exif;
    IMG::ExifPrivate *d = IMG::ExifPrivate::get(exif);
    const size_t makers = sizeof(kMakers) / sizeof(kMakers[0]);
    const QString make = control % (makers + 1) < makers ? QString::fromLatin1(kMakers[control % (makers + 1)]) : text();
    put(d, IMG::Exif::TagMake, make, !make.isEmpty());
    for (const int key : kTags) {
        const QString value = text();
        put(d, key, value, !value.isEmpty());
    }
    QVariantMap map;
    for (const char *entry : kEntries) {
        const QString value = text();
        if (!value.isEmpty())
            map.insert(QLatin1String(entry), value);
    }
    put(d, IMG::Exif::TagLensModelRaw, map, !map.isEmpty());

    const QString lens = LensfunExifEngine::getExifLensmodel(exif);
    LensfunExifEngine::getCameraMake(exif);
    LensfunExifEngine::getCameraModel(exif);
    LensfunExifEngine::getSubjectDistance(exif);
    LensfunExifEngine::tagRationalToDouble(LensfunExifEngine::getAperture(exif));
    LensfunExifEngine::tagRationalToDouble(LensfunExifEngine::getFocalLength(exif));
    for (const QByteArray &line : lines) {
        LensfunExifEngine::tagRationalToDouble(QString::fromUtf8(line));
        double minFocal, maxFocal, apertureMin, apertureMax;
        LensfunExifEngine::extractLensInfo(line.toStdString(), minFocal, maxFocal, apertureMin, apertureMax);
    }
    // A lens name is one of the texts or tables, never longer than all the input
    // together with the longest table row and a prefix.
    if (lens.size() > bytes.size() + 4096)
        abort();
    return 0;
}
