/*
 * Converts a fill to and from its text form, builds the Qt brush for it and decides which files
 * may serve as patterns or textures. qBrush() takes its tiles from CoBrushCache, which on a miss
 * calls back into patternPath() or texturePath() to check the stored path. Those fall back on
 * process-wide default files, and the default folders also count as permitted places. The paths in
 * a fill are therefore kept as given and checked only when a tile is rendered.
 */
#include "CoBrush.h"

#include "CoBrushCache.h"
#include "CoResource.h"

#include <QBrush>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSizeF>
#include <QThread>
#include <QTransform>
#include <QtMath>

#include <cmath>

namespace {

struct Defaults {
    QString patternFolder;
    QString pattern;
    QString textureFolder;
    QString texture;
};

// Built on first use, so the setters work even during static initialisation. All four strings are
// empty until set.
Defaults &defaults()
{
    static Defaults d;
    return d;
}

QString encode(const QString &text)
{
    // Unreserved characters stay, everything else is %XX in upper case.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString decode(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toLatin1()));
}

// A missing or unreadable number becomes 0 and is then clamped: with limits -50 and 50, the text
// "80" gives 50.
int readInt(const QMap<QString, QString> &map, const char *key, int low, int high)
{
    const int v = map.value(QLatin1String(key)).toInt();
    return qBound(low, v, high);
}

// Only an absent key gives 1.0. A present but unreadable value gives 0, and no range is applied
// here.
double readScale(const QMap<QString, QString> &map, const char *key)
{
    const auto it = map.constFind(QLatin1String(key));
    if (it == map.constEnd())
        return 1.0;
    return it.value().toDouble();
}

// Expects path in canonical form, and brings a file system root to the same form so that links in
// it do not spoil the prefix test.
bool isUnder(const QString &path, const QString &root)
{
    if (root.isEmpty())
        return false;
    QString r = root;
    if (!r.startsWith(QLatin1Char(':'))) {
        const QString canonical = QFileInfo(root).canonicalFilePath();
        if (canonical.isEmpty())
            return false;
        r = canonical;
    }
    // The closing slash makes the test stop at a folder boundary: root "/a/res" must not admit
    // "/a/resources/x.svg".
    if (!r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return path.startsWith(r);
}

// The fallback is returned without a check and is empty while no default is set, which the tile
// renderers take as "no file".
QString checkedOr(const QString &path, qint64 maxBytes, const QString &fallback)
{
    return CoBrush::isContentFile(path, maxBytes) ? path : fallback;
}

} // namespace

CoBrush::CoBrush() = default;

CoBrush::CoBrush(const QColor &color, const QString &pattern, int opacity)
    : mPattern(pattern)
    , mOpacity(opacity)
{
    setColor(color);
}

CoBrush::~CoBrush() = default;

// The colour is kept opaque here because transparency is held apart, in mOpacity.
void CoBrush::setColor(const QColor &color)
{
    mColor = color;
    mColor.setAlpha(255);
}

// Settings of the types not in use count too: two plain fills of one colour differ if their stored
// textures differ.
bool CoBrush::operator==(const CoBrush &o) const
{
    return mType == o.mType && mColor == o.mColor && mPattern == o.mPattern && mPatternScale == o.mPatternScale
           && mPatternOffset == o.mPatternOffset && mPatternAngle == o.mPatternAngle && mTexture == o.mTexture
           && mTextureScale == o.mTextureScale && mTextureOffset == o.mTextureOffset
           && mTextureAngle == o.mTextureAngle && mTextureHue == o.mTextureHue
           && mTextureSaturation == o.mTextureSaturation && mOpacity == o.mOpacity;
}

QString CoBrush::save() const
{
    // The shortest digits that read back as the same double, so 0.1 is saved as "0.1" and no
    // precision is lost.
    auto scale = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    QMap<QString, QString> pairs; // ordered by key, code unit by code unit
    pairs.insert(QStringLiteral("type"), mType == Texture   ? QStringLiteral("texture")
                                         : mType == Pattern ? QStringLiteral("pattern")
                                                            : QStringLiteral("color"));
    // Written as one unsigned decimal number with alpha in the top byte, so opaque white is
    // 4294967295. It needs the unsigned type here and toUInt() in restore(), as it does not fit a
    // signed int.
    pairs.insert(QStringLiteral("color"), QString::number(quint32(mColor.rgba())));
    pairs.insert(QStringLiteral("pattern"), mPattern);
    pairs.insert(QStringLiteral("patternScale"), scale(mPatternScale));
    pairs.insert(QStringLiteral("patternX"), QString::number(mPatternOffset.x()));
    pairs.insert(QStringLiteral("patternY"), QString::number(mPatternOffset.y()));
    pairs.insert(QStringLiteral("patternAngle"), QString::number(mPatternAngle));
    pairs.insert(QStringLiteral("texture"), mTexture);
    pairs.insert(QStringLiteral("textureScale"), scale(mTextureScale));
    pairs.insert(QStringLiteral("textureX"), QString::number(mTextureOffset.x()));
    pairs.insert(QStringLiteral("textureY"), QString::number(mTextureOffset.y()));
    pairs.insert(QStringLiteral("textureAngle"), QString::number(mTextureAngle));
    pairs.insert(QStringLiteral("textureHue"), QString::number(mTextureHue));
    pairs.insert(QStringLiteral("textureSaturation"), QString::number(mTextureSaturation));
    pairs.insert(QStringLiteral("opacity"), QString::number(mOpacity));
    QStringList parts;
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it)
        parts << encode(it.key()) + QLatin1Char('=') + encode(it.value());
    return parts.join(QLatin1Char('&'));
}

