/*
 * Cuts an image to a rectangle, a rectangle with its corners painted around an ellipse, or a
 * straightened quadrilateral, and offers a list of aspect ratios for the crop. The constructor
 * fills the ratio list and builds preset levels whose values are row numbers in that list, so rows
 * must keep their order for the worker's life. Once the image size is given through
 * setPresetImageSize, presetActionProperty turns the chosen row into a centred "rect", the
 * parameter that the rectangular and circular crops read. The perspective crop takes four corner
 * points instead and runs the "Transform" kernel over a new image.
 */
#include "FilterCropWorker.h"

#include "CoBrush.h"
#include "CoResource.h"
#include "FilterPerspectiveEngine.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"
#include "ImageUtil.h"

#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>
#include <cstring>

namespace {

// Marker values kept in definedRatio to tell the special rows apart. None has a positive side, so
// presetActionProperty yields no rectangle for them; setPresetImageSize replaces the working ratio
// of the original and display rows, while the free and custom rows keep theirs.
const QSize kFreeRatio(-3, -3);
const QSize kCustomRatio(-2, -2);
const QSize kOriginalRatio(0, 0);
const QSize kDisplayRatio(-1, -1);

// A perspective corner farther from the origin is refused (the engine's positions
// are limited to it anyway).
constexpr int kMaxPerspectiveSide = 65536;

QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

QString sizedText(const QString &key, const QSize &size)
{
    return QStringLiteral("%1 (%2 x %3)").arg(QObject::tr(key.toUtf8().constData())).arg(size.width()).arg(size.height());
}

// Without a screen this gives -1 x -1, which presetActionProperty refuses like any other ratio
// without positive sides.
QSize displaySize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(-1, -1);
}

// The part of image inside rect; outside the image it is transparent. A rectangle
// inside a 32-bit image is copied row by row into a new result image, which costs
// far fewer page faults than QImage::copy's own allocation.
QImage copyRect(const QImage &image, const QRect &rect)
{
    // The row copy counts four bytes per pixel and reads straight from the source rows, so other
    // depths and rectangles reaching outside the image must go through QImage::copy.
    if (image.depth() != 32 || !image.rect().contains(rect))
        return image.copy(rect);
    QImage out = ImageUtil::newImage(rect.size(), image.format());
    if (out.isNull())
        return out;
    // The new image does not know the source's resolution, so it is carried over by hand.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    const size_t bytes = size_t(rect.width()) * 4;
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(out.scanLine(y), image.constScanLine(rect.top() + y) + size_t(rect.left()) * 4, bytes);
    return out;
}

} // namespace

FilterCropWorker::FilterCropWorker(bool quick)
    : mQuick(quick)
{
    loadRatios(quick);
    auto *preset = new FilterWorkerPreset;
    // The level's value is the row number i, not a running count: when the quick list skips a row
    // without two positive sides, the later levels still point at their own rows.
    for (int i = 0; i < mRatioList.size(); ++i) {
        const QSize defined = mRatioList.at(i).definedRatio;
        if (quick && (defined.width() <= 0 || defined.height() <= 0))
            continue;
        preset->addLevel(i, mRatioList.at(i).text, QString());
    }
    preset->setDefaultLevel(0);
    setPreset(preset);
}

