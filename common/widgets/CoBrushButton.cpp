/*
 * Keeps one CoBrush in step with three buttons and an opacity slider. Callers set the state
 * through setBrush(), which hands each control its share. User changes come back through the
 * slots, which update mBrush, move the highlight when the type changes and then emit
 * brushChanged() with the whole fill. The type in mBrush decides which button is highlighted,
 * while the settings of the other two types are kept for a later switch.
 */
#include "CoBrushButton.h"

#include "CoColorButton.h"
#include "CoPatternButton.h"
#include "CoSlider.h"
#include "CoTextureButton.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

CoBrushButton::CoBrushButton(QWidget *parent)
    : QWidget(parent)
    , mColorButton(new CoColorButton(this))
    , mPatternButton(new CoPatternButton(this))
    , mTextureButton(new CoTextureButton(this))
    , mSlider(new CoSlider(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(mColorButton);
    row->addWidget(mPatternButton);
    row->addWidget(mTextureButton);
    mColorButton->setNarrowSizeHint();
    mPatternButton->setNarrowSizeHint();
    mTextureButton->setNarrowSizeHint();
    layout->addLayout(row);
    mSlider->setRange(0, 255);
    mSlider->setValue(255);
    mSlider->setToolTip(tr("opacity"));
    // Hidden to match mOpacityEnabled, which starts as false; setOpacityEnabled() shows it.
    mSlider->setVisible(false);
    layout->addWidget(mSlider);
    updateSelectedButton(mBrush.type());
    // Connected last, so the initial slider range and value set above do not reach
    // onOpacityChanged().
    connect(mColorButton, &QAbstractButton::clicked, this, &CoBrushButton::onClicked);
    connect(mColorButton, &CoColorButton::colorChanged, this, &CoBrushButton::onColorChanged);
    connect(mPatternButton, &QAbstractButton::clicked, this, &CoBrushButton::onClicked);
    connect(mPatternButton, &CoPatternButton::patternChanged, this, &CoBrushButton::onPatternChanged);
    connect(mTextureButton, &QAbstractButton::clicked, this, &CoBrushButton::onClicked);
    connect(mTextureButton, &CoTextureButton::textureChanged, this, &CoBrushButton::onTextureChanged);
    connect(mSlider, &CoSlider::sliderPressed, this, &CoBrushButton::opacitySliderPressed);
    connect(mSlider, &CoSlider::sliderReleased, this, &CoBrushButton::opacitySliderReleased);
    connect(mSlider, &CoSlider::valueChanged, this, &CoBrushButton::onOpacityChanged);
}

void CoBrushButton::setBrush(const CoBrush &brush)
{
    mBrush = brush;
    // While opacity is switched off the fill is held at 255, whatever the caller passes, so
    // brush() can differ from the argument here.
    if (!mOpacityEnabled)
        mBrush.setOpacity(255);
    mColorButton->setColor(mBrush.color());
    mPatternButton->setPattern(mBrush.pattern());
    mPatternButton->setPatternScale(mBrush.patternScale());
    mPatternButton->setPatternOffset(mBrush.patternOffset());
    mPatternButton->setPatternAngle(mBrush.patternAngle());
    mTextureButton->setTexture(mBrush.texture());
    mTextureButton->setTextureScale(mBrush.textureScale());
    mTextureButton->setTextureOffset(mBrush.textureOffset());
    mTextureButton->setTextureAngle(mBrush.textureAngle());
    mTextureButton->setTextureHue(mBrush.textureHue());
    mTextureButton->setTextureSaturation(mBrush.textureSaturation());
    {
        // Without the blocker the slider's valueChanged would run onOpacityChanged() and announce
        // the caller's own value as a change, before the highlight below is up to date.
        const QSignalBlocker block(mSlider);
        mSlider->setValue(mBrush.opacity());
    }
    updateSelectedButton(mBrush.type());
}

// Switching off makes the fill opaque at once, without emitting brushChanged().
void CoBrushButton::setOpacityEnabled(bool enabled)
{
    mOpacityEnabled = enabled;
    if (!enabled)
        mBrush.setOpacity(255);
    mSlider->setVisible(enabled);
}

bool CoBrushButton::opacitySliderEnabled() const { return mSlider->isEnabled(); }
void CoBrushButton::setOpacitySliderEnabled(bool enabled) { mSlider->setEnabled(enabled); }

void CoBrushButton::setTracking(bool tracking)
{
    mTracking = tracking;
    mColorButton->setTracking(tracking);
    mPatternButton->setTracking(tracking);
    mTextureButton->setTracking(tracking);
    mSlider->setTracking(tracking);
}

void CoBrushButton::updateSelectedButton(int type)
{
    // An unknown type leaves the present highlight as it is.
    if (type < 0 || type > 2)
        return;
    // The order must follow CoBrush::Type, since the index is compared with the type: type 1
    // highlights the pattern button.
    QWidget *buttons[3] = {mColorButton, mPatternButton, mTextureButton};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setProperty("_selected", i == type);
        // Style sheet rules that depend on a dynamic property are not evaluated again when it
        // changes, so the button is unpolished and polished to pick up the new value.
        buttons[i]->style()->unpolish(buttons[i]);
        buttons[i]->style()->polish(buttons[i]);
        buttons[i]->update();
    }
}

