#pragma once

#include "CoSliderBox.h"
#include "EditorBrush.h"

#include <QButtonGroup>
#include <QPointer>

class BrushLiquifyEngine;

// The liquify brush: pushes the photo along the stroke, pulls it back, grows,
// shrinks or swirls it under the cursor (six mode rows) at a strength kept in its
// configuration ("amount", 30 by default). A command brush driving a
// BrushLiquifyEngine, whose stroke records are its own undo and redo until the
// edit is applied and the "data" an edit is rebuilt from.
class EditorBrushLiquify : public EditorBrush
{
    Q_OBJECT

public:
    EditorBrushLiquify();
    ~EditorBrushLiquify() override;

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_liquify"); }
    QString configName() const override { return QStringLiteral("Liquify"); }
    QString helpId() const override { return QStringLiteral("editor_tools_liquify"); }
    void onSaveConfig(QVariantMap &map) const override;
    void onRestoreConfig(const QVariantMap &map) override;
    QWidget *createControlWidget(QWidget *parent) override;
    void enter() override;
    void prepare(const QImage *source, QImage *result) override;
    void setRadius(int radius) override;
    QVariantMap parameters() const override;
    QVariant processCommand(int id, const QVariant &value) override;

    BrushLiquifyEngine *engine() const { return mEngine; }
    QButtonGroup *modeGroup() const { return mModeGroup; }
    CoSliderBox *strengthSlider() const { return mSlider; }

private Q_SLOTS:
    void onSliderChanged(double value);
    void onButtonClicked(int id);

private:
    BrushLiquifyEngine *mEngine;
    QPointer<QButtonGroup> mModeGroup;
    QPointer<CoSliderBox> mSlider;
};
