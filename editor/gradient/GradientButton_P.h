#pragma once

#include "GradientItem.h"

#include <QColor>
#include <QGradient>
#include <QList>
#include <QString>
#include <QVector>

namespace GradientButtonPrivate {

// The presets of one gradient button: every ".grd" file of its folder read once,
// each file's gradients starting on a fresh row of eight; shared by pointer with the
// popups the button opens.
class GradientButton_P
{
public:
    GradientButton_P() = default;

    // Appends the full path of every "*.grd" file directly in the folder, in the
    // order the folder lists them.
    static void loadPath(const QString &folder, QVector<QString> &paths);
    // Reads the folder's files in code-unit order of their paths; a store that holds
    // presets already keeps them, whatever folder comes later.
    void loadGrdData(const QString &folder);
    // Appends one file's gradients, the first on row; the row where the next file
    // starts.
    int loadOneGrdData(const QString &path, int row);
    // Null for an index outside the presets.
    GradientItemData *getGrdItemData(int index);
    // The first preset equal to the pair (positions within 1e-5, equal colours), -1
    // for none.
    int fineIndex(const QGradient &color, const QGradient &opacity) const;
    // Recolours every preset's colour stops by the colour, each keeping its
    // lightness; opacity stops stay.
    void setMonoColor(const QColor &color);

    // Whether two gradients have the same stops as fineIndex counts it.
    static bool sameStops(const QGradient &a, const QGradient &b);

    QList<GradientItemData> items;
    // Whether the popup shows the stop editor.
    bool editable = true;
    bool mono = false;
    QColor monoColor{255, 255, 255};
};

// One file's gradients as records of type Item (GradientItemData or GradientItem):
// row and column from row on, eight to a row; the row where the next file starts.
template<typename Item>
int appendGrdFile(const QString &path, int row, QList<Item> &items);

} // namespace GradientButtonPrivate