// Reads lines of the form "width,height=label". For example "16,9=Wide" becomes the text "16 x 9
// Wide" with the ratio 16000 x 9000. Blank lines, lines starting with # or ; and lines without
// exactly two parts before the first equals sign are skipped, and a missing label leaves just the
// numbers. Both the bytes read and the rows kept are capped.
QList<CropRatioEntry> FilterCropWorker::parseRatioText(const QByteArray &text)
{
    QList<CropRatioEntry> rows;
    const QString all = QString::fromUtf8(text.left(kMaxRatioFileBytes));
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        if (rows.size() >= kMaxRatioRows)
            break;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString label = line.mid(eq + 1).trimmed();
        const QStringList parts = key.split(QLatin1Char(','));
        if (parts.size() != 2)
            continue;
        // A part that is not a number reads as 0.
        const double w = parts.at(0).trimmed().toDouble();
        const double h = parts.at(1).trimmed().toDouble();
        if (!std::isfinite(w) || !std::isfinite(h) || std::fabs(w) > kMaxRatioSide || std::fabs(h) > kMaxRatioSide)
            continue;
        CropRatioEntry entry;
        entry.text = QStringLiteral("%1 x %2").arg(numberText(w), numberText(h));
        if (!label.isEmpty())
            entry.text += QLatin1Char(' ') + label;
        // Sides are stored in thousandths so that fractions survive in a QSize: 1.85 to 1 is kept
        // as 1850 x 1000.
        entry.ratio = QSize(int(w * 1000.0), int(h * 1000.0));
        entry.definedRatio = entry.ratio;
        rows << entry;
    }
    return rows;
}

