/*
 * Sets up a BrushMixerEngine as an editor brush: the constructor sets the flags and restores the
 * settings, the page holds a lone strength slider, and entering the brush puts the engine in its
 * Paint mode.
 */
#include "EditorBrushMixer.h"

#include "EditorBrushFactory.h"

#include <QVBoxLayout>

LV_EDITOR_BRUSH(EditorBrushMixer, 14, {});

EditorBrushMixer::EditorBrushMixer() : EditorEngineBrush(25)
{
    setFlags(CommandBrush | HasUndo | ApplyEachStroke, true);
    restoreConfig();
}

QString EditorBrushMixer::name() const { return tr("brush/mixerbrush"); }

QWidget *EditorBrushMixer::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    addStrengthSlider(widget, layout, QStringLiteral("mixerStrengthSlider"), false);
    return widget;
}

void EditorBrushMixer::enter() { engine()->setMode(BrushMixerEngine::Paint); }
