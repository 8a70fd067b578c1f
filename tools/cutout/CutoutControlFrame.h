#pragma once

#include "ShareAction.h"

#include <QFrame>
#include <QHash>

class CoIconButton;
class CoSliderBox;
class CutoutFloodFillItem;
class CutoutImageItem;
class CutoutWidget;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;

// The right-hand panel of the Cutout tab: the tool tabs (one per registered tool),
// the active tool's options, and the options of the whole cut-out (smooth edge,
// trim, invert, background colour). It owns the tools' shortcuts, saves the cut-out
// and supplies it to the share menu.
class CutoutControlFrame : public QFrame, public ShareAction
{
    Q_OBJECT

public:
    CutoutControlFrame(CutoutImageItem *imageItem, CutoutWidget *tab);

    void refresh();
    void setImageName(const QString &name);
    QString imageName() const { return mImageName; }
    QString baseName() const { return mBaseName; }
    void saveImage();
    QImage makeImage();

    IMG::Image shareCurrentImage(QString &name) override;
    void sharePasteImage(const QMimeData &mimeData) override;

    CutoutFloodFillItem *floodFillItem() const { return mFloodFill; }
    CoSliderBox *toleranceSlider() const { return mToleranceSlider; }
    CoIconButton *applyButton() const { return mApplyButton; }
    CoIconButton *cancelButton() const { return mCancelButton; }

private Q_SLOTS:
    void onTypeButtonClicked(QAbstractButton *button);
    void onFloodFillTypeButtonClicked(int id);
    void onFloodFillParameterChanged();
    void onFloodFillButtonChanged(bool enable);
    void onFloodFillValueChanged();
    void onFloodFillApply();
    void onFloodFillCancel();
    void onReverseButtonClicked();
    void onColorButtonClicked(QAbstractButton *button);
    void onShortcutActivated();

private:
    void updateViews();
    QWidget *_buildFloodFillOptions(QWidget *parent);
    QFrame *_buildBottom();

    CutoutWidget *mTab;
    CutoutImageItem *mImageItem;
    CutoutFloodFillItem *mFloodFill;
    QString mImageName;
    QString mBaseName;

    QButtonGroup *mTypeGroup;
    QWidget *mFloodFillOptions;
    CoSliderBox *mToleranceSlider;
    CoSliderBox *mFeatheringSlider = nullptr;
    QCheckBox *mContiguousCheck;
    CoIconButton *mApplyButton;
    CoIconButton *mCancelButton;
    QCheckBox *mSmoothCheck;
    QCheckBox *mTrimCheck;
    QButtonGroup *mColorGroup;
};
