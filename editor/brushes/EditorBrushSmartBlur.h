#pragma once

#include "EditorWorkerBrush.h"

#include <QPointer>

// Smooths the stroked pixels with the edge-keeping blur of the smart blur worker:
// each channel takes the mean of its neighbours of a similar value, within a radius
// of a tenth of the strength whatever the photo's size. The strength is kept in
// the settings.
class EditorBrushSmartBlur : public EditorWorkerBrush
{
    Q_OBJECT

public:
    EditorBrushSmartBlur();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_smartblur"); }
    QString configName() const override { return QStringLiteral("SmartBlur"); }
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
