/*
 * Keeps no copy of the background state: the fill lives in the brush button and transparency is
 * the checked state of the transparent button, so getters, setters, save() and restore() all go
 * straight to these two children. User clicks on either one meet in onButtonClicked(), which makes
 * the check state fit the choice and then emits brushChanged. The pattern button below works on
 * its own: a click writes a property on the target widget and has the style read it again.
 */
#include "BackgroundBrushButton.h"

#include "CoBrushButton.h"

#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

BackgroundBrushButton::BackgroundBrushButton(QWidget *parent, bool opacityEnabled)
    : QWidget(parent)
    , mBrushButton(new CoBrushButton(this))
    , mTransparentButton(new CoIconButton(QStringLiteral("common_transparent"), this))
    , mOpacityEnabled(opacityEnabled)
{
    mBrushButton->setObjectName(QStringLiteral("brushButton"));
    mBrushButton->setTracking(true);
    mBrushButton->setOpacityEnabled(opacityEnabled);
    // Only the type is forced to a plain colour; the other parts of the brush button's own default
    // brush stay.
    CoBrush initial = mBrushButton->brush();
    initial.setType(CoBrush::Color);
    mBrushButton->setBrush(initial);

    mTransparentButton->setObjectName(QStringLiteral("transparentButton"));
    mTransparentButton->setCheckable(true);
    mTransparentButton->setProperty("_style", QStringLiteral("minIcon"));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("background"), this), 0, 0, Qt::AlignVCenter);
    layout->addWidget(mBrushButton, 1, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(mTransparentButton, 1, 1, Qt::AlignTop);
    layout->setColumnStretch(0, 1);

    connect(mBrushButton, &CoBrushButton::brushChanged, this, &BackgroundBrushButton::brushChanged);
    connect(mBrushButton, &CoBrushButton::opacitySliderPressed, this, &BackgroundBrushButton::opacitySliderPressed);
    connect(mBrushButton, &CoBrushButton::opacitySliderReleased, this, &BackgroundBrushButton::opacitySliderReleased);
    connect(mBrushButton, &CoBrushButton::clicked, this, &BackgroundBrushButton::onButtonClicked);
    // Listening to clicked rather than toggled keeps code-made changes silent: setChecked() in
    // setTransparent() and restore() never emits clicked.
    connect(mTransparentButton, &QAbstractButton::clicked, this, &BackgroundBrushButton::onButtonClicked);
}

CoBrush BackgroundBrushButton::brush() const
{
    return mBrushButton->brush();
}

void BackgroundBrushButton::setBrush(const CoBrush &brush)
{
    mBrushButton->setBrush(brush);
}

bool BackgroundBrushButton::transparent() const
{
    return mTransparentButton->isChecked();
}

void BackgroundBrushButton::setTransparent(bool transparent)
{
    mTransparentButton->setChecked(transparent);
}

CoBrush BackgroundBrushButton::renderBrush() const
{
    // Works on a copy, so the opacity the user chose is still in the brush button when
    // transparency is turned off again.
    CoBrush fill = brush();
    if (transparent())
        fill.setOpacity(0);
    return fill;
}

void BackgroundBrushButton::setTracking(bool tracking)
{
    mBrushButton->setTracking(tracking);
}

void BackgroundBrushButton::setOpacitySliderEnabled(bool enabled)
{
    mBrushButton->setOpacitySliderEnabled(enabled);
}

QString BackgroundBrushButton::transformSettingKey()
{
    return QStringLiteral("Editor/Filter.TransformBack");
}

QVariantMap BackgroundBrushButton::save() const
{
    return {{QStringLiteral("brush"), brush().save()}, {QStringLiteral("transparent"), transparent()}};
}

void BackgroundBrushButton::restore(const QVariantMap &map)
{
    // Starts from a default brush, so a map without the key replaces the current fill instead of
    // leaving it in place.
    CoBrush fill;
    const auto stored = map.constFind(QStringLiteral("brush"));
    if (stored != map.constEnd())
        fill.restore(stored->toString());
    mBrushButton->setBrush(fill);
    mTransparentButton->setChecked(map.value(QStringLiteral("transparent"), false).toBool());
}

void BackgroundBrushButton::onButtonClicked()
{
    bool known = true;
    bool sliderEnabled = false;
    if (sender() == mBrushButton) {
        mTransparentButton->setChecked(false);
        sliderEnabled = true;
    } else if (sender() == mTransparentButton) {
        // Qt has already flipped a checkable button when clicked arrives. A second click on the
        // checked button would thus leave it unchecked; setting it again means that, by clicks,
        // only the brush button ends transparency.
        mTransparentButton->setChecked(true);
    } else {
        known = false;
    }
    // When opacity was not enabled at construction, clicks leave the slider state alone.
    if (known && mOpacityEnabled)
        mBrushButton->setOpacitySliderEnabled(sliderEnabled);
    // Carries the stored fill even when transparency was just chosen, so a receiver has to ask
    // transparent() or renderBrush() as well.
    Q_EMIT brushChanged(mBrushButton->brush());
}

BackgroundPatternButton::BackgroundPatternButton(QWidget *parent)
    : CoIconButton(QStringLiteral("bg_pattern_switch"), parent)
{
    setCheckable(true);
    setChecked(false);
    setToolTip(tr("background"));
    setProperty("_style", QStringLiteral("minIcon"));
    connect(this, &QAbstractButton::clicked, this, &BackgroundPatternButton::onButtonClicked);
}

// Does not apply the current state to the new target; the property is first written at the next
// click.
void BackgroundPatternButton::setTargetWidget(QWidget *target)
{
    mTarget = target;
}

void BackgroundPatternButton::onButtonClicked()
{
    const bool on = isChecked();
    if (QWidget *target = mTarget.data()) {
        target->setProperty("_backgroundPattern", on ? QStringLiteral("1") : QStringLiteral("0"));
        // Style sheet rules that select on a dynamic property are not evaluated again when the
        // property changes; unpolish and polish force that.
        target->style()->unpolish(target);
        target->style()->polish(target);
        target->update();
        // A canvas view paints its background in its viewport.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
            area->viewport()->update();
    }
    Q_EMIT changed(on);
}
