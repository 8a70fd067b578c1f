#pragma once

#include "BrushPreviewWidget.h"
#include "CoImageListWidget.h"
#include "EditorBrush.h"

#include <QPointer>
#include <QVariantMap>

class BrushDrawEngine;
class BrushPreviewWidget;
class CoColorButton;
class CoSliderBox;
class CompositionModeComboBox;
class QCheckBox;

// The cells of the tip list: each tip set's "-t.png" or "-t.jpg" thumbnail.
class EditorBrushDrawItemDelegate : public CoImageListFileItemDelegate
{
    Q_OBJECT

public:
    EditorBrushDrawItemDelegate();
    void drawImage(QPainter *painter, const QString &filePath, const QVariant &data, const QSize &size,
                   const QRect &rect, bool selected) override;
};

// The drawing and scatter brushes: command brushes that paint image tips with a
// BrushDrawEngine. The tip sets of the kind's tip root (":/res/brushes/draw" or
// ":/res/brushes/scatter": the folders "free", "pro" and, in testing mode, "test",
// grouped by "category.ini") fill the tip list; a set's ini file gives the tip's
// mode, spacing, ranges, preview scale, size request and jitter. What the user
// sets per tip (angle, aspect, spacing, size) is remembered for the session;
// strength and tip are kept in the configuration. Tip-set files are outside data:
// at most 64 KiB of a file is read and every value is bounded where it is used.
class EditorBrushDraw : public EditorBrush
{
    Q_OBJECT

public:
    enum BrushDrawType { Draw = 0, Scatter = 1 };

    explicit EditorBrushDraw(BrushDrawType kind);
    ~EditorBrushDraw() override;

    QString name() const override;
    QString iconName() const override;
    QString configName() const override;
    void onSaveConfig(QVariantMap &map) const override;
    void onRestoreConfig(const QVariantMap &map) override;
    QWidget *createControlWidget(QWidget *parent) override;
    void onMoreButtonToggled(int index, bool checked) override;
    void enter() override;
    void prepare(const QImage *source, QImage *result) override;
    void release() override;
    bool isBusy() const override;
    void finishWork() override;
    void setRadius(int radius) override;
    QVariantMap parameters() const override;
    QVariant processCommand(int id, const QVariant &value) override;

    // The tip settings file at path: "key = value" lines (at most 64 KiB read);
    // false when it cannot be read.
    static bool loadConfig(const QString &path, QVariantMap &map);
    // The tip root of a kind, as given to CoResource::path.
    static QString tipRoot(BrushDrawType kind);
    // The tip list's groups for a kind (categories of "category.ini").
    static QList<CoImageListGroup> tipGroups(BrushDrawType kind);

    BrushDrawType kind() const { return mKind; }
    BrushDrawEngine *engine() const { return mEngine; }
    BrushPreviewWidget *preview() const { return mPreview; }
    CoImageListWidget *tipList() const { return mTipList; }
    QString currentTipPath() const { return mCurrentPath; }
    QVariantMap tipMemory() const { return mTipMemory; }

private Q_SLOTS:
    void onSliderChanged(double value);
    void onColorChanged(QColor color);
    void onSpacingChanged();
    void onFileSelected(QString filePath, bool doubleClick);
    void onBlendChanged(int index);

private:
    void updatePath();
    void loadData();
    void _refreshPreview();
    // The configured tip path when it names an ini file below the kind's root.
    QString _acceptedTipPath(const QString &path) const;

    BrushDrawType mKind;
    BrushDrawEngine *mEngine;
    QPointer<BrushPreviewWidget> mPreview;
    QPointer<CoSliderBox> mStrengthSlider;
    QPointer<CoSliderBox> mOpacitySlider;
    QPointer<CoSliderBox> mAngleSlider;
    QPointer<CoSliderBox> mColorRangeSlider;
    QPointer<CoSliderBox> mAspectSlider;
    QPointer<CoSliderBox> mSpacingSlider;
    QPointer<QCheckBox> mSpacingCheckBox;
    QPointer<CoImageListWidget> mTipList;
    QPointer<CoColorButton> mColorButton;
    QPointer<QWidget> mMoreFrame;
    QPointer<CompositionModeComboBox> mBlendList;
    QString mCurrentPath;
    bool mDataLoaded = false;
    int mBrushRadius = 0;
    QVariantMap mTipMemory;
};
