#pragma once

#include "EditorWorkerBrush.h"

#include <QPointer>

// Sharpens the stroked pixels with an unsharp mask of the sharpen worker, whose
// radius grows with the photo's shorter side so that a stroke looks alike at every
// size; strength also sets the amount, and above 80 a threshold that spares fine
// noise. The strength is kept in the settings.
class EditorBrushSharpen : public EditorWorkerBrush
{
    Q_OBJECT

public:
    EditorBrushSharpen();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_sharpen"); }
    QString configName() const override { return QStringLiteral("Sharpen"); }
    void onSaveConfig(QVariantMap &map) const override;
    void onRestoreConfig(const QVariantMap &map) override;
    QSize blockSize(const QSize &imageSize) const override;
    QWidget *createControlWidget(QWidget *parent) override;
    QVariantMap parameters() const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    int strength() const { return mStrength; }

private Q_SLOTS:
    void onSliderChanged(double value);

private:
    int mStrength = 100;
    QPointer<CoSliderBox> mSlider;
};
