#pragma once

class CoSliderBox;
class QBoxLayout;
class QWidget;

// A slider row of the perspective and lens-correction tools: an integer bar slider
// box (reporting on release) labelled by prefixKey from min to max with 0 at the
// middle, between the theme icons "<icon>_01" and "<icon>_02" that picture its two
// ends. The icons only illustrate; appended to layout.
CoSliderBox *addTiltSliderRow(QBoxLayout *layout, QWidget *parent, const char *icon, const char *prefixKey, int min,
                              int max, bool quietIcons);
