#pragma once

#include "EditorMaskControl.h"

#include <QSize>

class CoIconButton;
class CoSliderBox;
class EditorMaskItem;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QMenu;

// The mask controls a tool shows under its own: the enable toggle with its text
// (M), then, while the mask is on, the three shapes and the brush (1 to 4) with the
// copy, paste and recent-masks menu, the brush's add and subtract (+ and -), fill
// and clear, size ([ and ]) and hardness ({ and }), and invert (I) and the mask view
// (S). It drives the editing context's one mask item.
class EditorMaskControlFrame : public EditorMaskControl
{
    Q_OBJECT

public:
    EditorMaskControlFrame(EditorMaskItem *item, QWidget *parent = nullptr);

    EditorMaskItem *maskItem() const { return mItem; }
    bool defaultModeToBrush() const { return mDefaultModeToBrush; }
    QSize imageSize() const { return mImageSize; }

    // ---- EditorMaskControl ----
    void setDefaultModeToBrush(bool brush) override;
    void enter(const QSize &imageSize) override;
    void leave() override;
    void compareImage(bool on) override;
    bool processShortcut(const QKeySequence &key) override;
    void setSourceImage(const QImage &image) override;
    void setBitmapImage(const QImage &image) override;
    bool isMaskActivated() const override;
    bool isMaskModified() const override;
    QVariantMap maskParameters() const override;
    void addMaskToHistory() override;

    void updateUi();

    // ---- parts ----
    CoIconButton *enableButton() const { return mEnableButton; }
    CoIconButton *enableTextButton() const { return mEnableTextButton; }
    QFrame *contentFrame() const { return mContentFrame; }
    // 0 circular, 1 linear, 2 reflected, 3 brush.
    CoIconButton *modeButton(int index) const;
    CoIconButton *moreButton() const { return mMoreButton; }
    QFrame *brushFrame() const { return mBrushFrame; }
    CoIconButton *addButton() const { return mAddButton; }
    CoIconButton *subtractButton() const { return mSubtractButton; }
    CoIconButton *fillButton() const { return mFillButton; }
    CoIconButton *clearButton() const { return mClearButton; }
    CoSliderBox *sizeSlider() const { return mSizeSlider; }
    CoSliderBox *hardnessSlider() const { return mHardnessSlider; }
    CoIconButton *invertButton() const { return mInvertButton; }
    CoIconButton *showMaskButton() const { return mShowMaskButton; }
    // The copy, paste and history menu as the more button opens it; the caller owns it.
    QMenu *createMoreMenu();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onEnableButtonToggled(bool checked);
    void onModeButtonToggled(QAbstractButton *button, bool checked);
    void onBrushModeButtonClicked(int id);
    void onSliderValueChanged(double value);
    void onMaskLoaded();
    void onMaskOnChanged(bool on);

private:
    void _showHistory();
    QString _enableText(bool less) const;

    EditorMaskItem *mItem;
    bool mDefaultModeToBrush = false;
    QSize mImageSize = QSize(-1, -1);
    CoIconButton *mEnableButton;
    CoIconButton *mEnableTextButton;
    QFrame *mContentFrame;
    QButtonGroup *mModeGroup;
    CoIconButton *mModeButtons[4];
    CoIconButton *mMoreButton;
    QFrame *mBrushFrame;
    QButtonGroup *mBrushModeGroup;
    CoIconButton *mAddButton;
    CoIconButton *mSubtractButton;
    CoIconButton *mFillButton;
    CoIconButton *mClearButton;
    CoSliderBox *mSizeSlider;
    CoSliderBox *mHardnessSlider;
    CoIconButton *mInvertButton;
    CoIconButton *mShowMaskButton;
};
