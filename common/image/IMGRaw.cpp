#include "IMGRaw.h"

#include "CoParallel.h"

#include "IMGExif.h"
#include "IMGFormat.h"
#include "IMGImage.h"
#include "IMGJpeg.h"
#include "IMGRawContainer.h"
#include "IMGSys.h"
#include "IMGSysPrivate.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTransform>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <libraw/libraw.h>

namespace IMG {

namespace {

Format rawRow(const char *name, const char *format, const QStringList &extensions)
{
    Format row(QLatin1String(name), QLatin1String(format), extensions, false);
    row.raw = true;
    return row;
}

} // namespace

QList<Format> Raw::formatList()
{
    // The raw formats LibRaw reads, by maker; "raw" goes to Leica first.
    return {
        rawRow("Adobe DNG File", "raw.adobe", {"dng"}),
        rawRow("ARRI Raw File", "raw.arri", {"ari"}),
        rawRow("Canon Raw File", "raw.canon", {"crw", "cr2", "cr3"}),
        rawRow("Casio Raw File", "raw.casio", {"bay"}),
        rawRow("Epson Raw File", "raw.epson", {"erf"}),
        rawRow("Fuji Raw File", "raw.fuji", {"raf"}),
        rawRow("Hasselblad Raw File", "raw.hasselblad", {"3fr", "fff"}),
        rawRow("Kodak Raw File", "raw.kodak", {"dcr", "k25", "kdc", "dcs"}),
        rawRow("Leafamerica Raw File", "raw.leafamerica", {"mos"}),
        rawRow("Leica Raw File", "raw.leica", {"raw", "rwl"}),
        rawRow("Logitech Raw File", "raw.logitech", {"pxn"}),
        rawRow("Mamiya Raw File", "raw.mamiya", {"mef"}),
        rawRow("Minolta Raw File", "raw.konicaminolta", {"mrw", "mdc"}),
        rawRow("Nikon Raw File", "raw.nikon", {"nef", "nrw"}),
        rawRow("Olympus Raw File", "raw.olympus", {"orf"}),
        rawRow("Panasonic Raw File", "raw.panasonic", {"rw2", "raw"}),
        rawRow("Pentax Raw File", "raw.pentax", {"pef", "ptx"}),
        rawRow("Phase One Raw File", "raw.phaseone", {"iiq", "cap", "eip"}),
        rawRow("Apple QuickTake Raw File", "raw.quicktake", {"qtk"}),
        rawRow("Samsung Raw File", "raw.samsung", {"srw"}),
        rawRow("Sinar Raw File", "raw.sinar", {"sti", "cs1"}),
        rawRow("Sony Raw File", "raw.sony", {"arw", "sr2", "srf", "arq"}),
        rawRow("Sigma Raw File", "raw.sigma", {"x3f"}),
        rawRow("General Raw File", "raw.general", {}),
        rawRow("High Efficiency Image File Format", "raw.heif", {"heif", "heic", "hif"}),
    };
}

namespace {

// Files below this size are read into memory whole by the developer.
constexpr INT64 kMaxBufferSize = 0xFA00000;
// The developer's raw buffers are capped, so that a hostile header cannot make it
// allocate more.
constexpr unsigned kMaxRawMemoryMb = 2048;

// What a developer's stream is told and what it saw: a stop asked for, and, while
// the developer reads the raw data or a stored preview (watching), what it asked
// of the file that the file does not hold.
struct StreamWatch
{
    std::atomic<bool> stop{false};
    std::atomic<bool> watching{false};
    // Bytes asked for past the end of the file.
    std::atomic<qint64> missing{0};
    // A seek past the end of the file: data the file says lies where it has none.
    std::atomic<bool> beyond{false};

    void start()
    {
        missing = 0;
        beyond = false;
        watching = true;
    }
};

// A stream of the developer's that a caller can stop: once stopped, each read,
// seek or byte the developer asks of it throws the developer's own cancellation,
// which its identification gives back as a failure. A walk that never ends on a
// damaged file asks the file for something each round, so it unwinds there and the
// file is closed with the stream. While watched it counts what the developer asks
// beyond the end of the file, which several of its decoders pass over in silence
// (a cut file then develops with its lower part black).
template <class Base>
class StoppableStream final : public Base
{
public:
    template <class... Args>
    StoppableStream(StreamWatch *watch, Args &&...args) : Base(std::forward<Args>(args)...), mWatch(watch)
    {
    }

    int read(void *ptr, size_t size, size_t count) override
    {
        check();
        const int got = Base::read(ptr, size, count);
        if (mWatch->watching.load(std::memory_order_relaxed)) {
            const qint64 asked = qint64(size) * qint64(count);
            const qint64 delivered = qint64(qMax(got, 0)) * qint64(size);
            if (delivered < asked)
                mWatch->missing += asked - delivered;
        }
        return got;
    }
    int seek(INT64 offset, int whence) override
    {
        check();
        if (mWatch->watching.load(std::memory_order_relaxed)) {
            const INT64 target = whence == SEEK_CUR ? Base::tell() + offset
                                 : whence == SEEK_END ? Base::size() + offset
                                                      : offset;
            if (target > Base::size())
                mWatch->beyond = true;
        }
        return Base::seek(offset, whence);
    }
    INT64 tell() override
    {
        check();
        return Base::tell();
    }
    int get_char() override
    {
        check();
        const int c = Base::get_char();
        if (c < 0 && mWatch->watching.load(std::memory_order_relaxed))
            ++mWatch->missing;
        return c;
    }
    char *gets(char *str, int size) override
    {
        check();
        return Base::gets(str, size);
    }
    int scanf_one(const char *format, void *value) override
    {
        check();
        return Base::scanf_one(format, value);
    }
    int eof() override
    {
        check();
        return Base::eof();
    }

private:
    void check() const
    {
        if (mWatch->stop.load(std::memory_order_relaxed))
            throw LIBRAW_EXCEPTION_CANCELLED_BY_CALLBACK;
    }

