#pragma once

#include "EditorWorkerBrush.h"

#include <QPointer>

class QButtonGroup;

// Blurs the stroked pixels through the multi-blur worker: a Gaussian or lens blur,
// or the median or bilateral smoothing of the noise reduction (offered only while a
// denoise worker is entered). The radius grows with the photo's shorter side. Each
// method keeps its own strength in the settings; the method itself starts at the
// Gaussian blur each time.
class EditorBrushBlur : public EditorWorkerBrush
{
    Q_OBJECT

public:
    enum Method { GaussianBlur = 0, LensBlur = 1, Median = 2, Bilateral = 3 };

    EditorBrushBlur();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_blur"); }
    QString configName() const override { return QStringLiteral("Blur"); }
    void onSaveConfig(QVariantMap &map) const override;
    void onRestoreConfig(const QVariantMap &map) override;
    QSize blockSize(const QSize &imageSize) const override;
    QWidget *createControlWidget(QWidget *parent) override;
    QVariantMap parameters() const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    int method() const { return mMethod; }
    int strength() const { return mStrength; }
    // The current method's name (empty for an id without one); defaultStrength, when
    // given, receives its default strength.
    QString methodName(int *defaultStrength = nullptr) const;

private Q_SLOTS:
    void onButtonClicked(int id);
    void onSliderChanged(double value);

private:
    void _takeStrengthOfMethod();

    int mMethod = GaussianBlur;
    int mStrength = 100;
    QPointer<CoSliderBox> mSlider;
    QVariantMap mConfig;
};
