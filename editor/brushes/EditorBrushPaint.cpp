/*
 * Lays a fill over each block of a stroke, pixel by pixel, with the chosen blend mode. The page
 * edits mFill and mBlendMode; parameters() packs them, the fill as text, and processImage() takes
 * its settings from that map alone, not from the members. A plain colour is one premultiplied
 * pixel used throughout, while any other fill is first painted into the result and then blended
 * with the source in place. On the page the slider owns the fill's opacity and the button the rest
 * of it.
 */
#include "EditorBrushPaint.h"

#include "BlendModeComboBox.h"
#include "CoBrushButton.h"
#include "CoSliderBox.h"
#include "ColorBlend.h"
#include "EditorBrushFactory.h"
#include "EditorPixelBrushRows.h"
#include "ImageUtil.h"
#include "WheelEventEater.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

LV_EDITOR_BRUSH(EditorBrushPaint, 3, {});

namespace {

constexpr int kPaintBlockSide = 512;

CoBrush paintDefaultFill()
{
    return CoBrush(QColor(255, 255, 255), QString(), 255);
}

// Each colour channel held to the pixel's alpha, so the result stays premultiplied.
inline QRgb paintLimitToAlpha(QRgb p)
{
    const int a = qAlpha(p);
    return qRgba(qMin(qRed(p), a), qMin(qGreen(p), a), qMin(qBlue(p), a), a);
}

// top laid over base (both premultiplied) with top's alpha.
inline QRgb paintOver(QRgb base, QRgb top)
{
    // Black at alpha 128 over opaque white: keep is 127, the alpha 127 + 128 = 255 and each
    // channel 127. The divisions round down, so the channels are held to the alpha to stay
    // premultiplied.
    const int ta = qAlpha(top);
    const int keep = 255 - ta;
    const int a = qAlpha(base) * keep / 255 + ta;
    return qRgba(qMin(qRed(top) + qRed(base) * keep / 255, a), qMin(qGreen(top) + qGreen(base) * keep / 255, a),
                 qMin(qBlue(top) + qBlue(base) * keep / 255, a), a);
}

} // namespace

EditorBrushPaint::EditorBrushPaint() : mFill(paintDefaultFill())
{
    // The low eight flags are cleared first, so that of those only the ones set next are on; in
    // the other order the clearing could take them away again.
    setFlags(0xff, false);
    setFlags(UsesHardness | HasPlusMinus | HasUndo, true);
    restoreConfig();
}

QString EditorBrushPaint::name() const
{
    return tr("brush/paint");
}

void EditorBrushPaint::onSaveConfig(QVariantMap &map) const
{
    map.insert(QStringLiteral("brush"), mFill.save());
}

CoBrush EditorBrushPaint::fillFromConfig(const QVariantMap &map)
{
    // Restoring on top of the default means an absent or empty entry leaves the white fill.
    CoBrush fill = paintDefaultFill();
    const QString text = map.value(QStringLiteral("brush")).toString();
    if (!text.isEmpty())
        fill.restore(text);
    // A fill written by another version keeps to the opacity a pixel can carry.
    fill.setOpacity(qBound(0, fill.opacity(), 255));
    return fill;
}

void EditorBrushPaint::onRestoreConfig(const QVariantMap &map)
{
    mFill = fillFromConfig(map);
}

QSize EditorBrushPaint::blockSize(const QSize &) const
{
    return QSize(kPaintBlockSide, kPaintBlockSide);
}

CoSliderBox *EditorBrushPaint::addOpacitySlider(QWidget *widget, QBoxLayout *layout, const CoBrush &fill)
{
    auto *slider = new CoSliderBox(CoSliderBox::Integer, widget);
    slider->setSliderType(CoSlider::Bar);
    slider->setPrefix(tr("opacity"));
    slider->setRange(0, 100);
    slider->setValue(fill.opacity() * 100 / 255);
    slider->setTracking(false);
    layout->addWidget(slider);
    return slider;
}

CoBrushButton *EditorBrushPaint::addFillRows(QWidget *widget, QGridLayout *grid, const CoBrush &fill,
                                             BlendModeComboBox **blend)
{
    grid->addWidget(new QLabel(tr("color/title"), widget), 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto *fillButton = new CoBrushButton(widget);
    fillButton->setOpacityEnabled(false);
    // Only a copy is made opaque: the fill's own opacity is shown by the slider, and
    // onBrushChanged() puts it back on what the button returns.
    CoBrush shown = fill;
    shown.setOpacity(255);
    fillButton->setBrush(shown);
    grid->addWidget(fillButton, 0, 1, Qt::AlignVCenter);

    grid->addWidget(new QLabel(tr("blendmode/blendmode"), widget), 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto *list = new BlendModeComboBox(widget);
    list->setBlendMode(ColorUtil::BlendNormal);
    list->setMaxVisibleItems(list->count());
    WheelEventEater::instance()->addComboBox(list);
    grid->addWidget(list, 1, 1);
    *blend = list;
    return fillButton;
}

QWidget *EditorBrushPaint::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);

    BlendModeComboBox *blend = nullptr;
    CoBrushButton *fillButton = addFillRows(widget, grid, mFill, &blend);
    // The new list starts at normal, so the member must follow, or strokes would use a mode the
    // page does not show.
    mBlendMode = ColorUtil::BlendNormal;
    connect(fillButton, &CoBrushButton::brushChanged, this, &EditorBrushPaint::onBrushChanged);
    connect(blend, QOverload<int>::of(&BlendModeComboBox::currentIndexChanged), this,
            &EditorBrushPaint::onBlendChanged);

    mOpacitySlider = addOpacitySlider(widget, layout, mFill);
    connect(mOpacitySlider, &CoSliderBox::valueChanged, this, &EditorBrushPaint::onSliderValueChanged);
    return widget;
}

