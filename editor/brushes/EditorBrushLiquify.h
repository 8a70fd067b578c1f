#pragma once

#include "BrushLiquifyEngine.h"
#include "EditorEngineBrush.h"

#include <QButtonGroup>
#include <QPointer>

// The liquify brush: pushes the photo along the stroke, pulls it back, grows,
// shrinks or swirls it under the cursor (six mode rows) at a strength kept in its
// configuration ("amount", 30 by default). A command brush driving a
// BrushLiquifyEngine, whose stroke records are its own undo and redo until the
// edit is applied and the "data" an edit is rebuilt from.
class EditorBrushLiquify : public EditorEngineBrush<BrushLiquifyEngine>
{
    Q_OBJECT

public:
    EditorBrushLiquify();

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_liquify"); }
    QString configName() const override { return QStringLiteral("Liquify"); }
    QString helpId() const override { return QStringLiteral("editor_tools_liquify"); }
    QWidget *createControlWidget(QWidget *parent) override;
    void enter() override;
    // The shared commands, and the counts, discard, undo and redo of the engine's
    // records.
    QVariant processCommand(int id, const QVariant &value) override;

    QButtonGroup *modeGroup() const { return mModeGroup; }

private:
    QPointer<QButtonGroup> mModeGroup;
};
