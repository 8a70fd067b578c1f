/*
 * Turns a block of the picture into mosaic in two passes: the cells it touches that have no colour
 * yet are averaged over the source, then the block's rows are filled from those colours. The
 * averages stay in mCells between blocks, so processImage() writes brush state and its calls must
 * not overlap. The strength goes from the slider to the settings and, through parameters(), to
 * processImage(), which reads it from the map and not from the member.
 */
#include "EditorBrushMosaic.h"

#include "CoSliderBox.h"
#include "EditorBrushFactory.h"
#include "EditorPixelBrushRows.h"
#include "ImageUtil.h"

#include <QSignalBlocker>
#include <algorithm>
#include <QVBoxLayout>

LV_EDITOR_BRUSH(EditorBrushMosaic, 11, {});

namespace {
constexpr int kMosaicStrengthMin = 20;
constexpr int kMosaicStrengthMax = 100;
} // namespace

EditorBrushMosaic::EditorBrushMosaic()
{
    setFlags(0xff, false);
    setFlags(UsesHardness | HasPlusMinus | HasUndo, true);
    restoreConfig();
}

QString EditorBrushMosaic::name() const
{
    return tr("brush/mosaic");
}

void EditorBrushMosaic::onSaveConfig(QVariantMap &map) const
{
    map.insert(QStringLiteral("strength"), mStrength);
}

void EditorBrushMosaic::onRestoreConfig(const QVariantMap &map)
{
    // Settings written elsewhere are held to what the slider offers.
    bool ok = false;
    const int strength = map.value(QStringLiteral("strength"), kMosaicStrengthMax).toInt(&ok);
    // A stored 5 becomes 20 and 250 becomes 100; a value that is no number gives 100.
    mStrength = ok ? qBound(kMosaicStrengthMin, strength, kMosaicStrengthMax) : kMosaicStrengthMax;
    if (mSlider) {
        // Without the blocker the new value could run onSliderChanged(), which saves the settings
        // again while they are being restored.
        const QSignalBlocker blocker(mSlider);
        mSlider->setValue(mStrength);
    }
}

QSize EditorBrushMosaic::blockSize(const QSize &) const
{
    return QSize(512, 512);
}

QWidget *EditorBrushMosaic::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    mSlider = new CoSliderBox(CoSliderBox::Integer, widget);
    mSlider->setSliderType(CoSlider::Bar);
    mSlider->setPrefix(tr("strength"));
    mSlider->setRange(kMosaicStrengthMin, kMosaicStrengthMax);
    mSlider->setValue(mStrength);
    mSlider->setTracking(false);
    layout->addWidget(mSlider);
    connect(mSlider, &CoSliderBox::valueChanged, this, &EditorBrushMosaic::onSliderChanged);
    return widget;
}

void EditorBrushMosaic::onSliderChanged(double value)
{
    if (sender() != mSlider)
        return;
    mStrength = int(value);
    saveConfig();
    emit parameterChanged();
}

QVariantMap EditorBrushMosaic::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("strength"), mStrength);
    return map;
}

int EditorBrushMosaic::cellSize(const QSize &size, int strength)
{
    // A fiftieth of the shorter side, rounded to nearest, is scaled by 0.8 at strength 20 up to 4
    // at strength 100. A 4000 x 3000 picture has base 60, so cells of 48 to 240 pixels; a 20 x 20
    // one has base 0 and is held to 1, as processImage() divides by the result.
    const int base = (qMin(size.width(), size.height()) + 25) / 50;
    return int(qMax(1.0, base * (strength * 4.0 / 100.0)));
}

