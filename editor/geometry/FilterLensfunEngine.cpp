/*
 * Answers lens-profile queries out of lensfun's records and samples images through a table of
 * weights. The query methods go through getDatabases(), pass names to lensfun as UTF-8 and copy
 * the texts they find into Qt types. The arrays that the camera and lens searches allocate are
 * released here, while the records they point at stay the database's own. The sampling half shares
 * only LanczosLUT: InitInterpolation() fills it, lanczosTaps() picks indices and weights for one
 * axis, and both InterpolateLanczos() forms combine two axes into a weighted mean.
 */
#include "FilterLensfunEngine.h"

#include "CoResource.h"
#include "CoStringUtil.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>
#include <QTextStream>

#include <lensfun.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

// Zero until InitInterpolation() has run: a sampler called earlier divides 0 by 0, and
// lanczosChannel() turns that into 0.
float FilterLensfunEngine::LanczosLUT[1025];

namespace {

// Two flags, so that a filter which only samples pixels does not load the XML files.
std::once_flag gLanczosOnce;
std::once_flag gLensDatabaseOnce;

FilterLensfunEngine::_LensfunInit gLensDatabase;

// Written as UTF-8 bytes, so the text does not depend on the encoding the compiler assumes for the
// source.
const QString kAperturePrefix = QString::fromUtf8("\xc6\x92/");

// The f-numbers the aperture lists offer, in the order they are listed.
const float kLensApertures[51] = {1.0f,  1.1f,  1.2f,  1.4f,  1.6f,  1.7f,  1.8f,  2.0f,  2.2f,  2.4f,  2.5f,
                                  2.8f,  3.2f,  3.3f,  3.5f,  4.0f,  4.5f,  4.8f,  5.0f,  5.6f,  6.3f,  6.7f,
                                  7.1f,  8.0f,  9.0f,  9.5f,  10.0f, 11.0f, 13.0f, 14.0f, 16.0f, 18.0f, 19.0f,
                                  20.0f, 22.0f, 25.0f, 17.0f, 29.0f, 32.0f, 36.0f, 38.0f, 40.0f, 45.0f, 51.0f,
                                  54.0f, 57.0f, 64.0f, 72.0f, 76.0f, 80.0f, 90.0f};

// lensfun's default name of a multi-language text.
QString lensDefaultName(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// A null pointer and an empty text both count as absent, which keeps blank entries out of the
// lists.
bool lensNamePresent(const char *text)
{
    return text && *text;
}

// The set has dropped the duplicates but has no order of its own, so the list is sorted here.
QStringList lensSorted(const QSet<QString> &names)
{
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end(), FilterLensfunEngine::SortStringItemLessThan);
    return list;
}

// The first lens lensfun finds for a model name, best match first; the list is
// freed by the holder.
struct LensFound
{
    // The array belongs to this holder, the lenses in it to the database: a pointer from first()
    // outlives the holder and must not be freed.
    const lfLens **lenses = nullptr;
    ~LensFound() { lf_free(lenses); }
    const lfLens *first() const { return lenses ? lenses[0] : nullptr; }
};

// ---- sampling ----

// Reflects a tap index about the edge pixels: -1 reads 1, n reads n - 2, and so
// on periodically for taps farther out.
inline int lanczosReflect(int i, int n)
{
    if (i >= 0 && i < n)
        return i;
    // A single pixel has no neighbour to reflect to, and the period below would be 0, a division
    // by zero in the remainder.
    if (n == 1)
        return 0;
    // For n = 5 the period is 8 and the indices run 0 1 2 3 4 3 2 1: tap 5 reads 8 - 5 = 3, tap -1
    // becomes 7 and reads 1.
    const int period = 2 * (n - 1);
    i %= period;
    // The remainder keeps the sign of a negative index, so it is lifted into 0 .. period - 1.
    if (i < 0)
        i += period;
    return i < n ? i : period - i;
}

// The position a sampler works from: itself, or 0 for a value that is not a
// number, held where the tap indices stay far from integer overflow.
inline float lanczosPosition(float v)
{
    // Only a NaN differs from itself; converting one to int would be undefined.
    if (!(v == v))
        return 0.0f;
    return std::min(std::max(v, -1.0e8f), 1.0e8f);
}

// The three taps of one axis with their weights.
struct LanczosTaps
{
    int index[3];
    float weight[3];
};

inline LanczosTaps lanczosTaps(float v, int n)
{
    v = lanczosPosition(v);
    // Position 10.25 gives base 10 and f = 0.25: taps 9, 10 and 11 at distances 1.25, 0.25 and
    // -0.75, table entries 832, 576 and 320. Rounding down rather than towards zero keeps f
    // positive left of the image: -0.25 gives base -1 and f = 0.75.
    const float base = std::floor(v);
    const int i = int(base);
    const float f = v - base; // 0 <= f < 1 (up to rounding of large values)
    LanczosTaps t;
    for (int k = 0; k < 3; ++k) {
        const float d = f + float(1 - k); // distance to tap i - 1 + k: f + 1, f, f - 1
        // The nearest table entry: a position a rounding error off a whole pixel
        // (as lensfun's identity mappings are) still weighs that pixel alone.
        int entry = int(d * 256.0f + 512.5f);
        // An f just below 1 puts the left tap almost 2 away, which rounds to entry 1024. The last
        // filled entry stands in for it; its weight is nearly 0.
        entry = std::min(std::max(entry, 0), 1023);
        t.weight[k] = FilterLensfunEngine::LanczosLUT[entry];
        t.index[k] = lanczosReflect(i - 1 + k, n);
    }
    return t;
}

inline int lanczosChannel(float v)
{
    // The kernel has negative lobes, so a mean can fall below 0 or rise above 255 beside a sharp
    // edge. The negated test also catches a NaN.
    if (!(v > 0.0f))
        return 0;
    return v < 255.0f ? int(v + 0.5f) : 255;
}

} // namespace

