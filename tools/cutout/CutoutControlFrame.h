/*
 * Declares a panel widget that ties a set of controls to three tool items working on one image
 * layer. The private slots are the entry points for user input and for state reported back by the
 * tools, while the build methods each return a widget to place in the panel. Tool and control
 * getters hand out the panel's own live objects, so a caller that changes one changes what the
 * user sees. A second base class lets the same object supply and accept images for sharing.
 */
#pragma once

#include "ShareAction.h"

#include <QFrame>
#include <QHash>
#include <QList>

class CoIconButton;
class CoSliderBox;
class CutoutBrushItem;
class CutoutFloodFillItem;
class CutoutImageItem;
class CutoutLassoItem;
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
    // The save dialog, then the result written (a pending step applied first);
    // whether it was.
    bool saveImage();
    QImage makeImage();

    // The name is a non-const reference, so the override can hand one back together with the
    // image.
    IMG::Image shareCurrentImage(QString &name) override;
    void sharePasteImage(const QMimeData &mimeData) override;

    CutoutFloodFillItem *floodFillItem() const { return mFloodFill; }
    CutoutLassoItem *lassoItem() const { return mLasso; }
    CutoutBrushItem *brushItem() const { return mBrush; }
    CoSliderBox *brushSizeSlider() const { return mBrushSlider; }
    QAbstractButton *strokeModeButton(int id) const;
    QList<CoIconButton *> brushRadiusButtons() const { return mBrushRadiusButtons; }
    CoSliderBox *toleranceSlider() const { return mToleranceSlider; }
    CoIconButton *applyButton() const { return mApplyButton; }
    CoIconButton *cancelButton() const { return mCancelButton; }

private Q_SLOTS:
    void onTypeButtonClicked(QAbstractButton *button);
    // Ids count from 0 here, whereas the flood fill tool stores id + 1: button 0 selects type 1.
    void onFloodFillTypeButtonClicked(int id);
    void onFloodFillParameterChanged();
    // Matches the flood fill tool's applyButtonChanged(bool), which is emitted with true on a new
    // click and with false when the tool is left or the mask changes. The tool's cancel() does not
    // emit it.
    void onFloodFillButtonChanged(bool enable);
    void onFloodFillValueChanged();
    void onFloodFillApply();
    void onFloodFillCancel();
    void onStrokeModeButtonClicked(int id);
    void onLassoSingleStrokeModeChanged(bool checked);
    void onLassoHistoryChanged();
    void onBrushSliderValueChanged(double value);
    void onBrushRadiusButtonClicked();
    void updateBrushRadiusButtons();
    void onReverseButtonClicked();
    void onColorButtonClicked(QAbstractButton *button);
    void onShortcutActivated();

private:
    void updateViews();
    QWidget *_buildStrokeModeRow(QWidget *parent);
    QWidget *_buildLassoOptions(QWidget *parent);
    QWidget *_buildFloodFillOptions(QWidget *parent);
    QWidget *_buildBrushOptions(QWidget *parent);
    void _updateEscapeLabel();
    QFrame *_buildBottom();

    CutoutWidget *mTab;
    CutoutImageItem *mImageItem;
    // The tools are graphics children of the image layer, which deletes its children, so these
    // plain pointers are valid only while the layer lives.
    CutoutLassoItem *mLasso;
    CutoutFloodFillItem *mFloodFill;
    CutoutBrushItem *mBrush;
    QString mImageName;
    QString mBaseName;

    QButtonGroup *mTypeGroup;
    QWidget *mStrokeModeRow;
    QButtonGroup *mStrokeModeGroup;
    QWidget *mLassoOptions;
    QCheckBox *mClosePathCheck;
    QLabel *mEscapeLabel;
    QWidget *mBrushOptions;
    CoSliderBox *mBrushSlider;
    QList<CoIconButton *> mBrushRadiusButtons;
    QWidget *mFloodFillOptions;
    CoSliderBox *mToleranceSlider;
    // The one pointer here with a default value; the others hold garbage until the constructor
    // assigns them, so no slot may run before that.
    CoSliderBox *mFeatheringSlider = nullptr;
    QCheckBox *mContiguousCheck;
    CoIconButton *mApplyButton;
    CoIconButton *mCancelButton;
    QCheckBox *mSmoothCheck;
    QCheckBox *mTrimCheck;
    QButtonGroup *mColorGroup;
};