    StreamWatch *mWatch;
};

// LibRaw, with what its identification recorded of the file's directories.
class Developing final : public LibRaw
{
public:
    Developing() : LibRaw(0) {}

    // Where the raw data ends as the directory that holds it says (its strips' or
    // its one tile's ends), or -1 where no directory tells it: tiled data, and
    // containers whose raw data no directory of strips describes.
    qint64 rawDataEnd() const
    {
        const INT64 start = libraw_internal_data.unpacker_data.data_offset;
        const unsigned count = qMin(libraw_internal_data.identify_data.tiff_nifds, unsigned(LIBRAW_IFD_MAXCOUNT));
        if (start <= 0)
            return -1;
        for (unsigned i = 0; i < count; ++i) {
            const tiff_ifd_t &ifd = tiff_ifd[i];
            if (ifd.offset != start || ifd.t_tile_width > 0 || ifd.t_tile_length > 0 || ifd.bytes <= 0)
                continue;
            qint64 end = qint64(ifd.offset) + ifd.bytes;
            if (ifd.strip_offsets && ifd.strip_byte_counts && ifd.strip_offsets_count > 1
                && ifd.strip_offsets_count == ifd.strip_byte_counts_count) {
                for (int k = 0; k < ifd.strip_offsets_count; ++k)
                    end = qMax(end, qint64(ifd.strip_offsets[k]) + qMax(ifd.strip_byte_counts[k], 0));
            }
            return end;
        }
        return -1;
    }
};

// One developer per call, with the settings every call uses, and the stream it
// reads. Shared, because an identification that does not come back keeps its
// developer (below) until it has unwound.
struct DeveloperData
{
    StreamWatch watch;
    // Set by the developer when it meets data it cannot decode or the end of the
    // file within the data.
    std::atomic<bool> dataError{false};
    // Outlives the developer, which may look at it until it is destroyed.
    std::unique_ptr<LibRaw_abstract_datastream> stream;
    Developing raw;
};

class Developer
{
public:
    Developer() = default;
    explicit Developer(std::shared_ptr<DeveloperData> data) : mData(std::move(data)) {}