// ---- database ----

FilterLensfunEngine::_LensfunInit::~_LensfunInit()
{
    delete database;
    database = nullptr;
}

lfDatabase *FilterLensfunEngine::_LensfunInit::databases()
{
    // A second caller waits here until the first has finished loading, so it gets a filled
    // database and not a half-read one.
    std::call_once(gLensDatabaseOnce, [this] {
        const QString folder = CoResource::path(QStringLiteral(":/res/filter/lensfun"));
        const QFileInfoList files = CoResource::filesBelow(folder, {QStringLiteral("*.xml")});
        database = new lfDatabase;
        for (const QFileInfo &info : files) {
            QFile file(info.filePath());
            // An unreadable file is skipped and the remaining ones are still loaded.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Read as text so that a byte-order mark is dropped.
            QTextStream stream(&file);
            // Without a codec the stream would decode by the system locale and garble names
            // outside ASCII.
            stream.setCodec("UTF-8");
            const QByteArray text = stream.readAll().toUtf8();
            file.close();
            const QByteArray context = QFile::encodeName(info.fileName());
            database->Load(context.constData(), text.constData(), size_t(text.size()));
        }
    });
    return database;
}

lfDatabase *FilterLensfunEngine::getDatabases()
{
    return gLensDatabase.databases();
}

QStringList FilterLensfunEngine::getCameraMakers()
{
    QSet<QString> makers;
    // This array is the database's own and ends with a null pointer. It must not be freed, unlike
    // the result of FindCameras().
    if (const lfCamera *const *cameras = getDatabases()->GetCameras()) {
        for (int i = 0; cameras[i]; ++i)
            if (lensNamePresent(cameras[i]->Maker))
                makers.insert(lensDefaultName(cameras[i]->Maker));
    }
    return lensSorted(makers);
}

QStringList FilterLensfunEngine::getCameraModels(const QString &maker)
{
    const QByteArray m = maker.toUtf8();
    // The null model leaves the model open, so the search goes by maker alone.
    const lfCamera **cameras = getDatabases()->FindCameras(m.constData(), nullptr);
    if (!cameras)
        return QStringList();
    QSet<QString> models;
    for (int i = 0; cameras[i]; ++i)
        if (lensNamePresent(cameras[i]->Model))
            models.insert(lensDefaultName(cameras[i]->Model));
    lf_free(cameras);
    return lensSorted(models);
}

