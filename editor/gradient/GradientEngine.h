#pragma once

#include <QColor>
#include <QGradient>
#include <QMetaType>
#include <QVector>

// A gradient is edited and stored as two stop lists, colours and opacities, and
// travels between the parts of the program as a pair of QGradient values (colour,
// opacity) whose stops are positioned 0..1.
namespace GradientEngine {

// One stop as the stop editors and the ".grd" files hold it.
struct pvtSliderHandle
{
    // Percent along the gradient, 0..100.
    float location = 0;
    // Where the half-way value of the segment ending here lies, as an offset from the
    // segment's middle in percent of its length (-45..45 in the editors); unused on
    // the first stop.
    int midpoint = 0;
    // A colour stop's colour (alpha 255); an opacity stop is white with the opacity
    // in its alpha.
    QColor color;
};

// An empty gradient to hold stops only. Qt leaves the spread of a default QGradient
// unset, and every copy of it would read that.
inline QGradient stopsOnly()
{
    QGradient gradient;
    gradient.setSpread(QGradient::PadSpread);
    return gradient;
}

// The gradient of one stop list, with a stop added at every midpoint that is not
// the segment's middle (the mean of its neighbours' colours).
QGradient handlesToGradient(const QVector<pvtSliderHandle> &handles);
// One gradient carrying colour and alpha: a stop at every colour and every opacity
// position, with the colour gradient's RGB and the opacity gradient's alpha there
// (both interpolated linearly, ends held flat). As everywhere in Qt, a gradient
// without stops counts as opaque black to white.
QGradient concatGradient(const QGradient &color, const QGradient &opacity);
// Every stop takes the colour's hue and saturation, keeps its own lightness and
// becomes opaque.
QGradient changeGradientColor(const QGradient &gradient, const QColor &color);
void changeGradientColorHandles(QVector<pvtSliderHandle> &handles, const QColor &color);

} // namespace GradientEngine

Q_DECLARE_METATYPE(GradientEngine::pvtSliderHandle)
// A stop list; registered as "vSliderHandle" (the vector is a meta type through its element).
using vSliderHandle = QVector<GradientEngine::pvtSliderHandle>;

// The styles of the gradient fill, by index, as stored id and as translation key.
class GradientUtil
{
public:
    enum Style { Linear = 0, Radial = 1, Angular = 2, Reflected = 3, StyleCount = 4 };

    // Case-sensitive.
    static bool isValidGradientStyle(const QString &style);
    // 0 for an unknown id.
    static int indexOfGradientStyle(const QString &style);
    // An index outside the styles gives those of index 0.
    static const char *gradientStyleId(int index);
    static const char *gradientStyleName(int index);
};
