#pragma once

#include "EditorBrush.h"

// Covers the dark spot under the stroke (a mole) with the mean colour of the
// lighter skin around it, found from the luma histogram of the masked pixels.
// Every stroke is applied at its release.
class EditorBrushSpotRemove : public EditorBrush
{
    Q_OBJECT

public:
    EditorBrushSpotRemove();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_moleremove"); }
    QString configName() const override { return QStringLiteral("SpotRemove"); }
    QString helpId() const override { return QStringLiteral("editor_tools_mole"); }
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;
};
