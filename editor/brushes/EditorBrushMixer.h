#pragma once

#include "CoSliderBox.h"
#include "EditorBrush.h"

#include <QPointer>

class BrushMixerEngine;

// The mixer brush: smears the photo's colours along the stroke like wet paint, at
// a strength kept in its configuration ("amount", 25 by default). A command brush
// driving a BrushMixerEngine; every stroke is applied to the editor's history when
// it ends and rebuilt from its record.
class EditorBrushMixer : public EditorBrush
{
    Q_OBJECT

public:
    EditorBrushMixer();
    ~EditorBrushMixer() override;

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_mixerbrush"); }
    QString configName() const override { return QStringLiteral("Mixerbrush"); }
    void onSaveConfig(QVariantMap &map) const override;
    void onRestoreConfig(const QVariantMap &map) override;
    QWidget *createControlWidget(QWidget *parent) override;
    void enter() override;
    void prepare(const QImage *source, QImage *result) override;
    void setRadius(int radius) override;
    QVariantMap parameters() const override;
    QVariant processCommand(int id, const QVariant &value) override;

    BrushMixerEngine *engine() const { return mEngine; }
    CoSliderBox *strengthSlider() const { return mSlider; }

private Q_SLOTS:
    void onSliderChanged(double value);

private:
    BrushMixerEngine *mEngine;
    QPointer<CoSliderBox> mSlider;
};
