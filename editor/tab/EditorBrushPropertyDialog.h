#pragma once

#include "EditorCommonPropertyDialog.h"

#include <QKeySequence>

class CoIconButton;
class CoSliderBox;
class EditorBrushControlFrame;
class EditorBrushLayer;
class QButtonGroup;
class QCheckBox;
class QStackedWidget;

// The floating dialog of the brush mode. Its list page offers one button per brush
// of the layer's engine; the page of a chosen brush holds the add, subtract and
// pick row with the mask toggle, size and hardness sliders with five presets each,
// the brush's own controls and a row with undo all, undo, redo and apply. What the
// page shows follows the brush's flags. It also answers the brush mode's keys.
class EditorBrushPropertyDialog : public EditorCommonPropertyDialog
{
    Q_OBJECT

public:
    EditorBrushPropertyDialog(EditorBrushLayer *layer, const QString &name, QWidget *parent = nullptr);
    ~EditorBrushPropertyDialog() override;

    void saveLastStates() override {}
    // Whether the key was taken; Enter and Return only when there was something to apply.
    bool processShortcut(const QKeySequence &key);
    void updateViews();
    void updateRadiusButtons();
    void updateHardnessButtons();

    // ---- parts, for the brush mode and its tests ----
    QWidget *listFrame() const { return mListFrame; }
    QWidget *brushFrame() const { return mBrushFrame; }
    QWidget *modeFrame() const { return mModeFrame; }
    QWidget *sizeFrame() const { return mSizeFrame; }
    QWidget *hardnessFrame() const { return mHardnessFrame; }
    CoSliderBox *sizeSlider() const { return mSizeSlider; }
    CoSliderBox *hardnessSlider() const { return mHardnessSlider; }
    QWidget *sizeRow() const { return mSizeRow; }
    QWidget *hardnessRow() const { return mHardnessRow; }
    QCheckBox *maskCheckBox() const { return mMaskCheckBox; }
    QStackedWidget *maskStack() const { return mMaskStack; }
    CoIconButton *pickButton() const { return mPickButton; }
    CoIconButton *addButton() const { return mAddButton; }
    CoIconButton *subtractButton() const { return mSubtractButton; }
    CoIconButton *undoAllButton() const { return mUndoAllButton; }
    CoIconButton *undoButton() const { return mUndoButton; }
    CoIconButton *redoButton() const { return mRedoButton; }
    CoIconButton *applyButton() const { return mApplyButton; }
    CoIconButton *backButton() const { return mBackButton; }
    EditorBrushControlFrame *controlFrame() const { return mControlFrame; }
    // The list's button of a brush type; null when the engine has no such brush.
    CoIconButton *brushButton(int type) const;

Q_SIGNALS:
    void closed();

protected:
    bool onRefresh() override;
    bool event(QEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onRadiusButtonClicked();
    void onHardnessButtonClicked();
    void onSliderValueChanged(double value);
    void onBrushModeButtonClicked(int id);
    void onCheckBoxClicked();
    void onBrushTypeChanged();
    void onStrokeChanged(bool isModified, int undoCount, int redoCount);
    void onMaskOnChanged(bool on);
    void onBrushSizeChanged(int size);

private:
    void _buildList();
    void _buildBrushPage();
    void _buildBottomRow();
    QWidget *_presetRow(const char *iconPattern, const char *property, const QList<int> &values,
                        void (EditorBrushPropertyDialog::*slot)());
    void _updatePresetRow(QWidget *row, int checked);
    void _setSizeFramesEnabled();
    // Gives the list and the brush page one width, that of the widest page (the
    // list, or a brush's page with the widest controls) and never less than before:
    // docked, the dialog's strip and the canvas beside it keep their width from
    // page to page.
    void _holdPageWidth();

    EditorBrushLayer *mLayer;
    QFrame *mListFrame = nullptr;
    QFrame *mBrushFrame = nullptr;
    QFrame *mModeFrame = nullptr;
    QButtonGroup *mModeGroup = nullptr;
    CoIconButton *mPickButton = nullptr;
    CoIconButton *mAddButton = nullptr;
    CoIconButton *mSubtractButton = nullptr;
    QFrame *mSizeFrame = nullptr;
    CoSliderBox *mSizeSlider = nullptr;
    QWidget *mSizeRow = nullptr;
    QFrame *mHardnessFrame = nullptr;
    CoSliderBox *mHardnessSlider = nullptr;
    QWidget *mHardnessRow = nullptr;
    QFrame *mControlSeparator = nullptr;
    int mPageWidth = 0;
    EditorBrushControlFrame *mControlFrame = nullptr;
    QStackedWidget *mMaskStack = nullptr;
    QCheckBox *mMaskCheckBox = nullptr;
    CoIconButton *mUndoAllButton = nullptr;
    CoIconButton *mUndoButton = nullptr;
    CoIconButton *mRedoButton = nullptr;
    CoIconButton *mApplyButton = nullptr;
    CoIconButton *mBackButton = nullptr;
};
