#pragma once

#include <QMetaType>
#include <QPainterPath>
#include <QVariant>

// One finished stroke as the stroke lists and the history state keep it: its path
// in image pixels, whether it added to the mask, and the brush radius (image
// pixels) and hardness it was drawn with. Registered as "EditorBrushStroke".
class EditorBrushStroke
{
public:
    EditorBrushStroke() = default;
    EditorBrushStroke(const QPainterPath &path, bool isPlus, double radius, int hardness);

    QPainterPath path;
    bool isPlus = true;
    double radius = 1.0;
    int hardness = 100;

    // {"path": the QDataStream bytes of the path, "isPlus", "radius", "hardness"}.
    QVariant save() const;
    // Missing keys keep their defaults.
    void restore(const QVariant &value);

    // The stroke a variant holds; the default for anything else.
    static EditorBrushStroke fromVariant(const QVariant &value);
    static int registerMetaType();
};

Q_DECLARE_METATYPE(EditorBrushStroke)
// Stroke segments travel in job parameters.
Q_DECLARE_METATYPE(QPainterPath)