QStringList FilterLensfunEngine::getLensModels(char *mount, bool firstOnly)
{
    if (!mount)
        return QStringList();
    lfDatabase *db = getDatabases();
    // Null for a mount the database has no record of; then only lenses naming exactly this mount
    // fit.
    const lfMount *record = db->FindMount(mount);
    QSet<QString> names;
    if (const lfLens *const *lenses = db->GetLenses()) {
        for (int i = 0; lenses[i]; ++i) {
            const lfLens *lens = lenses[i];
            if (!lensNamePresent(lens->Model) || !lens->Mounts)
                continue;
            bool fits = false;
            // The flag ends both loops: one matching mount is enough, either directly or through
            // the compatible list.
            for (int k = 0; lens->Mounts[k] && !fits; ++k) {
                if (qstrcmp(lens->Mounts[k], mount) == 0) {
                    fits = true;
                } else if (record && record->Compat) {
                    for (int c = 0; record->Compat[c] && !fits; ++c)
                        fits = qstrcmp(lens->Mounts[k], record->Compat[c]) == 0;
                }
            }
            if (!fits)
                continue;
            names.insert(lensDefaultName(lens->Model));
            if (firstOnly)
                break;
        }
    }
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QStringList FilterLensfunEngine::getLensModels(const QString &maker, const QString &model)
{
    const QByteArray m = maker.toUtf8();
    const QByteArray n = model.toUtf8();
    const lfCamera **cameras = getDatabases()->FindCameras(m.constData(), n.constData());
    QStringList list;
    // Only the best camera match supplies the mount. The names are copied before the camera array
    // is freed.
    if (cameras && cameras[0])
        list = getLensModels(cameras[0]->Mount, false);
    lf_free(cameras);
    // Replaces the code-unit order of the mount form, so that a name with 20 comes before the same
    // name with 100.
    std::sort(list.begin(), list.end(), SortStringItemLessThan);
    return list;
}

bool FilterLensfunEngine::dbCameraNames(QString &maker, QString &model)
{
    const QByteArray n = model.toUtf8();
    const lfCamera **cameras = getDatabases()->FindCamerasExt(nullptr, n.constData(), 0);
    if (!cameras || !cameras[0]) {
        lf_free(cameras);
        return false;
    }
    maker = lensDefaultName(cameras[0]->Maker);
    model = lensDefaultName(cameras[0]->Model);
    lf_free(cameras);
    return true;
}

bool FilterLensfunEngine::dbLensModelNames(QString &lens)
{
    const QByteArray n = lens.toUtf8();
    LensFound found;
    // With neither camera nor maker given, the model text alone decides, and the best match lends
    // its spelling.
    found.lenses = getDatabases()->FindLenses(static_cast<const lfCamera *>(nullptr), nullptr, n.constData(), 0);
    if (!found.first())
        return false;
    lens = lensDefaultName(found.first()->Model);
    return true;
}

QVariantMap FilterLensfunEngine::getLensInfo(const QString &lensModel)
{
    const QByteArray n = lensModel.toUtf8();
    LensFound found;
    found.lenses = getDatabases()->FindLenses(static_cast<const lfCamera *>(nullptr), nullptr, n.constData(), 0);
    const lfLens *lens = found.first();
    QVariantMap info;
    if (!lens)
        return info;
    // This lensfun keeps the calibrations in the lens itself: they are its one set.
    const bool hasSet = lens->CalibDistortion || lens->CalibTCA || lens->CalibVignetting;
    if (hasSet) {
        // Vignetting and TCA need a first calibration entry, whereas distortion is reported as
        // soon as the lens has any of the three lists.
        if (lens->CalibVignetting && lens->CalibVignetting[0])
            info.insert(QStringLiteral("useVignetting"), true);
        if (lens->CalibTCA && lens->CalibTCA[0])
            info.insert(QStringLiteral("useTCA"), true);
        info.insert(QStringLiteral("useDistortion"), true);
    }
    const float lo = lens->MinAperture;
    // A maximum below the minimum, such as 0, would give an empty range. Raised to the minimum it
    // leaves one value: 2.8 and 0 list only the entry for 2.8.
    const float hi = std::max(lens->MinAperture, lens->MaxAperture);
    float minAperture = 90.0f;
    float maxAperture = 0.0f;
    QStringList apertures;
    // The %s of asprintf reads UTF-8 bytes, hence the conversion; 8 is listed with one decimal, as
    // 8.0.
    const QByteArray prefix = kAperturePrefix.toUtf8();
    for (float v : kLensApertures) {
        if (lo <= v && v <= hi) {
            apertures << QString::asprintf("%s%.1f", prefix.constData(), double(v));
            minAperture = std::min(minAperture, v);
            maxAperture = std::max(maxAperture, v);
        }
    }
    info.insert(QStringLiteral("apertureList"), apertures);
    info.insert(QStringLiteral("minAperture"), minAperture);
    info.insert(QStringLiteral("maxAperture"), maxAperture);
    info.insert(QStringLiteral("minFocal"), lens->MinFocal);
    info.insert(QStringLiteral("maxFocal"), lens->MaxFocal);
    return info;
}

const QString &FilterLensfunEngine::getAperturePrefix()
{
    return kAperturePrefix;
}

int FilterLensfunEngine::roundfloat2int(float v)
{
    // 2.5 gives 3 and -2.5 gives -3. The sum is taken in double because in float the value just
    // below 0.5 plus 0.5 would round up to 1.
    return int(double(v) + (v < 0 ? -0.5 : 0.5));
}

bool FilterLensfunEngine::SortStringItemLessThan(const QString &a, const QString &b)
{
    // Equal names must answer false: std::sort requires a strict order.
    return CoStringUtil::NatStrcmp(a, b, Qt::CaseInsensitive) < 0;
}

// ---- sampling ----

void FilterLensfunEngine::InitInterpolation()
{
    std::call_once(gLanczosOnce, [] {
        for (int k = 0; k < 1024; ++k) {
            // The factor is 1/256: entry 0 lies at -2, entry 512 at 0 and entry 1023 at about
            // 1.996.
            const float d = float(k - 512) * 0.00390625f;
            float value;
            // The formula below would divide 0 by 0 at the centre, where the kernel's limit is 1.
            if (std::fabs(d) < FLT_MIN) {
                value = 1.0f;
            } else if (d >= 2.0f || d <= -2.0f) {
                value = 0.0f;
            } else {
                const float t = d * 3.14159274f;
                // This is sin(t)/t times sin(t/2)/(t/2) with t = pi * d. At d = 0.5 it gives about
                // 0.573, at d = 1.5 about -0.064.
                value = 2.0f * std::sin(t) * std::sin(t * 0.5f) / (t * t);
            }
            LanczosLUT[k] = value;
        }
    });
}

int FilterLensfunEngine::InterpolateLanczos(const unsigned char *data, int width, int height, int bytesPerPixel,
                                            float x, float y, int channel)
{
    if (!data || width < 1 || height < 1 || bytesPerPixel < 1 || channel < 0 || channel >= bytesPerPixel)
        return 0;
    const LanczosTaps tx = lanczosTaps(x, width);
    const LanczosTaps ty = lanczosTaps(y, height);
    float sum = 0.0f;
    float weights = 0.0f;
    for (int j = 0; j < 3; ++j) {
        // The 64-bit product keeps offsets into large images from overflowing int. Adding the
        // channel here lets the inner loop step by whole pixels.
        const unsigned char *row = data + qint64(ty.index[j]) * width * bytesPerPixel + channel;
        for (int i = 0; i < 3; ++i) {
            const float w = tx.weight[i] * ty.weight[j];
            sum += w * float(row[qint64(tx.index[i]) * bytesPerPixel]);
            weights += w;
        }
    }
    // Three taps do not add up to 1: half way between two pixels one axis sums to about 1.083 and
    // both to 1.172. Without the division a flat area of 100 would come out as 117 there.
    return lanczosChannel(sum / weights);
}

unsigned int FilterLensfunEngine::InterpolateLanczos(const unsigned int *pixels, int width, int height, float x,
                                                     float y)
{
    // Unusable arguments give 0, a fully transparent black pixel.
    if (!pixels || width < 1 || height < 1)
        return 0;
    const LanczosTaps tx = lanczosTaps(x, width);
    const LanczosTaps ty = lanczosTaps(y, height);
    float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f, weights = 0.0f;
    for (int j = 0; j < 3; ++j) {
        const unsigned int *row = pixels + qint64(ty.index[j]) * width;
        for (int i = 0; i < 3; ++i) {
            const float w = tx.weight[i] * ty.weight[j];
            const unsigned int p = row[tx.index[i]];
            // The four channels share one set of weights and one divisor, so alpha is filtered
            // exactly like the colours.
            a += w * float(p >> 24);
            r += w * float((p >> 16) & 255);
            g += w * float((p >> 8) & 255);
            b += w * float(p & 255);
            weights += w;
        }
    }
    return unsigned(lanczosChannel(a / weights)) << 24 | unsigned(lanczosChannel(r / weights)) << 16
           | unsigned(lanczosChannel(g / weights)) << 8 | unsigned(lanczosChannel(b / weights));
}