// Relies on sender(), so it works only as a slot of the three buttons; a direct call from
// elsewhere returns without effect.
void CoBrushButton::onClicked()
{
    int type;
    if (sender() == mColorButton)
        type = CoBrush::Color;
    else if (sender() == mPatternButton)
        type = CoBrush::Pattern;
    else if (sender() == mTextureButton)
        type = CoBrush::Texture;
    else
        return;
    const int previous = mBrush.type();
    mBrush.setType(type);
    updateSelectedButton(type);
    // Emitted after mBrush has its new type, so a listener that calls brush() sees the clicked
    // choice.
    Q_EMIT clicked();
    // A click on the button already selected changes nothing and is reported only with tracking
    // on.
    if (type != previous || mTracking)
        Q_EMIT brushChanged(mBrush);
}

void CoBrushButton::onColorChanged(QColor color)
{
    // The comparison needs the old type, so it comes before setType(). Further changes of the same
    // type skip the restyling.
    if (mBrush.type() != CoBrush::Color)
        updateSelectedButton(CoBrush::Color);
    mBrush.setType(CoBrush::Color);
    mBrush.setColor(color);
    Q_EMIT brushChanged(mBrush);
}

void CoBrushButton::onPatternChanged(QString pattern)
{
    if (mBrush.type() != CoBrush::Pattern)
        updateSelectedButton(CoBrush::Pattern);
    mBrush.setType(CoBrush::Pattern);
    mBrush.setPattern(pattern);
    // The signal carries only the path, so the placement is read from the button, which must
    // already hold its new values when it emits.
    mBrush.setPatternScale(mPatternButton->patternScale());
    mBrush.setPatternOffset(mPatternButton->patternOffset());
    mBrush.setPatternAngle(mPatternButton->patternAngle());
    Q_EMIT brushChanged(mBrush);
}

void CoBrushButton::onTextureChanged(QString texture)
{
    if (mBrush.type() != CoBrush::Texture)
        updateSelectedButton(CoBrush::Texture);
    mBrush.setType(CoBrush::Texture);
    mBrush.setTexture(texture);
    // As with patterns, everything but the path is fetched from the button, here with hue and
    // saturation too.
    mBrush.setTextureScale(mTextureButton->textureScale());
    mBrush.setTextureOffset(mTextureButton->textureOffset());
    mBrush.setTextureAngle(mTextureButton->textureAngle());
    mBrush.setTextureHue(mTextureButton->textureHue());
    mBrush.setTextureSaturation(mTextureButton->textureSaturation());
    Q_EMIT brushChanged(mBrush);
}

void CoBrushButton::onOpacityChanged(int opacity)
{
    // The slider is reachable through opacitySlider() even when hidden, so its changes are ignored
    // while opacity is off.
    if (!mOpacityEnabled)
        return;
    mBrush.setOpacity(opacity);
    Q_EMIT brushChanged(mBrush);
}