// Replaces every field, so an absent key does not keep the earlier value: text becomes empty,
// numbers become 0 and scales 1.
void CoBrush::restore(const QString &text)
{
    QMap<QString, QString> map;
    const QStringList pieces = text.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        // save() encodes '&' and '=' inside keys and values as %26 and %3D, so a well-formed piece
        // splits into exactly two parts. Other pieces are skipped, and of duplicate keys the last
        // one counts.
        const QStringList kv = piece.split(QLatin1Char('='));
        if (kv.size() == 2)
            map.insert(decode(kv.at(0)), decode(kv.at(1)));
    }
    const QString type = map.value(QStringLiteral("type"));
    // An unknown or missing type name ends up as a plain colour.
    mType = type == QLatin1String("pattern") ? Pattern : type == QLatin1String("texture") ? Texture : Color;
    mColor = QColor::fromRgba(map.value(QStringLiteral("color")).toUInt());
    mPattern = map.value(QStringLiteral("pattern"));
    mPatternScale = readScale(map, "patternScale");
    mPatternOffset = QPoint(readInt(map, "patternX", -50, 50), readInt(map, "patternY", -50, 50));
    mPatternAngle = readInt(map, "patternAngle", -180, 180);
    mTexture = map.value(QStringLiteral("texture"));
    mTextureScale = readScale(map, "textureScale");
    mTextureOffset = QPoint(readInt(map, "textureX", -50, 50), readInt(map, "textureY", -50, 50));
    mTextureAngle = readInt(map, "textureAngle", -180, 180);
    mTextureHue = readInt(map, "textureHue", -180, 180);
    mTextureSaturation = readInt(map, "textureSaturation", -100, 100);
    mOpacity = map.value(QStringLiteral("opacity")).toInt();
}

