/*
 * Builds a preset slider and paints its groove with a horizontal gradient; setHueGroove also works
 * alone on an existing slider.
 */
#include "EditorHueSlider.h"

#include "CoSlider.h"

#include <QColor>
#include <QLinearGradient>
#include <QObject>

namespace EditorHueSlider {

CoSlider *create(QWidget *parent)
{
    auto *slider = new CoSlider(parent);
    slider->setSliderType(CoSlider::Bar);
    slider->setRange(0, 360);
    slider->setPrefix(QObject::tr("color/hue"));
    slider->setTracking(false);
    slider->setValue(45);
    setHueGroove(slider);
    return slider;
}

void setHueGroove(CoSlider *slider)
{
    QLinearGradient gradient(0, 0, 1, 0);
    for (int i = 0; i <= 360; ++i) {
        // Hue 360 wraps to 0, so both ends of the groove match; hue 180 sits at stop 0.5.
        QColor c = QColor::fromHsv(i % 360, 255, 255);
        c.setAlpha(128);
        gradient.setColorAt(i / 360.0, c);
    }
    slider->setCustomStyle(gradient, Qt::transparent, Qt::transparent);
}

} // namespace EditorHueSlider
