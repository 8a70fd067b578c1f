/*
 * Converts edited stop lists to QGradient values, merges the colour and opacity halves into one
 * gradient with alpha, and recolours either form. handlesToGradient turns percent locations into
 * positions 0..1, and concatGradient works on two gradients of that kind. Both recolouring
 * functions pass each stop through the same helper. The style functions look up two fixed tables
 * by index. Nothing here changes after static initialisation, so calls don't depend on each other.
 */
#include "GradientEngine.h"

#include "ColorUtil.h"

#include <QString>

#include <cmath>

namespace {

// Runs during static initialisation for the side effects of the comma expression; the stored value
// is just true. The registered names let queued connections and lookups by name find the types.
const bool gradientTypesRegistered =
    (qRegisterMetaType<GradientEngine::pvtSliderHandle>("GradientEngine::pvtSliderHandle"),
     qRegisterMetaType<vSliderHandle>("vSliderHandle"), true);

// The order follows the Style enum, here and in kStyleNames: index 2 is Angular in both. A new
// style needs an entry at the same place in each table.
const char *const kStyleIds[GradientUtil::StyleCount] = {"lineargradient", "radialgradient", "angulargradient",
                                                         "reflectedgradient"};
const char *const kStyleNames[GradientUtil::StyleCount] = {"filter/lineargradient", "filter/radialgradient",
                                                           "filter/angulargradient", "filter/reflectedgradient"};

QColor recolored(const QColor &stop, const QColor &color)
{
    // The lightness comes from the stop and is put on the new colour, whose r, g and b setL
    // changes in place. The alpha of both inputs is dropped.
    const int l = ColorUtil::getL(stop.red(), stop.green(), stop.blue());
    int r = color.red();
    int g = color.green();
    int b = color.blue();
    ColorUtil::setL(r, g, b, l);
    return QColor(r, g, b, 255);
}

} // namespace

namespace GradientEngine {

QGradient handlesToGradient(const QVector<pvtSliderHandle> &handles)
{
    QGradient gradient = stopsOnly();
    for (int i = 0; i < handles.size(); ++i) {
        const pvtSliderHandle &h = handles.at(i);
        // A midpoint of 0 needs no stop of its own, because linear interpolation already passes
        // through the mean there. The first handle has no segment before it.
        if (i > 0 && h.midpoint != 0) {
            const pvtSliderHandle &p = handles.at(i - 1);
            // With p at 20, h at 60 and a midpoint of 10, the stop lands at (40 * 60 / 100 + 20) /
            // 100 = 0.44.
            const double at = ((double(h.location) - double(p.location)) * (h.midpoint + 50) / 100.0
                               + double(p.location)) / 100.0;
            const QColor a = p.color;
            const QColor b = h.color;
            gradient.setColorAt(at, QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2,
                                           (a.blue() + b.blue()) / 2, (a.alpha() + b.alpha()) / 2));
        }
        // setColorAt keeps the stops sorted and replaces one at the same position, so the later of
        // two handles at one location wins. Colour and opacity locations are divided alike, which
        // lets concatGradient compare positions exactly.
        gradient.setColorAt(double(h.location) / 100.0, h.color);
    }
    return gradient;
}

