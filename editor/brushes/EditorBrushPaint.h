#pragma once

#include "CoBrush.h"
#include "EditorBrush.h"

#include <QPointer>

class CoSliderBox;

// Paints a colour, pattern or texture fill over the stroked pixels with a blend
// mode. The fill's opacity acts inside the brush result; a pattern or texture is
// anchored at the centre of the picture, so it runs on across blocks. The fill is
// kept in the settings, the blend mode starts at normal each time.
class EditorBrushPaint : public EditorBrush
{
    Q_OBJECT

public:
    EditorBrushPaint();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_paintbrush"); }
    QString configName() const override { return QStringLiteral("Paint"); }
    QString helpId() const override { return QStringLiteral("editor_tools_paint"); }
    void onSaveConfig(QVariantMap &map) const override;
    void onRestoreConfig(const QVariantMap &map) override;
    QSize blockSize(const QSize &imageSize) const override;
    QWidget *createControlWidget(QWidget *parent) override;
    QVariantMap parameters() const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    CoBrush fill() const { return mFill; }
    int blendMode() const { return mBlendMode; }

private Q_SLOTS:
    void onBrushChanged(CoBrush brush);
    void onSliderValueChanged(double value);
    void onBlendChanged(int index);

private:
    CoBrush mFill;
    int mBlendMode = 0;
    QPointer<CoSliderBox> mOpacitySlider;
};
