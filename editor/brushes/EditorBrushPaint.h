#pragma once

#include "CoBrush.h"
#include "EditorBrush.h"

#include <QPointer>

class BlendModeComboBox;
class CoBrushButton;
class CoSliderBox;
class QBoxLayout;
class QGridLayout;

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

    // The fill kept under "brush" in a brush's settings: a white colour fill at
    // opacity 255 when there is none, its opacity held to 0..255.
    static CoBrush fillFromConfig(const QVariantMap &map);
    // The fill rows of a brush page into grid: the colour label with a fill button
    // showing fill at full opacity (row 0), the blend mode label with a list at
    // normal (row 1); the list through blend.
    static CoBrushButton *addFillRows(QWidget *widget, QGridLayout *grid, const CoBrush &fill,
                                      BlendModeComboBox **blend);
    // The opacity slider of a brush page (0..100 %, applied on release) showing
    // fill's opacity, added to layout.
    static CoSliderBox *addOpacitySlider(QWidget *widget, QBoxLayout *layout, const CoBrush &fill);

private Q_SLOTS:
    void onBrushChanged(CoBrush brush);
    void onSliderValueChanged(double value);
    void onBlendChanged(int index);

private:
    CoBrush mFill;
    int mBlendMode = 0;
    QPointer<CoSliderBox> mOpacitySlider;
};
