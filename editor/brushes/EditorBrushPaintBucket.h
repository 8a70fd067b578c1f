#pragma once

#include "CoBrush.h"
#include "EditorBrush.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QPoint>
#include <QPointer>

class BlendModeComboBox;
class BrushPaintBucketEngine;
class CoBrushButton;
class CoSliderBox;
class QCheckBox;

// The paint bucket: in the pick mode a click fills the area of similar colour
// around the point with a fill of colour, pattern or texture in a blend mode; in
// the add and subtract modes strokes paint the filled area in or out. A command
// brush driving a BrushPaintBucketEngine: the fills, the re-renders after a
// settings change and the first stroke press run as "Custom" jobs of the brush
// engine ("press", "mouseRelease", "refresh" through workerProcessRequested);
// undo, redo and restore replay the engine's fill records.
//
// The chosen fill is remembered under "brush" (the CoBrush text) and given to the
// engine at construction.
class EditorBrushPaintBucket : public EditorBrush
{
    Q_OBJECT

public:
    EditorBrushPaintBucket();
    ~EditorBrushPaintBucket() override;

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_bucket"); }
    QString configName() const override { return QStringLiteral("PaintBucket"); }
    int defaultBrushMode() const override { return PickMode; }
    void onSaveConfig(QVariantMap &map) const override;
    void onRestoreConfig(const QVariantMap &map) override;
    QSize blockSize(const QSize &imageSize) const override;
    void setRadius(int radius) override;
    QWidget *createControlWidget(QWidget *parent) override;
    void enter() override {}
    void prepare(const QImage *source, QImage *result) override;
    // The fill mask of the photo and the fills' records go.
    void release() override;
    QVariantMap parameters() const override;
    QVariant processCommand(int id, const QVariant &value) override;

    BrushPaintBucketEngine *engine() const { return mEngine; }
    CoBrush fill() const { return mFill; }
    int blend() const { return mBlend; }

private Q_SLOTS:
    void onBrushChanged(CoBrush brush);
    void onOpacityChanged(double value);
    void onBlendChanged(int index);
    void onToleranceChanged();
    void onContiguousChanged();
    void onBlurMask(bool checked);

private:
    void refreshMask();
    void _takeFill(const CoBrush &fill);

    BrushPaintBucketEngine *mEngine;
    CoBrush mFill;
    int mBlend = 0;
    QPointer<CoSliderBox> mToleranceSlider;
    QPointer<QCheckBox> mContiguousCheckBox;
    QPointer<QCheckBox> mBlurMaskCheckBox;
    QPointer<BlendModeComboBox> mBlendList;
    QPointer<CoBrushButton> mBrushButton;
    QPointer<CoSliderBox> mOpacitySlider;
    // A stroke pressed before the engine had a controller: its press, moves and
    // release (true) wait here and run as one "press" job after the release.
    QMutex mPendingMutex;
    bool mPressPending = false;
    QPoint mPendingPress;
    QList<QPair<bool, QPoint>> mPendingPoints;
};
