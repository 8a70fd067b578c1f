#pragma once

#include "EditorBrush.h"

// Makes the stroked pixels transparent in proportion to the stroke mask: its
// result is transparent black, blended in at full opacity.
class EditorBrushEraser : public EditorBrush
{
    Q_OBJECT

public:
    EditorBrushEraser();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_eraser"); }
    QString configName() const override { return QStringLiteral("Eraser"); }
    QSize blockSize(const QSize &imageSize) const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
};