    explicit operator bool() const { return bool(mData); }
    Developing *get() const { return mData ? &mData->raw : nullptr; }
    Developing *operator->() const { return get(); }
    Developing &operator*() const { return mData->raw; }
    const std::shared_ptr<DeveloperData> &data() const { return mData; }

private:
    std::shared_ptr<DeveloperData> mData;
};

Developer newDeveloper()
{
    std::shared_ptr<DeveloperData> data;
    try {
        data = std::make_shared<DeveloperData>();
    } catch (...) {
        return Developer();
    }
    libraw_output_params_t &params = data->raw.imgdata.params;
    // The sRGB tone curve; the derived coefficients are worked out again.
    params.gamm[0] = 0.4167;
    params.gamm[1] = 12.92;
    for (int i = 2; i < 6; ++i)
        params.gamm[i] = 0;
    params.use_camera_wb = 1;
    params.auto_bright_thr = 0.001f;
    params.max_raw_memory_mb = kMaxRawMemoryMb;
    // In place of the developer's own report on the standard error: the data error
    // is noted, and tells that the file is damaged.
    data->raw.set_dataerror_handler(
        [](void *developer, const char *, const int) { static_cast<DeveloperData *>(developer)->dataError = true; },
        data.get());
    return Developer(std::move(data));
}

// The developer's identification walks containers of its own, and some walks never
// end on damaged files that the container check cannot tell. It runs on a thread of
// its own: a caller that has waited out the bound gives the file up as unreadable,
// stops the developer's stream, so that the thread unwinds at its next access and
// closes the file, and remembers the file, which is not handed over again while the
// program runs.
std::atomic<int> identificationBound{Raw::kDefaultIdentificationBound};

QMutex &givenUpMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString> &givenUp()
{
    static QSet<QString> files;
    return files;
}

// A file as it is now: a file rewritten in place is asked about again.
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    return QStringLiteral("%1|%2|%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

bool isGivenUp(const QString &key)
{
    QMutexLocker lock(&givenUpMutex());
    return givenUp().contains(key);
}

struct Identification
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool opened = false;
};

// Runs open on the developer within the bound; false when it fails, throws or does
// not come back in time (the developer's stream is then stopped and key, when
// given, remembered). open makes the stream, which the developer's data keeps.
bool identifyBounded(const Developer &raw, std::function<int(DeveloperData &)> open, const QString &key)
{
    if (!raw)
        return false;
    const auto state = std::make_shared<Identification>();
    try {
        std::thread([state, data = raw.data(), open = std::move(open)] {
            bool opened = false;
            try {
                opened = open(*data) == LIBRAW_SUCCESS;
            } catch (...) {
                opened = false;
            }
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->finished = true;
            state->opened = opened;
            state->done.notify_all();
        }).detach();
    } catch (...) {
        return false; // no thread to be had
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    if (state->done.wait_for(lock, std::chrono::milliseconds(identificationBound.load()),
                             [&state] { return state->finished; }))
        return state->opened;
    lock.unlock();
    raw.data()->watch.stop = true;
    if (!key.isEmpty()) {
        QMutexLocker given(&givenUpMutex());
        givenUp().insert(key);
    }
    return false;
}

bool openFile(const Developer &raw, const QString &path)
{
    if (!raw)
        return false;
    const QString key = fileKey(path);
    if (isGivenUp(key) || !RawContainer::isSoundFile(path))
        return false;
    const QByteArray name = QFile::encodeName(path);
    // Larger files are read through the C library's buffered file, as LibRaw's own
    // opening of a file does.
    const bool big = QFileInfo(path).size() > kMaxBufferSize;
    return identifyBounded(raw,
                           [name, big](DeveloperData &developer) {
                               if (big)
                                   developer.stream.reset(new StoppableStream<LibRaw_bigfile_datastream>(
                                       &developer.watch, name.constData()));
                               else
                                   developer.stream.reset(new StoppableStream<LibRaw_file_datastream>(
                                       &developer.watch, name.constData()));
                               if (!developer.stream->valid())
                                   return int(LIBRAW_IO_ERROR);
                               return developer.raw.open_datastream(developer.stream.get());
                           },
                           key);
}

bool openBuffer(const Developer &raw, const QByteArray &bytes)
{
    if (!raw || bytes.isEmpty() || !RawContainer::isSoundData(bytes))
        return false;
    // LibRaw only reads the buffer, which the copy keeps alive for the thread.
    return identifyBounded(raw,
                           [bytes](DeveloperData &developer) {
                               developer.stream.reset(new StoppableStream<LibRaw_buffer_datastream>(
                                   &developer.watch, const_cast<char *>(bytes.constData()), size_t(bytes.size())));
                               return developer.raw.open_datastream(developer.stream.get());
                           },
                           QString());
}

// What the developer may ask past the end of the file in a sound one: its
// decoders read ahead in blocks of up to 16 KiB and bit readers a few bytes, at data
// that ends the file. More than this missing is raw data the file lacks.
constexpr qint64 kReadAheadBytes = qint64(16) << 10;

// Whether the file is cut within or before its raw data, as the developer's
// identification tells it: the raw data begins past the end of the file, or the
// directory that holds it has it end there.
bool rawDataCut(const Developer &raw)
{
    DeveloperData &data = *raw.data();
    if (!data.stream)
        return false;
    const qint64 size = data.stream->size();
    const libraw_internal_data_t *internal = data.raw.get_internal_data_pointer();
    if (internal && internal->unpacker_data.data_offset > 0 && internal->unpacker_data.data_offset >= size)
        return true;
    return data.raw.rawDataEnd() > size;
}

// A failure of the developer that says the file's data is damaged or cut short,
// rather than of a kind the developer does not read or of memory.
bool isDataFailure(int code)
{
    return code == LIBRAW_IO_ERROR || code == LIBRAW_DATA_ERROR;
}

// Runs an unpacking step (of the raw data, or of the stored preview) with the
// stream watched. damaged, when given, is set when the step failed on damaged data,
// or decoded damaged: the developer met data it could not decode, the file is cut
// within or before its raw data (rawDataCut), the step sought past the end, or it
// asked for more than slack bytes the file does not hold. The step's result is
// returned.
template <class Step>
int watchedUnpack(const Developer &raw, qint64 slack, bool *damaged, Step step)
{
    DeveloperData &data = *raw.data();
    data.dataError = false;
    data.watch.start();
    int code = LIBRAW_UNSPECIFIED_ERROR;
    try {
        code = step(data.raw);
    } catch (...) {
        data.watch.watching = false;
        throw;
    }
    data.watch.watching = false;
    if (damaged && (isDataFailure(code) || data.dataError || data.raw.error_count() > 0 || data.watch.beyond
                    || data.watch.missing > slack || rawDataCut(raw)))
        *damaged = true;
    return code;
}

bool allZero(const uchar *bytes, size_t length)
{
    quint64 any = 0;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        any |= word;
        if (any)
            return false;
    }
    for (; i < length; ++i)
        any |= bytes[i];
    return any == 0;
}

// Whether the unpacked raw data holds no sample but 0, which develops to black: a
// decoder that gave up in silence, or raw data the file holds as zeros. No sensor
// reads 0 everywhere (black sits above 0, and noise above that).
bool unpackedBlank(const LibRaw &raw)
{
    const libraw_rawdata_t &data = raw.imgdata.rawdata;
    const size_t length = size_t(raw.imgdata.sizes.raw_pitch) * size_t(raw.imgdata.sizes.raw_height);
    const void *samples = data.raw_image ? static_cast<const void *>(data.raw_image)
                          : data.color4_image ? static_cast<const void *>(data.color4_image)
                          : data.color3_image ? static_cast<const void *>(data.color3_image)
                                              : nullptr;
    return samples && length > 0 && allZero(static_cast<const uchar *>(samples), length);
}

// The raw data unpacked, watched; the result of LibRaw's unpack. Raw data that
// develops to black (unpackedBlank) is damaged too.
int unpackRaw(const Developer &raw, bool *damaged)
{
    const int code =
        watchedUnpack(raw, kReadAheadBytes, damaged, [](LibRaw &developer) { return developer.unpack(); });
    if (code == LIBRAW_SUCCESS && damaged && unpackedBlank(*raw))
        *damaged = true;
    return code;
}

// For a read that takes the stored preview and leaves the raw data alone: whether
// the raw data's bytes, as far as the file holds them, are zeros at every one of a
// spread of probes, as raw data the file holds as zeros is, which develops to black.
bool rawDataLooksBlank(const Developer &raw)
{
    constexpr int kProbes = 64;
    constexpr qint64 kProbeBytes = 64;
    DeveloperData &data = *raw.data();
    if (!data.stream)
        return false;
    const qint64 size = data.stream->size();
    const libraw_internal_data_t *internal = data.raw.get_internal_data_pointer();
    const qint64 start = internal ? qint64(internal->unpacker_data.data_offset) : 0;
    qint64 end = data.raw.rawDataEnd();
    if (end <= start || end > size)
        end = size;
    if (start <= 0 || end - start < kProbeBytes)
        return false;
    uchar probe[kProbeBytes];
    for (int i = 0; i < kProbes; ++i) {
        const qint64 at = start + (end - start - kProbeBytes) * i / (kProbes - 1);
        if (data.stream->seek(at, SEEK_SET) != 0
            || data.stream->read(probe, 1, size_t(kProbeBytes)) != int(kProbeBytes)
            || !allZero(probe, size_t(kProbeBytes)))
            return false;
    }
    return true;
}

// The stored preview unpacked, watched: it is read whole in one piece, so any byte
// of it the file lacks means the preview is cut. A file cut in its raw data is
// damaged too, however whole its preview.
int unpackPreview(const Developer &raw, bool *damaged)
{
    return watchedUnpack(raw, 0, damaged, [](LibRaw &developer) { return developer.unpack_thumb(); });
}

// The upright size of the full development as LibRaw announces it: SuperCCD
// sensors turned by 45 degrees, pixels that are not square, the flip. It leaves
// the developer past the stage of unpacking: the last question asked of it.
QSize announcedSize(LibRaw &raw)
{
    raw.imgdata.params.half_size = 0;
    if (raw.adjust_sizes_info_only() != LIBRAW_SUCCESS)
        return QSize(-1, -1);
    const libraw_image_sizes_t &s = raw.imgdata.sizes;
    return QSize(s.iwidth, s.iheight);
}

struct MemImageDeleter
{
    void operator()(libraw_processed_image_t *image) const { LibRaw::dcraw_clear_mem(image); }
};
using MemImage = std::unique_ptr<libraw_processed_image_t, MemImageDeleter>;

// A stored picture turned upright by a LibRaw flip code (3 half a turn, 5 a quarter
// turn anticlockwise, 6 clockwise).
QImage turned(const QImage &picture, int flip)
{
    QTransform turn;
    if (flip == 3)
        turn.rotate(180);
    else if (flip == 5)
        turn.rotate(-90);
    else if (flip == 6)
        turn.rotate(90);
    return turn.isIdentity() ? picture : picture.transformed(turn, Qt::FastTransformation);
}

// A developed memory image, or a stored preview, as a QImage; previews are turned
// by the file's flip code, and a JPEG one is decoded fitted to the upright box (both
// sides above 0) or within maxPixels (0: whole). damaged, when given, is set when
// the JPEG decodes damaged.
QImage convert(const libraw_processed_image_t *image, int flip, unsigned int maxPixels, const QSize &box = QSize(),
               bool *damaged = nullptr)
{
    if (!image)
        return QImage();
    if (image->type == LIBRAW_IMAGE_JPEG) {
        QBuffer buffer;
        buffer.setData(reinterpret_cast<const char *>(image->data), int(image->data_size));
        if (!buffer.open(QIODevice::ReadOnly))
            return QImage();
        QImage picture;
        // The box applies to the upright picture; the decoder sees the stored one.
        const QSize storedBox = flip == 5 || flip == 6 ? box.transposed() : box;
        bool cut = false;
        if (!Jpeg::readImage(&buffer, storedBox, maxPixels, nullptr, &picture, 0, &cut))
            return QImage();
        if (cut && damaged)
            *damaged = true;
        return turned(picture, flip);
    }
    if (image->type != LIBRAW_IMAGE_BITMAP)
        return QImage();
    const int w = image->width;
    const int h = image->height;
    const int colors = image->colors;
    const int stride = image->bits / 8;
    if (w <= 0 || h <= 0 || colors <= 0 || (stride != 1 && stride != 2))
        return QImage();
    if (qint64(colors) * w * stride * h > qint64(image->data_size))
        return QImage();
    return Raw::bitmapToImage(image->data, w, h, colors, stride);
}

// Degrees from LibRaw's GPS words (numerator and denominator of degrees, minutes
// and seconds from word first on); false when a denominator is 0.
bool gpsCoordinate(const unsigned *words, int first, float *value)
{
    float v = 0;
    float unit = 1;
    for (int i = 0; i < 3; ++i) {
        const unsigned num = words[first + 2 * i];
        const unsigned den = words[first + 2 * i + 1];
        if (den == 0)
            return false;
        v += float(num) / float(den) / unit;
        unit *= 60;
    }
    *value = v;
    return true;
}

ExifGpsTag gpsFromWords(const unsigned *words)
{
    ExifGpsTag gps;
    const char latRef = char(words[29]);
    const char lonRef = char(words[30]);
    float latitude = 0;
    float longitude = 0;
    if (!gpsCoordinate(words, 0, &latitude) || !gpsCoordinate(words, 6, &longitude))
        return gps;
    if ((latRef != 'N' && latRef != 'S') || (lonRef != 'E' && lonRef != 'W'))
        return gps;
    gps.valid = true;
    gps.latitude = latRef == 'S' ? -latitude : latitude;
    gps.longitude = lonRef == 'W' ? -longitude : longitude;
    return gps;
}

// The metadata fields that LibRaw has read from an opened file.
Raw::ExifFields exifFields(const LibRaw &raw)
{
    Raw::ExifFields fields;
    auto text = [&fields](const char *key, const char *value, size_t size) {
        const QString t = QString::fromUtf8(value, int(qstrnlen(value, uint(size)))).trimmed();
        if (!t.isEmpty())
            fields.append({QLatin1String(key), t});
    };
    auto decimal = [&fields](const char *key, float value) {
        if (std::isfinite(value) && value > 0)
            fields.append({QLatin1String(key), double(value)});
    };
    const libraw_iparams_t &id = raw.imgdata.idata;
    const libraw_imgother_t &other = raw.imgdata.other;
    const libraw_lensinfo_t &lens = raw.imgdata.lens;
    text("Exif.Image.Make", id.make, sizeof id.make);
    text("Exif.Image.Model", id.model, sizeof id.model);
    text("Exif.Image.Artist", other.artist, sizeof other.artist);
    text("Exif.Image.ImageDescription", other.desc, sizeof other.desc);
    text("Exif.Photo.LensMake", lens.LensMake, sizeof lens.LensMake);
    text("Exif.Photo.LensModel", lens.Lens, sizeof lens.Lens);
    // LibRaw's flip codes: 3 half a turn, 5 a quarter turn anticlockwise, 6 clockwise.
    const int flip = raw.imgdata.sizes.flip;
    fields.append({QStringLiteral("Exif.Image.Orientation"), flip == 3 ? 3 : flip == 5 ? 8 : flip == 6 ? 6 : 1});
    const qint64 clock = Raw::wallClockMsecs(qint64(other.timestamp));
    if (clock != 0) {
        fields.append({QStringLiteral("Exif.Photo.DateTimeOriginal"),
                       QDateTime::fromMSecsSinceEpoch(clock, Qt::UTC).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))});
    }
    if (std::isfinite(other.iso_speed) && other.iso_speed >= 1 && other.iso_speed < 65536)
        fields.append({QStringLiteral("Exif.Photo.ISOSpeedRatings"), int(std::lround(other.iso_speed))});
    decimal("Exif.Photo.ExposureTime", other.shutter);
    decimal("Exif.Photo.FNumber", other.aperture);
    decimal("Exif.Photo.FocalLength", other.focal_len);
    if (lens.FocalLengthIn35mmFormat > 0)
        fields.append({QStringLiteral("Exif.Photo.FocalLengthIn35mmFilm"), int(lens.FocalLengthIn35mmFormat)});