QBrush CoBrush::qBrush(const QSizeF &areaSize, const QSizeF &referenceSize)
{
    if (mType == Pattern) {
        // Scales come from files unchecked: keep the tile size finite and bounded.
        auto side = [this](qreal length) {
            const double v = length * mPatternScale;
            if (!std::isfinite(v) || v < 1.0)
                return 1;
            // The cut to 1e6 comes before rounding, so that a huge value cannot overflow int; the
            // result then stops at 65536. An area 200 wide at scale 1.5 gives 300.
            return qMin(qRound(qMin(v, 1e6)), 1 << 16);
        };
        const QImage tile = CoBrushCache::patternImage(mPattern, QSize(side(areaSize.width()), side(areaSize.height())));
        QBrush brush(tile);
        QTransform t;
        t.rotate(mPatternAngle);
        // QTransform applies the call made last first, so the tile is shifted along its own axes
        // and then rotated. Offsets are percentages of the tile: 25 on a tile 256 wide shifts it
        // by 64.
        t.translate(tile.width() * mPatternOffset.x() / 100, tile.height() * mPatternOffset.y() / 100);
        brush.setTransform(t);
        return brush;
    }
    if (mType == Texture) {
        const QImage image = CoBrushCache::textureImage(mTexture, mTextureHue, mTextureSaturation);
        QBrush brush(image);
        // A null image has sides of 0, and the factor k below divides by the longer one.
        if (image.isNull())
            return brush;
        const bool whole = mTexture.contains(QLatin1String("-nop."));
        // False as well when there is no application object, and the fill then stays unchanged.
        const bool mayChange = QCoreApplication::instance()
                               && QThread::currentThread() == QCoreApplication::instance()->thread();
        double scale = mTextureScale;
        QPoint offset = mTextureOffset;
        double w = areaSize.width();
        double h = areaSize.height();
        // The reference size replaces the area size only if both its sides are positive, so (-1,
        // -1) leaves the area in charge.
        if (referenceSize.width() > 0 && referenceSize.height() > 0) {
            w = referenceSize.width();
            h = referenceSize.height();
        }
        double longest;
        if (whole) {
            // Measures the box around the rotated area, so the image grows with the angle: 100 by
            // 100 turned by 45 degrees needs about 141.
            const QRectF box = QTransform().rotate(mTextureAngle).mapRect(QRectF(0, 0, w, h));
            longest = qMax(box.width(), box.height());
            scale = 1.0;
            offset = QPoint();
            if (mayChange) {
                mTextureScale = scale;
                mTextureOffset = offset;
            }
        } else {
            longest = qMax(w, h);
        }
        const int iw = image.width();
        const int ih = image.height();
        // Makes the longer image side span the longest length times the scale: an image 1000 wide
        // for a length of 500 at scale 1 gives 0.5.
        const double k = longest / qMax(iw, ih) * scale;
        QTransform t;
        t.scale(k, k);
        t.rotate(mTextureAngle);
        // This shift takes effect first and puts the image centre on the brush origin, so that
        // rotation and scaling turn about the centre. With a width of 1000 and an offset of 10 it
        // is 100 - 500 = -400, in image pixels.
        t.translate(iw * offset.x() / 100 - iw / 2, ih * offset.y() / 100 - ih / 2);
        brush.setTransform(t);
        return brush;
    }
    return QBrush(mColor);
}

QString CoBrush::defaultPatternPath() { return defaults().patternFolder; }
void CoBrush::setDefaultPatternPath(const QString &path) { defaults().patternFolder = path; }
QString CoBrush::defaultPattern() { return defaults().pattern; }
void CoBrush::setDefaultPattern(const QString &path) { defaults().pattern = path; }
QString CoBrush::defaultTexturePath() { return defaults().textureFolder; }
void CoBrush::setDefaultTexturePath(const QString &path) { defaults().textureFolder = path; }

// The two folders set here also become permitted roots in isContentFile(), so this affects which
// paths are accepted as well as the fallbacks.
void CoBrush::useShippedLibraries()
{
    setDefaultPatternPath(CoResource::path(QStringLiteral(":/res/patterns")));
    setDefaultPattern(CoResource::path(QStringLiteral(":/res/patterns/free/A01-2-002.svg")));
    setDefaultTexturePath(CoResource::path(QStringLiteral(":/res/textures")));
    setDefaultTexture(CoResource::path(QStringLiteral(":/res/textures/free/gm_101.jpg")));
}
QString CoBrush::defaultTexture() { return defaults().texture; }
void CoBrush::setDefaultTexture(const QString &path) { defaults().texture = path; }

bool CoBrush::isContentFile(const QString &path, qint64 maxBytes)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Folders and missing files are refused; a file of exactly maxBytes still passes.
    if (!info.isFile() || info.size() > maxBytes)
        return false;
    QString canonical;
    if (path.startsWith(QLatin1Char(':'))) {
        // Cleaning resolves ".." before the prefix test, so ":/res/../x" turns into ":/x" and is
        // refused.
        canonical = QDir::cleanPath(path);
        return canonical.startsWith(QLatin1String(":/res/"));
    }
    // Links and ".." are resolved first, so a link inside a library folder is judged by where its
    // target lies.
    canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    const QString external = CoResource::resourcePath();
    // Without the test for an empty resource path, the root would become "/res" at the top of the
    // file system.
    return isUnder(canonical, external.isEmpty() ? QString() : external + QStringLiteral("/res"))
           || isUnder(canonical, defaults().patternFolder) || isUnder(canonical, defaults().textureFolder);
}

QString CoBrush::patternPath(const QString &path)
{
    return checkedOr(path, kMaxPatternBytes, defaults().pattern);
}

QString CoBrush::texturePath(const QString &path)
{
    return checkedOr(path, kMaxTextureBytes, defaults().texture);
}