QImage EditorBrushMosaic::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                       int progressStart, int progressEnd)
{
    QImage result = ImageUtil::newImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || rect.isEmpty())
        return result;
    result.fill(0);
    const int n = cellSize(source.size(), parameters.value(QStringLiteral("strength")).toInt());
    const QRect image = source.rect();
    const QRect area = rect & image;
    if (area.isEmpty())
        return result;
    const int firstRow = area.top() / n;
    const int lastRow = area.bottom() / n;
    const int firstColumn = area.left() / n;
    const int lastColumn = area.right() / n;
    // Rounded up, so a cell cut off by the picture's edge counts too: 4000 pixels in cells of 240
    // make 17 columns, the last 160 wide.
    const int columns = (image.width() + n - 1) / n;
    const int rows = (image.height() + n - 1) / n;
    // The colours hold for one source content and one cell size; a change in either empties the
    // table. With 240 pixel cells a block over x 0 to 511 averages columns 0 to 2, and the next
    // block finds column 2 already known.
    if (mCells.key != source.cacheKey() || mCells.size != image.size() || mCells.cell != n) {
        mCells.key = source.cacheKey();
        mCells.size = image.size();
        mCells.cell = n;
        mCells.columns = columns;
        mCells.colour.assign(size_t(columns) * size_t(rows), 0);
        mCells.known.assign(size_t(columns) * size_t(rows), 0);
    }
    std::vector<int> missing;
    for (int j = firstRow; j <= lastRow; ++j)
        for (int i = firstColumn; i <= lastColumn; ++i)
            if (!mCells.known[size_t(j) * size_t(columns) + size_t(i)])
                missing.push_back(j * columns + i);
    // Rows are addressed from the bits taken once: the bands run at the same time.
    uchar *outBits = result.bits();
    const qsizetype outStride = result.bytesPerLine();
    const uchar *inBits = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    QRgb *colours = mCells.colour.data();
    uchar *known = mCells.known.data();
    const int progressMiddle = progressStart + (progressEnd - progressStart) / 2;
    // The missing cells side by side, each the mean of its pixels.
    PixelBrushRows::run(workerController(), int(missing.size()), progressStart, progressMiddle, [&](int c0, int c1) {
        for (int c = c0; c < c1; ++c) {
            // With 17 columns, index 19 is row 1, column 2, starting at x 480, y 240 for cells of
            // 240. The whole cell is averaged even where it runs past the block, since the
            // neighbouring block reuses the colour.
            const int index = missing[size_t(c)];
            const int cy0 = (index / columns) * n;
            const int cy1 = qMin(cy0 + n, image.height());
            const int cx0 = (index % columns) * n;
            const int cx1 = qMin(cx0 + n, image.width());
            quint64 a = 0, r = 0, g = 0, b = 0;
            for (int y = cy0; y < cy1; ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(inBits + y * inStride);
                for (int x = cx0; x < cx1; ++x) {
                    const QRgb p = line[x];
                    a += qAlpha(p);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            }
            const quint64 count = quint64(cy1 - cy0) * quint64(cx1 - cx0);
            const int ma = int(a / count);
            colours[index] = qRgba(qMin(int(r / count), ma), qMin(int(g / count), ma), qMin(int(b / count), ma), ma);
            // A byte per cell lets bands mark neighbouring cells at the same time; packed bits
            // would share a byte.
            known[index] = 1;
        }
    });
    // The block's rows inside the picture, each filled cell by cell.
    PixelBrushRows::run(workerController(), area.height(), progressMiddle, progressEnd, [&](int y0, int y1) {
        for (int y = area.top() + y0; y < area.top() + y1; ++y) {
            QRgb *out = reinterpret_cast<QRgb *>(outBits + (y - rect.y()) * outStride);
            const QRgb *cellRow = colours + size_t(y / n) * size_t(columns);
            for (int i = firstColumn; i <= lastColumn; ++i) {
                const int ox0 = qMax(i * n, area.left());
                const int ox1 = qMin(i * n + n - 1, area.right());
                // Both ends are inclusive, hence the added 1: column 2 in a block starting at x
                // 512 covers 512 to 719 and fills offsets 0 to 207.
                std::fill(out + (ox0 - rect.x()), out + (ox1 - rect.x() + 1), cellRow[i]);
            }
        }
    });
    return result;
}