// The four special rows come first in the full list and are absent from the quick one. If the
// resource cannot be opened, the full list holds just those four and the quick list is empty.
void FilterCropWorker::loadRatios(bool quick)
{
    mRatioList.clear();
    if (!quick) {
        mRatioList << CropRatioEntry{QObject::tr("crop/cropfree"), kFreeRatio, kFreeRatio}
                   << CropRatioEntry{QObject::tr("custom") + QStringLiteral("..."), kCustomRatio, kCustomRatio}
                   << CropRatioEntry{QObject::tr("crop/croporiginal"), kOriginalRatio, kOriginalRatio}
                   << CropRatioEntry{QObject::tr("crop/cropdisplay"), kDisplayRatio, kDisplayRatio};
    }
    QFile file(CoResource::path(quick ? QStringLiteral(":/res/data/cropratioquick.ini")
                                      : QStringLiteral(":/res/data/cropratio.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    mRatioList << parseRatioText(file.read(kMaxRatioFileBytes));
}

void FilterCropWorker::setPresetImageSize(const QSize &size)
{
    FilterWorkerPreset *levels = preset();
    for (int i = 0; i < mRatioList.size(); ++i) {
        CropRatioEntry &entry = mRatioList[i];
        // The test is on definedRatio, which stays as loaded, because ratio is overwritten here; a
        // second call with another image size must still recognise the row.
        if (entry.definedRatio == kOriginalRatio) {
            entry.ratio = size;
            entry.text = sizedText(QStringLiteral("crop/croporiginal"), size);
        } else if (entry.definedRatio == kDisplayRatio) {
            entry.ratio = displaySize();
            entry.text = sizedText(QStringLiteral("crop/cropdisplay"), entry.ratio);
        } else {
            continue;
        }
        if (!levels)
            continue;
        for (int level = 0; level < levels->count(); ++level) {
            if (levels->levelValue(level) == i)
                levels->setLevelName(level, entry.text, QString());
        }
    }
    FilterWorker::setPresetImageSize(size);
}

// Uses the ratio as a shape, not a size: the largest rectangle of that shape that fits the image,
// centred. A row of 16000 x 9000 on a 4000 x 3000 image gives 4000 x 2250 at (0, 375). With no
// preset, no valid row, or a ratio or image size that is not positive, the property comes back
// without "rect".
ActionProperty FilterCropWorker::presetActionProperty() const
{
    ActionProperty property;
    if (!preset())
        return property;
    const int row = preset()->value();
    if (row < 0 || row >= mRatioList.size())
        return property;
    const QSize ratio = mRatioList.at(row).ratio;
    if (ratio.width() <= 0 || ratio.height() <= 0)
        return property;
    const QSize image = presetImageSize();
    if (image.width() <= 0 || image.height() <= 0)
        return property;
    const QSize fitted = ratio.scaled(image, Qt::KeepAspectRatio);
    property.set(QStringLiteral("rect"), QRect(QPoint((image.width() - fitted.width()) / 2,
                                                      (image.height() - fitted.height()) / 2),
                                               fitted));
    return property;
}

// Estimates the width to height ratio of the straightened quad. It starts from the bounding box
// and lengthens each side by how much the two opposite edges differ, a sign of foreshortening.
// With corners (100,0), (300,0), (400,300), (0,300) the box is 400 x 300 and the bottom edge is
// 200 wider than the top, so the height grows to about 466 and the result is about 0.86. An
// upright rectangle gives plain W / H.
double FilterCropWorker::getAspectRatio(const QVariantMap &parameters)
{
    const QPoint tl = parameters.value(QStringLiteral("tl")).toPoint();
    const QPoint tr = parameters.value(QStringLiteral("tr")).toPoint();
    const QPoint br = parameters.value(QStringLiteral("br")).toPoint();
    const QPoint bl = parameters.value(QStringLiteral("bl")).toPoint();
    const double minX = qMin(qMin(tl.x(), tr.x()), qMin(br.x(), bl.x()));
    const double maxX = qMax(qMax(tl.x(), tr.x()), qMax(br.x(), bl.x()));
    const double minY = qMin(qMin(tl.y(), tr.y()), qMin(br.y(), bl.y()));
    const double maxY = qMax(qMax(tl.y(), tr.y()), qMax(br.y(), bl.y()));
    double W = maxX - minX;
    double H = maxY - minY;
    // A flat box would divide by zero below; cropPerspective puts the same 2 in place of a zero
    // span, so both work from one box.
    if (W == 0.0)
        W = 2.0;
    if (H == 0.0)
        H = 2.0;
    const double dw = std::fabs(std::fabs(double(br.x()) - bl.x()) - std::fabs(double(tr.x()) - tl.x()));
    const double dh = std::fabs(std::fabs(double(tl.y()) - bl.y()) - std::fabs(double(tr.y()) - br.y()));
    const double h2 = H + H * std::sin(std::atan(dw / H));
    const double w2 = W + W * std::sin(std::atan(dh / W));
    return w2 / h2;
}

QImage FilterCropWorker::processImage(const QImage &image, const QVariantMap &parameters, int progressStart,
                                      int progressEnd)
{
    if (image.isNull())
        return QImage();
    const QString mode = parameters.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("perspective"))
        return cropPerspective(image, parameters, progressStart, progressEnd);
    if (mode == QLatin1String("circular"))
        return cropCircular(image, parameters);
    // An absent or unknown mode ends here as a rectangular crop.
    return cropRectangle(image, parameters);
}

QImage FilterCropWorker::cropRectangle(const QImage &image, const QVariantMap &parameters) const
{
    const QRect rect = parameters.value(QStringLiteral("rect")).toRect();
    // QRect's right edge is left + width - 1, so this catches an empty rectangle, including the
    // one an absent "rect" yields; the image is then returned uncropped.
    if (rect.left() > rect.right() || rect.top() > rect.bottom())
        return image;
    return copyRect(image, rect);
}

QImage FilterCropWorker::cropCircular(const QImage &image, const QVariantMap &parameters) const
{
    const QRect rect = parameters.value(QStringLiteral("rect")).toRect();
    if (rect.left() > rect.right() || rect.top() > rect.bottom())
        return image;
    CoBrush brush(QColor(Qt::transparent), QString(), 0);
    if (parameters.contains(QStringLiteral("backgroundBrush")))
        brush.restore(parameters.value(QStringLiteral("backgroundBrush")).toString());
    QImage result = copyRect(image, rect);
    if (result.isNull())
        return result;
    if (result.format() != QImage::Format_ARGB32_Premultiplied)
        result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // In Source mode the painter's opacity mixes the brush with the pixels already there, so at 0
    // the painting would change nothing and the corners keep the photo.
    if (brush.opacity() <= 0)
        return result;
    // These are one less than the crop's width and height, hence the + 1 in the paths below.
    const int w = rect.right() - rect.left();
    const int h = rect.bottom() - rect.top();
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(brush.opacity() / 255.0);
    painter.setBrush(brush.qBrush(QSizeF(image.size()), QSizeF(-1, -1)));
    QPainterPath corners;
    corners.addRect(0, 0, w + 1, h + 1);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(0, 0, w + 1, h + 1));
    // Restricts painting to the four corners outside the ellipse. The clip is set before
    // translate() because it is given in coordinates from the top left of the crop.
    painter.setClipPath(corners.subtracted(ellipse), Qt::ReplaceClip);
    // Moves the brush's origin to the middle of the crop. The rectangle drawn next still covers
    // the crop exactly: for a width of 100, w is 99 and it runs from -49 to 50 around the shifted
    // origin.
    painter.translate(w / 2, h / 2);
    painter.drawRect(QRect(QPoint(-(w / 2), -(h / 2)), QPoint(w - w / 2, h - h / 2)));
    painter.end();
    return result;
}

QImage FilterCropWorker::cropPerspective(const QImage &image, const QVariantMap &parameters, int progressStart,
                                         int progressEnd)
{
    const QPoint corners[4] = {parameters.value(QStringLiteral("tl")).toPoint(),
                               parameters.value(QStringLiteral("tr")).toPoint(),
                               parameters.value(QStringLiteral("br")).toPoint(),
                               parameters.value(QStringLiteral("bl")).toPoint()};
    int minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
    for (const QPoint &p : corners) {
        minX = qMin(minX, p.x());
        maxX = qMax(maxX, p.x());
        minY = qMin(minY, p.y());
        maxY = qMax(maxY, p.y());
    }
    // Widened to 64 bits first, since the absolute value of the smallest int does not fit an int.
    if (qMax(qAbs(qint64(minX)), qAbs(qint64(maxX))) > kMaxPerspectiveSide
        || qMax(qAbs(qint64(minY)), qAbs(qint64(maxY))) > kMaxPerspectiveSide)
        return QImage();
    const qint64 spanX = qint64(maxX) - minX;
    const qint64 spanY = qint64(maxY) - minY;
    const int boxW = spanX == 0 ? 2 : int(spanX);
    const int boxH = spanY == 0 ? 2 : int(spanY);
    const double r = getAspectRatio(parameters);
    int outW, outH;
    // The longer side of the box is kept and the other follows from the ratio; the 400 x 300 box
    // above with 0.86 gives 400 x 466. If all four corners are absent they read as (0,0) and the
    // output is 2 x 2.
    if (boxW > boxH) {
        outW = boxW;
        outH = int(boxW / r);
    } else {
        outH = boxH;
        outW = int(boxH * r);
    }
    if (outW <= 0 || outH <= 0)
        return QImage();

    // The engine maps the output straight onto the quad in the photo's own
    // coordinates; the kernel's offsets cancel the transformed rectangle's origin,
    // so the bands read the photo itself rather than a copy of the quad's box.
    FilterPerspectiveEngine engine;
    engine.setOverflowMethod(ImageMath::OverflowMirror);
    engine.setBackgroundColor(0);
    engine.setCorners(QPointF(corners[0]), QPointF(corners[1]), QPointF(corners[2]), QPointF(corners[3]), false);
    engine.setRect(QRect(minX, minY, outW, outH));
    // Read after the corners and the rectangle are set, as it depends on both.
    const QRect origin = engine.transformedRect();

    QImage result = ImageUtil::newImage(QSize(outW, outH), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Transform");
    req.setImages(image, result);
    // The kernel gets a bare pointer to the local engine, so its work must be finished before this
    // method returns.
    runThreadWorkerY(&req,
                     {{QStringLiteral("engine"), QVariant::fromValue(static_cast<void *>(&engine))},
                      {QStringLiteral("offsetX"), -origin.left()},
                      {QStringLiteral("offsetY"), -origin.top()}},
                     false, progressStart, progressEnd);
    return result;
}

// Registers the class by name during static initialisation. The argument picks the quick list; an
// empty QVariant converts to false and gives the full one.
static const bool lv_filter_worker_FilterCropWorker = FilterWorkerRegistry::add(
    QStringLiteral("FilterCropWorker"), [](const QVariant &quick) -> FilterWorker * {
        return new FilterCropWorker(quick.toBool());
    });