void EditorBrushPaint::onBrushChanged(CoBrush brush)
{
    // The button was given the fill at full opacity, so the kept opacity is put back before
    // comparing; otherwise picking a colour would also reset a translucent fill to opaque.
    brush.setOpacity(mFill.opacity());
    if (!(brush != mFill))
        return;
    mFill = brush;
    saveConfig();
    emit parameterChanged();
}

void EditorBrushPaint::onSliderValueChanged(double value)
{
    CoBrush next = mFill;
    // Rounded to nearest: 50 percent gives 127.5 and is stored as 128, 100 percent gives 255.
    next.setOpacity(int(std::floor(value * 255.0 / 100.0 + 0.5)));
    if (!(next != mFill))
        return;
    mFill = next;
    saveConfig();
    emit parameterChanged();
}

void EditorBrushPaint::onBlendChanged(int index)
{
    const int mode = BlendModeComboBox::indexToBlendMode(index);
    if (mode == mBlendMode)
        return;
    mBlendMode = mode;
    saveConfig();
    emit parameterChanged();
}

QVariantMap EditorBrushPaint::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("brush"), mFill.save());
    map.insert(QStringLiteral("blend"), mBlendMode);
    return map;
}

QImage EditorBrushPaint::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                      int progressStart, int progressEnd)
{
    CoBrush fill = paintDefaultFill();
    const QString text = parameters.value(QStringLiteral("brush")).toString();
    if (!text.isEmpty())
        fill.restore(text);
    const int mode = parameters.value(QStringLiteral("blend")).toInt();
    // Held to the range again, since the map's text goes straight into restore() here and not
    // through fillFromConfig().
    const int opacity = qBound(0, fill.opacity(), 255);
    QImage result = ImageUtil::newImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || rect.isEmpty())
        return result;
    const bool colourFill = fill.type() == CoBrush::Color;
    if (!colourFill) {
        // The pattern is anchored at the picture's centre and carries the opacity in
        // its alpha.
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The whole block is first overwritten with white at the fill's opacity; SourceIn then
        // replaces the white with the pattern scaled by that alpha. In the reverse order the white
        // would wipe out the pattern.
        painter.fillRect(result.rect(), QColor(255, 255, 255, opacity));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QBrush pattern = fill.qBrush(QSizeF(source.size()), QSizeF(-1, -1));
        // The brush's own transform applies first, then the shift to the picture's centre as seen
        // from the block. In a 4000 x 3000 picture a block at (1536, 1024) shifts by (464, 476)
        // and its right neighbour at x 2048 by -48 across, which is the same picture point.
        pattern.setTransform(pattern.transform()
                             * QTransform::fromTranslate(source.width() / 2.0 - rect.x(),
                                                         source.height() / 2.0 - rect.y()));
        painter.fillRect(result.rect(), pattern);
    }
    const QColor colour = fill.color();
    // The alpha comes from the fill's opacity and the colour's own alpha is left aside: white at
    // opacity 128 becomes 128 in all four channels.
    const QRgb top = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), opacity));
    const QRect inside = rect & source.rect();
    // Rows are addressed from the bits taken once: the bands run at the same time.
    uchar *outBits = result.bits();
    const qsizetype outStride = result.bytesPerLine();
    const uchar *inBits = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    PixelBrushRows::run(workerController(), rect.height(), progressStart, progressEnd, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb *out = reinterpret_cast<QRgb *>(outBits + y * outStride);
            const int sy = rect.y() + y;
            const bool rowInside = sy >= inside.top() && sy <= inside.bottom();
            const QRgb *in = rowInside ? reinterpret_cast<const QRgb *>(inBits + sy * inStride) : nullptr;
            for (int x = 0; x < rect.width(); ++x) {
                const int sx = rect.x() + x;
                const QRgb s = in && sx >= inside.left() && sx <= inside.right() ? in[sx] : 0;
                // A pattern's pixel is read from the result before the blend overwrites it there.
                const QRgb t = colourFill ? top : out[x];
                // In normal mode an opaque pixel is taken as it is, which is what paintOver()
                // would yield with nothing of the base kept.
                if (mode != ColorUtil::BlendNormal)
                    out[x] = paintLimitToAlpha(ColorBlend::pixel(s, t, mode, 100));
                else if (qAlpha(t) == 255)
                    out[x] = t;
                else
                    out[x] = paintOver(s, t);
            }
        }
    });
    return result;
}
