#pragma once

#include "EditorWorkerBrush.h"

#include <QPointer>

// Makes the stroked pixels glow through the bloom worker: a blurred copy with more
// contrast laid over them in screen mode. Level, blur and contrast live in the
// brush's sliders (50 until they exist) and start at 50 each time; nothing is kept.
// The strokes' bounding area is filtered whole, not in blocks.
class EditorBrushBloom : public EditorWorkerBrush
{
    Q_OBJECT

public:
    EditorBrushBloom();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_bloom"); }
    QString configName() const override { return QStringLiteral("Bloom"); }
    QWidget *createControlWidget(QWidget *parent) override;
    QVariantMap parameters() const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

private Q_SLOTS:
    void onSliderChanged(double value);

private:
    double _sliderValue(const QPointer<CoSliderBox> &slider) const;

    QPointer<CoSliderBox> mLevelSlider;
    QPointer<CoSliderBox> mBlurSlider;
    QPointer<CoSliderBox> mContrastSlider;
};