    const ExifGpsTag gps = gpsFromWords(other.gpsdata);
    if (gps.valid) {
        auto rationals = [&other](int first) {
            QStringList parts;
            for (int i = 0; i < 3; ++i)
                parts << QStringLiteral("%1/%2").arg(other.gpsdata[first + 2 * i]).arg(other.gpsdata[first + 2 * i + 1]);
            return parts.join(QLatin1Char(' '));
        };
        fields.append({QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QString(QChar(char(other.gpsdata[29])))});
        fields.append({QStringLiteral("Exif.GPSInfo.GPSLatitude"), rationals(0)});
        fields.append({QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"), QString(QChar(char(other.gpsdata[30])))});
        fields.append({QStringLiteral("Exif.GPSInfo.GPSLongitude"), rationals(6)});
    }
    return fields;
}

// Develops the opened file's raw data, at half size when that still covers the
// budget; null on failure. damaged, when given, is set when the raw data is damaged
// (unpackRaw), whether or not a picture comes of it.
QImage developSmall(const Developer &raw, unsigned int maxPixels, bool *damaged)
{
    if (unpackRaw(raw, damaged) != LIBRAW_SUCCESS)
        return QImage();
    const libraw_image_sizes_t &s = raw->imgdata.sizes;
    if (maxPixels > 0 && qint64(maxPixels) * 4 < qint64(s.width) * s.height)
        raw->imgdata.params.half_size = 1;
    if (raw->dcraw_process() != LIBRAW_SUCCESS)
        return QImage();
    int error = 0;
    const MemImage developed(raw->dcraw_make_mem_image(&error));
    return convert(developed.get(), 0, 0);
}

// The stored preview of the opened file, decoded within the budget (0: whole) and
// turned upright; null when there is none the developer can hand out. damaged, when
// given, is set when the preview or the file is damaged (unpackPreview) or the
// preview decodes damaged.
QImage storedPreview(const Developer &raw, unsigned int maxPixels, bool *damaged)
{
    bool hurt = false;
    if (unpackPreview(raw, &hurt) != LIBRAW_SUCCESS)
        return QImage();
    int error = 0;
    const MemImage preview(raw->dcraw_make_mem_thumb(&error));
    QImage picture = convert(preview.get(), raw->imgdata.sizes.flip, maxPixels, QSize(), &hurt);
    if (!picture.isNull() && (hurt || rawDataLooksBlank(raw)) && damaged)
        *damaged = true;
    return picture;
}

// The stored preview of the opened file scaled to the size a read fitted to box or
// within maxPixels gives, when the preview is at least that large and the request is
// below the full size; null otherwise. full receives the upright full size; damaged,
// when given, is set as storedPreview sets it for the picture given.
QImage fittedPreview(const Developer &developer, const QSize &box, unsigned int maxPixels, QSize *full,
                     bool *damaged)
{
    LibRaw &raw = *developer;
    bool hurt = false;
    if (unpackPreview(developer, &hurt) != LIBRAW_SUCCESS)
        return QImage();
    int error = 0;
    const MemImage preview(raw.dcraw_make_mem_thumb(&error));
    if (!preview)
        return QImage();
    const int flip = raw.imgdata.sizes.flip;
    const QSize whole = announcedSize(raw);
    const QSize target = Image::targetSize(whole, box, maxPixels);
    if (whole.width() <= 0 || whole.height() <= 0 || target == whole)
        return QImage();
    // The stored size, where the developer knows it, decides before the decode.
    QSize stored(preview->width, preview->height);
    if (flip == 5 || flip == 6)
        stored.transpose();
    if (stored.width() > 0 && stored.height() > 0 && (stored.width() < target.width() || stored.height() < target.height()))
        return QImage();
    // Fitted to the target while it decodes: one scaling step, as thumbnails take.
    QImage picture = convert(preview.get(), flip, 0, target, &hurt);
    if (picture.isNull() || picture.width() < target.width() - 1 || picture.height() < target.height() - 1)
        return QImage();
    if (picture.size() != target)
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    *full = whole;
    if ((hurt || rawDataLooksBlank(developer)) && damaged)
        *damaged = true;
    return picture;
}

// The stored JPEG preview of a Canon CR3 taken from its boxes, for a file whose raw
// data the developer cannot identify: decoded fitted to the upright box (both sides
// above 0) or within maxPixels (0: whole) and turned upright; size receives the
// picture's upright size where the boxes tell it, else the preview's. damaged, when
// given, is set when the preview decodes damaged or the file ends inside a box (it
// was cut short: its raw data, the last box, is not all there).
QImage canonBoxPreview(const RawContainer::CanonBoxes &boxes, const QSize &box, unsigned int maxPixels, QSize *size,
                       bool *damaged = nullptr)
{
    if (boxes.preview.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(boxes.preview);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    const int flip = boxes.orientation == 3 ? 3 : boxes.orientation == 6 ? 6 : boxes.orientation == 8 ? 5 : 0;
    const QSize storedBox = flip == 5 || flip == 6 ? box.transposed() : box;
    QImage picture;
    QSize stored;
    bool cut = false;
    if (!Jpeg::readImage(&buffer, storedBox, maxPixels, &stored, &picture, 0, &cut))
        return QImage();
    if ((cut || boxes.cut) && damaged)
        *damaged = true;
    if (size)
        *size = boxes.size.width() > 0 ? boxes.size : (flip == 5 || flip == 6 ? stored.transposed() : stored);
    return turned(picture, flip);
}

QImage canonBoxPreview(const QString &path, const QSize &box, unsigned int maxPixels, QSize *size,
                       bool *damaged = nullptr)
{
    return canonBoxPreview(RawContainer::canonBoxesOfFile(path), box, maxPixels, size, damaged);
}

// The upright size of a CR3 as its boxes tell it, for when the developer cannot;
// (-1, -1) without one.
QSize canonBoxSize(const QString &path)
{
    const QSize size = RawContainer::canonBoxesOfFile(path).size;
    return size.width() > 0 ? size : QSize(-1, -1);
}

// The camera, orientation and capture time that the boxes of a CR3 hold, as the
// fields LibRaw would give, for a file the developer cannot open; empty when they
// hold none of them.
Raw::ExifFields canonBoxFields(const RawContainer::CanonBoxes &boxes)
{
    Raw::ExifFields fields;
    if (!boxes.make.isEmpty())
        fields.append({QStringLiteral("Exif.Image.Make"), boxes.make});
    if (!boxes.model.isEmpty())
        fields.append({QStringLiteral("Exif.Image.Model"), boxes.model});
    if (!boxes.dateTime.isEmpty())
        fields.append({QStringLiteral("Exif.Photo.DateTimeOriginal"), boxes.dateTime});
    if (!fields.isEmpty())
        fields.append({QStringLiteral("Exif.Image.Orientation"), boxes.orientation});
    return fields;
}

// A boxed read this small is a thumbnail: where the stored preview does not serve
// it, the raw data is developed at half size rather than whole.
constexpr int kThumbnailSide = 256;

// The development of the raw data for a read fitted to box or within maxPixels
// whose target is thumbnail-sized, at half size where that covers it, scaled to
// the target; full receives the upright full size. Null for a larger target;
// damaged, when given, is set as developSmall sets it.
QImage thumbnailDevelopment(const QString &path, const QSize &box, unsigned int maxPixels, QSize *full,
                            bool *damaged)
{
    // The size is the last question asked of a developer: a first one tells it, a
    // second one develops.
    const Developer sizing = newDeveloper();
    if (!sizing || !openFile(sizing, path))
        return QImage();
    const QSize whole = announcedSize(*sizing);
    const QSize target = Image::targetSize(whole, box, maxPixels);
    if (whole.width() <= 0 || whole.height() <= 0 || target == whole || target.isEmpty()
        || qMax(target.width(), target.height()) > kThumbnailSide)
        return QImage();
    const Developer raw = newDeveloper();
    if (!raw || !openFile(raw, path))
        return QImage();
    QImage picture = developSmall(raw, unsigned(target.width()) * unsigned(target.height()), damaged);
    if (picture.isNull())
        return QImage();
    if (picture.size() != target)
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    *full = whole;
    return picture;
}

} // namespace

Raw::ExifFields Raw::readExifFields(const QString &path)
{
    const Developer raw = newDeveloper();
    if (!raw || !openFile(raw, path))
        return canonBoxFields(RawContainer::canonBoxesOfFile(path));
    return exifFields(*raw);
}

Raw::ExifFields Raw::readExifFieldsMem(const QByteArray &bytes)
{
    const Developer raw = newDeveloper();
    if (!openBuffer(raw, bytes)) {
        QBuffer buffer;
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return ExifFields();
        return canonBoxFields(RawContainer::canonBoxes(&buffer));
    }
    return exifFields(*raw);
}

void Raw::setIdentificationBound(int msecs)
{
    identificationBound = msecs > 0 ? msecs : kDefaultIdentificationBound;
}

qint64 Raw::wallClockMsecs(qint64 timestamp)
{
    if (timestamp == 0)
        return 0;
    // The developer made the stamp with the local zone's rules (mktime); turning it
    // back into a local clock reading recovers what the file says.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(timestamp, Qt::LocalTime);
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
}

namespace {

// Whether a TIFF reading of a raw file of that size is only its small embedded
// preview: a raw file holds far more than such a picture.
bool isEmbeddedPreview(const QSize &size, const QString &path)
{
    const qint64 fileSize = QFileInfo(path).size();
    return qMax(size.width(), size.height()) < 800 && fileSize > 2097152
           && fileSize > qint64(size.width()) * size.height() * 3;
}

// A TIFF under a camera raw name: the developer is asked first, as for every
// TIFF-shaped raw file; one it does not take is read as the TIFF it is, unless
// what the TIFF shows is only the preview of raw data the developer could not read.
bool readsAsTiff(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || Sys::formatFromHeader(file.read(64)) != QLatin1String("tiff"))
        return false;
    file.close();
    const QSize stated = SysPrivate::contentSize(path);
    return stated.width() > 0 && stated.height() > 0 && !isEmbeddedPreview(stated, path);
}

} // namespace

bool Raw::isRawFile(const QString &path, bool *byLibRaw)
{
    if (byLibRaw)
        *byLibRaw = false;
    if (Sys::format(path).startsWith(QLatin1String("raw.")))
        return true;
    if (byLibRaw)
        *byLibRaw = true;
    const Developer raw = newDeveloper();
    return raw && openFile(raw, path);
}

QSize Raw::readSize(const QString &path, bool *byLibRaw)
{
    if (byLibRaw)
        *byLibRaw = false;
    const QSize size = Sys::readSize(path);
    if (size.width() > 0 && size.height() > 0)
        return size;
    if (byLibRaw)
        *byLibRaw = true;
    const Developer raw = newDeveloper();
    if (!raw || !openFile(raw, path)) {
        if (readsAsTiff(path))
            return SysPrivate::contentSize(path);
        // Raw data the developer cannot identify: the boxes' size, else the size of
        // their preview.
        QSize boxed = canonBoxSize(path);
        if (boxed.width() <= 0)
            canonBoxPreview(path, QSize(1, 1), 0, &boxed);
        return boxed.width() > 0 ? boxed : QSize(-1, -1);
    }
    QSize announced(-1, -1);
    try {
        announced = announcedSize(*raw);
    } catch (...) {
        announced = QSize(-1, -1);
    }
    return announced.width() > 0 && announced.height() > 0 ? announced : canonBoxSize(path);
}

QImage Raw::readFile(const QString &path, QString *format, bool *byLibRaw, bool *damaged)
{
    if (format)
        format->clear();
    if (byLibRaw)
        *byLibRaw = false;
    if (damaged)
        *damaged = false;
    QString sysFormat;
    QImage image = Sys::readFile(path, &sysFormat);
    // A TIFF reading of a raw file may be only its small embedded preview.
    if (!image.isNull() && sysFormat == QLatin1String("tiff") && isEmbeddedPreview(image.size(), path))
        image = QImage();
    if (!image.isNull()) {
        if (format)
            *format = sysFormat;
        return image;
    }

    if (byLibRaw)
        *byLibRaw = true;
    const Developer raw = newDeveloper();
    if (!raw || !openFile(raw, path)) {
        if (readsAsTiff(path)) {
            if (byLibRaw)
                *byLibRaw = false;
            return SysPrivate::readContent(path, QSize(), 0, format, nullptr, damaged);
        }
        image = canonBoxPreview(path, QSize(), 0, nullptr, damaged);
        if (!image.isNull() && format)
            *format = QStringLiteral("raw.general");
        return image;
    }
    try {
        if (unpackRaw(raw, damaged) != LIBRAW_SUCCESS)
            return QImage();
        const int processed = raw->dcraw_process();
        if (processed != LIBRAW_SUCCESS) {
            if (damaged && isDataFailure(processed))
                *damaged = true;
            return QImage();
        }
        int width = 0;
        int height = 0;
        int colors = 0;
        int bits = 0;
        raw->get_mem_image_format(&width, &height, &colors, &bits);
        if (colors == 3 && bits == 8 && width > 0 && height > 0) {
            // Straight into the picture, widened where it lies.
            image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
            if (image.isNull())
                return QImage();
            CoParallel::populate(image.bits(), size_t(image.sizeInBytes()), CoParallel::usableCores());
            if (raw->copy_mem_image(image.bits(), int(image.bytesPerLine()), 0) != LIBRAW_SUCCESS)
                return QImage();
            widenPackedRgb(image);
        } else {
            int error = 0;
            const MemImage developed(raw->dcraw_make_mem_image(&error));
            image = convert(developed.get(), 0, 0);
        }
    } catch (...) {
        return QImage();
    }
    if (!image.isNull() && format)
        *format = QStringLiteral("raw.general");
    return image;
}

QImage Raw::bitmapToImage(const uchar *data, int width, int height, int colors, int bytesPerSample, int threads)
{
    if (!data || width <= 0 || height <= 0 || colors <= 0
        || (bytesPerSample != 1 && bytesPerSample != 2))
        return QImage();
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return QImage();
    const qint64 rowBytes = qint64(colors) * width * bytesPerSample;
    const qint64 outBytes = picture.bytesPerLine();
    uchar *outBase = picture.bits();
    // Below about a quarter megapixel per band, starting threads costs more than it
    // saves.
    const int wanted = threads > 0 ? threads : CoParallel::usableCores();
    const int bands = int(qBound<qint64>(1, qint64(width) * height / (1 << 18), qMin(wanted, height)));
    CoParallel::populate(outBase, size_t(outBytes) * size_t(height), bands);
    CoParallel::inBands(height, bands, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uchar *in = data + rowBytes * y;
            auto *out = reinterpret_cast<QRgb *>(outBase + outBytes * y);
            // The high byte of each sample: 16-bit samples lie in native order.
            auto sample = [&](int x, int c) {
                const uchar *p = in + (qint64(x) * colors + c) * bytesPerSample;
                return bytesPerSample == 1 ? int(*p) : int(*reinterpret_cast<const quint16 *>(p) >> 8);
            };
            for (int x = 0; x < width; ++x)
                out[x] = colors == 3 ? qRgb(sample(x, 0), sample(x, 1), sample(x, 2))
                                     : qRgb(sample(x, 0), sample(x, 0), sample(x, 0));
        }
    });
    return picture;
}

