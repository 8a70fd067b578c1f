#pragma once

#include "EditorBrush.h"

#include <QPoint>
#include <QPointer>

class CoSliderBox;

// Paints a copy of another part of the image, displaced by the source offset
// (source point minus painted point, image pixels). During a stroke the engine
// copies and blends the displaced source itself; processImage serves the
// refiltering of whole stroke areas. The strength is the opacity of the copy.
class EditorBrushCloneStamp : public EditorBrush
{
    Q_OBJECT

public:
    EditorBrushCloneStamp();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_clonestamp"); }
    QString configName() const override { return QStringLiteral("CloneStamp"); }
    QString helpId() const override { return QStringLiteral("editor_tools_clonestamp"); }
    void onSaveConfig(QVariantMap &map) const override;
    void onRestoreConfig(const QVariantMap &map) override;
    int opacity() const override { return mStrength; }
    bool opacityAdaptive() const override { return true; }
    QWidget *createControlWidget(QWidget *parent) override;
    QVariantMap parameters() const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    QPoint sourceOffset() const { return mSourceOffset; }
    void setSourceOffset(const QPoint &offset) { mSourceOffset = offset; }
    int strength() const { return mStrength; }

private Q_SLOTS:
    void onSliderChanged(double value);

private:
    int mStrength = 100;
    QPoint mSourceOffset;
    QPointer<CoSliderBox> mSlider;
};
