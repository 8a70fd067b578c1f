#pragma once

#include "GradientEngine.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>

// One gradient preset as read from a ".grd" file, and its place in a preset grid.
struct GradientItemData
{
    QString name;
    int row = 0;
    // 0..7
    int column = 0;
    // The last gradient read from its file.
    bool lastInFile = false;
    vSliderHandle colorStops;
    vSliderHandle opacityStops;
    // handlesToGradient of the two stop lists.
    QGradient colorGradient = GradientEngine::stopsOnly();
    QGradient opacityGradient = GradientEngine::stopsOnly();
};

// A preset as a cell of the preset list: the record and its layout and swatch.
struct GradientItem : GradientItemData
{
    // In widget coordinates; null until laid out.
    QRect rect;
    QRect thumbRect;
    // The band of the separator after a file's last preset; null for other cells.
    QRect lineRect;
    // The swatch as first painted; null until then.
    QImage image;
};

Q_DECLARE_METATYPE(GradientItem)
