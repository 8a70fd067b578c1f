#pragma once

#include "BrushMixerEngine.h"
#include "EditorEngineBrush.h"

// The mixer brush: smears the photo's colours along the stroke like wet paint, at
// a strength kept in its configuration ("amount", 25 by default). A command brush
// driving a BrushMixerEngine; every stroke is applied to the editor's history when
// it ends and rebuilt from its record.
class EditorBrushMixer : public EditorEngineBrush<BrushMixerEngine>
{
    Q_OBJECT

public:
    EditorBrushMixer();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_mixerbrush"); }
    QString configName() const override { return QStringLiteral("Mixerbrush"); }
    QWidget *createControlWidget(QWidget *parent) override;
    void enter() override;
};