void Raw::widenPackedRgb(QImage &picture, int threads)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_ARGB32
        && picture.format() != QImage::Format_RGB32)
        return;
    const int width = picture.width();
    const int height = picture.height();
    const qint64 rowBytes = picture.bytesPerLine();
    uchar *base = picture.bits();
    if (!base)
        return;
    const int wanted = threads > 0 ? threads : CoParallel::usableCores();
    const int bands = int(qBound<qint64>(1, qint64(width) * height / (1 << 18), qMin(wanted, height)));
    CoParallel::inBands(height, bands, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uchar *row = base + rowBytes * y;
            auto *out = reinterpret_cast<QRgb *>(row);
            // From the right: pixel x is written over samples of pixels x and up,
            // all of them read by then.
            for (int x = width - 1; x >= 0; --x) {
                const uchar *in = row + qint64(x) * 3;
                const QRgb pixel = qRgb(in[0], in[1], in[2]);
                out[x] = pixel;
            }
        }
    });
}

QImage Raw::readPreview(const QString &path, const QSize &box, unsigned int maxPixels, QSize *fullSize,
                        bool *damaged)
{
    if (fullSize)
        *fullSize = QSize(0, 0);
    if (damaged)
        *damaged = false;
    // Content the system reader reads is read by it, fitted on the way; a TIFF is
    // the developer's first, as readFile has it.
    const QString sysFormat = Sys::format(path);
    if (!sysFormat.isEmpty() && !sysFormat.startsWith(QLatin1String("raw.")) && sysFormat != QLatin1String("tiff"))
        return Sys::readFile(path, box, maxPixels, nullptr, fullSize, damaged);
    const Developer raw = newDeveloper();
    if (!raw || !openFile(raw, path))
        return readsAsTiff(path) ? SysPrivate::readContent(path, box, maxPixels, nullptr, fullSize, damaged)
                                   : QImage();
    QSize full;
    QImage picture;
    bool hurt = false;
    try {
        picture = fittedPreview(raw, box, maxPixels, &full, &hurt);
    } catch (...) {
        picture = QImage();
    }
    if (picture.isNull()) {
        hurt = false;
        try {
            picture = thumbnailDevelopment(path, box, maxPixels, &full, &hurt);
        } catch (...) {
            picture = QImage();
        }
    }
    if (picture.isNull())
        return QImage();
    if (fullSize)
        *fullSize = full;
    if (damaged)
        *damaged = hurt;
    return picture;
}

