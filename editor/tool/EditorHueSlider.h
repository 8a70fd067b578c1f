#pragma once

class CoSlider;
class QWidget;

// The hue slider of the colour tools: a bar over 0..360 whose groove shows the
// hues themselves.
namespace EditorHueSlider {

// A bar-type slider, 0..360, prefixed "color/hue", reporting on release only,
// at 45, with the hue groove.
CoSlider *create(QWidget *parent);
// Paints the groove with every whole hue at full saturation and value, half
// transparent, and no value text colours.
void setHueGroove(CoSlider *slider);

} // namespace EditorHueSlider
