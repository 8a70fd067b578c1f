/*
 * Copies pixels from a place displaced by mSourceOffset, which the brush layer sets through
 * setSourceOffset() when the target is clicked. The offset travels in the parameter map, so
 * processImage() depends on the map and not on the current member. The strength takes another way:
 * it is handed out by opacity() and plays no part in the copying.
 */
#include "EditorBrushCloneStamp.h"

#include "CoSliderBox.h"
#include "EditorBrushFactory.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

LV_EDITOR_BRUSH(EditorBrushCloneStamp, 17, {});

namespace {
constexpr int kCloneStrengthMin = 1;
constexpr int kCloneStrengthMax = 100;
} // namespace

EditorBrushCloneStamp::EditorBrushCloneStamp()
{
    // The low eight bits are cleared first; in the opposite order this call would wipe those of
    // the two wanted flags that lie among them.
    setFlags(0xff, false);
    setFlags(UsesHardness | HasUndo, true);
    restoreConfig();
}

QString EditorBrushCloneStamp::name() const
{
    return tr("brush/clonestamp");
}

void EditorBrushCloneStamp::onSaveConfig(QVariantMap &map) const
{
    map.insert(QStringLiteral("strength"), mStrength);
}

void EditorBrushCloneStamp::onRestoreConfig(const QVariantMap &map)
{
    // Settings written elsewhere are held to what the slider offers.
    bool ok = false;
    // A missing entry gives 100 and so does text that is no number; a stored 250 is cut to 100 and
    // a stored 0 is raised to 1.
    const int strength = map.value(QStringLiteral("strength"), kCloneStrengthMax).toInt(&ok);
    mStrength = ok ? qBound(kCloneStrengthMin, strength, kCloneStrengthMax) : kCloneStrengthMax;
    if (mSlider) {
        // Keeps the restored value from running onSliderChanged(), which would save the settings
        // while they are being read.
        const QSignalBlocker blocker(mSlider);
        mSlider->setValue(mStrength);
    }
}

QWidget *EditorBrushCloneStamp::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    mSlider = new CoSliderBox(CoSliderBox::Integer, widget);
    mSlider->setSliderType(CoSlider::Bar);
    mSlider->setPrefix(tr("strength"));
    mSlider->setRange(kCloneStrengthMin, kCloneStrengthMax);
    mSlider->setValue(mStrength);
    mSlider->setTracking(false);
    layout->addWidget(mSlider);
    connect(mSlider, &CoSliderBox::valueChanged, this, &EditorBrushCloneStamp::onSliderChanged);
    return widget;
}

void EditorBrushCloneStamp::onSliderChanged(double value)
{
    if (sender() != mSlider)
        return;
    mStrength = qBound(kCloneStrengthMin, qRound(value), kCloneStrengthMax);
    saveConfig();
    emit parameterChanged();
}

QVariantMap EditorBrushCloneStamp::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("offset"), mSourceOffset);
    return map;
}

QImage EditorBrushCloneStamp::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                           int progressStart, int progressEnd)
{
    Q_UNUSED(progressStart)
    Q_UNUSED(progressEnd)
    const QPoint offset = parameters.value(QStringLiteral("offset")).toPoint();
    QImage result(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    // A new QImage has undefined pixels. Where the displaced area lies outside the source nothing
    // is drawn, and those pixels must be transparent.
    result.fill(0);
    QPainter painter(&result);
    // The offset leads from the painted point to its source: a rect at (100, 50) with offset (30,
    // -10) is filled from (130, 40).
    painter.drawImage(QRect(QPoint(0, 0), rect.size()), source, rect.translated(offset));
    return result;
}