QGradient concatGradient(const QGradient &color, const QGradient &opacity)
{
    QGradientStops colors = color.stops();
    const QGradientStops allOpacities = opacity.stops();
    // This copy shrinks to the opacity stops that need a new stop; the full list is kept for the
    // alpha pass at the end.
    QGradientStops opacities = allOpacities;

    // Opacity stops that sit exactly on a colour stop only set its alpha.
    for (int o = 0; o < opacities.size();) {
        bool matched = false;
        for (QGradientStop &c : colors) {
            if (c.first == opacities.at(o).first) {
                c.second.setAlpha(opacities.at(o).second.alpha());
                matched = true;
                break;
            }
        }
        // After a removal the next stop slides into index o, so o moves on only without a match.
        if (matched)
            opacities.removeAt(o);
        else
            ++o;
    }

    if (colors.size() >= 2) {
        for (const QGradientStop &o : qAsConst(opacities)) {
            const qreal p = o.first;
            const int alpha = o.second.alpha();
            // Each insertion keeps colors sorted, so the next opacity stop finds its place. With
            // opacities at 0 and 0.1 and the first colour at 0.3, 0 is prepended and 0.1 then
            // falls between two stops of the same RGB.
            if (p <= colors.first().first) {
                QColor c = colors.first().second;
                c.setAlpha(alpha);
                colors.prepend(QGradientStop(p, c));
            } else if (p >= colors.last().first) {
                QColor c = colors.last().second;
                c.setAlpha(alpha);
                colors.append(QGradientStop(p, c));
            } else {
                for (int j = 0; j + 1 < colors.size(); ++j) {
                    const QGradientStop &a = colors.at(j);
                    const QGradientStop &b = colors.at(j + 1);
                    if (a.first < p && p < b.first) {
                        const double t = (p - a.first) / (b.first - a.first);
                        // Fractions are cut off: halfway from 0 to 255 gives 127.
                        const auto mix = [t](int x, int y) { return int(std::trunc(x + (y - x) * t)); };
                        const QColor c(mix(a.second.red(), b.second.red()), mix(a.second.green(), b.second.green()),
                                       mix(a.second.blue(), b.second.blue()), alpha);
                        // insert may move the storage that a and b refer to, so the colour is
                        // computed beforehand and the loop ends right after.
                        colors.insert(j + 1, QGradientStop(p, c));
                        break;
                    }
                }
            }
        }

        if (!allOpacities.isEmpty()) {
            const QGradientStop &first = allOpacities.first();
            const QGradientStop &last = allOpacities.last();
            // Colour stops without an opacity stop of their own still have their old alpha, so it
            // is taken from the full opacity list here. Between 255 at 0 and 0 at 1, a colour at
            // 0.25 gets 191.
            for (QGradientStop &s : colors) {
                if (s.first <= first.first) {
                    s.second.setAlpha(first.second.alpha());
                } else if (s.first >= last.first) {
                    s.second.setAlpha(last.second.alpha());
                } else {
                    for (int k = 0; k + 1 < allOpacities.size(); ++k) {
                        const QGradientStop &a = allOpacities.at(k);
                        const QGradientStop &b = allOpacities.at(k + 1);
                        // Both bounds are strict: a stop exactly on an inner opacity stop matches
                        // no segment and keeps the alpha it was given earlier.
                        if (a.first < s.first && s.first < b.first) {
                            const int aa = a.second.alpha();
                            const int ba = b.second.alpha();
                            s.second.setAlpha(
                                int(std::trunc(aa + (s.first - a.first) / (b.first - a.first) * (ba - aa))));
                            break;
                        }
                    }
                }
            }
        }
    }

    QGradient result = stopsOnly();
    result.setStops(colors);
    return result;
}

QGradient changeGradientColor(const QGradient &gradient, const QColor &color)
{
    // For a gradient without stops, stops() yields black and white, so the result then holds two
    // explicit recoloured stops.
    QGradientStops stops = gradient.stops();
    for (QGradientStop &s : stops)
        s.second = recolored(s.second, color);
    QGradient result = stopsOnly();
    result.setStops(stops);
    return result;
}

void changeGradientColorHandles(QVector<pvtSliderHandle> &handles, const QColor &color)
{
    for (pvtSliderHandle &h : handles)
        h.color = recolored(h.color, color);
}

} // namespace GradientEngine

bool GradientUtil::isValidGradientStyle(const QString &style)
{
    for (const char *id : kStyleIds) {
        if (style == QLatin1String(id))
            return true;
    }
    return false;
}

int GradientUtil::indexOfGradientStyle(const QString &style)
{
    for (int i = 0; i < StyleCount; ++i) {
        if (style == QLatin1String(kStyleIds[i]))
            return i;
    }
    // This is also the index of Linear; isValidGradientStyle tells an unknown id from a linear
    // one.
    return 0;
}

const char *GradientUtil::gradientStyleId(int index)
{
    return kStyleIds[index >= 0 && index < StyleCount ? index : 0];
}

const char *GradientUtil::gradientStyleName(int index)
{
    return kStyleNames[index >= 0 && index < StyleCount ? index : 0];
}