QImage Raw::readThumbnail(const QString &path, unsigned int maxPixels, QString *format, QSize *size,
                          qint64 *dateTime, ExifGpsTag *gps, bool *damaged, bool *tooLarge)
{
    if (damaged)
        *damaged = false;
    if (tooLarge)
        *tooLarge = false;
    if (format)
        format->clear();
    if (size)
        *size = QSize(0, 0);
    if (dateTime)
        *dateTime = 0;
    if (gps)
        *gps = ExifGpsTag();

    bool refused = false;
    const QImage system = Sys::readThumbnail(path, maxPixels, format, size, dateTime, gps, &refused);
    if (!system.isNull())
        return system;
    if (refused) {
        if (tooLarge)
            *tooLarge = true;
        return QImage();
    }

    const Developer raw = newDeveloper();
    if (!raw || !openFile(raw, path)) {
        if (readsAsTiff(path))
            return SysPrivate::readContentThumbnail(path, maxPixels, format, size, dateTime, gps, tooLarge);
        const RawContainer::CanonBoxes boxes = RawContainer::canonBoxesOfFile(path);
        const QImage boxed = canonBoxPreview(boxes, QSize(), maxPixels, size, damaged);
        if (boxed.isNull())
            return boxed;
        if (format)
            *format = QStringLiteral("raw.general");
        qint64 clock = 0;
        if (dateTime && SysPrivate::parseDateTime(boxes.dateTime, &clock))
            *dateTime = clock;
        return boxed;
    }
    QImage picture;
    // Whether the picture given came from damaged data.
    bool hurt = false;
    try {
        if (dateTime)
            *dateTime = wallClockMsecs(qint64(raw->imgdata.other.timestamp));
        if (gps)
            *gps = gpsFromWords(raw->imgdata.other.gpsdata);

        // The stored preview needs none of the raw data, which is read only when the
        // preview does not serve.
        picture = storedPreview(raw, maxPixels, &hurt);
        // What the developer takes for a stored preview may be none it can hand out
        // (a one-channel mask, a 16-bit or unknown layout, the raw data itself): the
        // raw data is developed at thumbnail size.
        if (picture.isNull()) {
            hurt = false;
            picture = developSmall(raw, maxPixels, &hurt);
        }
    } catch (...) {
        picture = QImage();
    }
    // A developer that has tried a preview it could not read may be left unable to
    // unpack the raw data; a fresh one develops the file as a full read would.
    if (picture.isNull()) {
        hurt = false;
        const Developer fresh = newDeveloper();
        if (fresh && openFile(fresh, path)) {
            try {
                picture = developSmall(fresh, maxPixels, &hurt);
            } catch (...) {
                picture = QImage();
            }
        }
    }
    if (picture.isNull())
        return QImage();
    if (damaged)
        *damaged = hurt;
    if (size) {
        try {
            *size = announcedSize(*raw);
        } catch (...) {
            *size = QSize(0, 0);
        }
        // A size the developer cannot tell comes from the boxes where they hold one.
        if (size->width() <= 0 || size->height() <= 0) {
            const QSize boxed = canonBoxSize(path);
            *size = boxed.width() > 0 ? boxed : QSize(0, 0);
        }
    }
    if (format)
        *format = QStringLiteral("raw.general");
    const QSize target = Image::targetSize(picture.size(), QSize(), maxPixels);
    if (target != picture.size())
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace IMG
