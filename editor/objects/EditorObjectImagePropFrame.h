#pragma once

#include "EditorObjectPropFrame.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class CoBrush;
class CoBrushButton;
class CoIconButton;
class CoSlider;
class CompositionModeComboBox;
class EditorObjectControlItem;
class EditorObjectImageItem;
class EditorObjectParamFrame;
class EditorObjectStickerListPopup;
class EditorShapeListWidget;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QSpinBox;

// The page of image objects (bitmaps, vector images and stickers): keep aspect,
// anti-alias and the scale menu for bitmaps, fill, angle, opacity and blend mode,
// then the style groups whose first group is the decoration (a clip of round,
// circle or ellipse, or a shape mask with stretch, flips and margin). Edits go to
// the bound object; loading the controls never writes back. The page remembers the
// style of the last object it showed (fill brush, disabled gradient, shadow values,
// opacity) under "<category>/Object.LastState.Image" and makes new image objects
// in it: from files, an image, the clipboard or the sticker picker. With an empty
// category nothing is stored.
class EditorObjectImagePropFrame : public EditorObjectPropFrame
{
    Q_OBJECT

public:
    EditorObjectImagePropFrame(const QString &category, QWidget *parent = nullptr);
    ~EditorObjectImagePropFrame() override;

    static QString settingsKey(const QString &category);
    // "Common/Object.ImagePath": the folder the file dialogs start in.
    static QString imagePathKey();
    // The filter of the file dialogs: every readable format but camera raw.
    static QString openFilter();

    // A non-image object or null binds the page's own template object.
    void setItem(EditorObjectItem *item) override;
    void setItem(EditorObjectImageItem *item);
    EditorObjectImageItem *item() const { return mItem; }
    EditorObjectImageItem *templateItem() const { return mTemplateItem; }
    QVariantMap lastState() const { return mLastState; }
    void saveLastState() override;

    // ---- making objects; each is added to the layer, which owns it ----
    // One file chosen in a file dialog; null when cancelled or unreadable.
    EditorObjectImageItem *createNewItem(EditorObjectControlItem *layer);
    EditorObjectImageItem *createNewItem(EditorObjectControlItem *layer, const QString &path);
    EditorObjectImageItem *createNewItem(EditorObjectControlItem *layer, const QImage &image);
    // The first file the clipboard names, else its image; null without either.
    EditorObjectImageItem *createNewItemFromClipboard(EditorObjectControlItem *layer);
    // Files chosen in a file dialog.
    QList<EditorObjectImageItem *> createNewItems(EditorObjectControlItem *layer);
    // One object per readable file, all on the centre of the visible area.
    QList<EditorObjectImageItem *> createNewItems(EditorObjectControlItem *layer, const QList<QString> &paths);
    // Opens the sticker picker at the anchor and waits until it closes; null when
    // nothing was chosen.
    EditorObjectImageItem *createNewStickerItem(EditorObjectControlItem *layer, QWidget *anchor,
        Qt::Alignment anchorAlignment, Qt::Alignment popupAlignment);
    EditorObjectItem *createNewItem(EditorObjectControlItem *layer, QWidget *anchor, Qt::Alignment anchorAlignment,
        Qt::Alignment popupAlignment) override;
    // Null until the first sticker is asked for.
    EditorObjectStickerListPopup *stickerPopup() const;

    QCheckBox *keepAspectCheckBox() const { return mKeepAspectCheckBox; }
    QCheckBox *antiAliasCheckBox() const { return mAntiAliasCheckBox; }
    CoIconButton *scaleButton() const { return mScaleButton; }
    QCheckBox *fillCheckBox() const { return mFillCheckBox; }
    CoBrushButton *fillButton() const { return mFillButton; }
    CoSlider *angleSlider() const { return mAngleSlider; }
    QSpinBox *angleSpinBox() const { return mAngleSpinBox; }
    CoSlider *opacitySlider() const { return mOpacitySlider; }
    QSpinBox *opacitySpinBox() const { return mOpacitySpinBox; }
    CompositionModeComboBox *compositionComboBox() const { return mCompositionComboBox; }
    CoIconButton *roundTabButton() const { return mRoundTabButton; }
    CoIconButton *shapeTabButton() const { return mShapeTabButton; }
    // By clip type: 1 round, 2 circle, 3 ellipse.
    QCheckBox *clipCheckBox(int clipType) const;
    CoSlider *roundSlider() const { return mRoundSlider; }
    QSpinBox *roundSpinBox() const { return mRoundSpinBox; }
    QFrame *clipPage() const { return mClipPage; }
    QFrame *shapePage() const { return mShapePage; }
    EditorShapeListWidget *shapeList() const { return mShapeList; }
    CoIconButton *noStretchButton() const { return mNoStretchButton; }
    CoIconButton *stretchButton() const { return mStretchButton; }
    CoIconButton *flipHorizontalButton() const { return mFlipHButton; }
    CoIconButton *flipVerticalButton() const { return mFlipVButton; }
    CoSlider *marginSlider() const { return mMarginSlider; }
    QSpinBox *marginSpinBox() const { return mMarginSpinBox; }
    EditorObjectParamFrame *paramFrame() const { return mParamFrame; }

public Q_SLOTS:
    void updateState() override;
    void updateBitmapOptionWidgets();
    void updateFillBrush();
    void onAngleChanged(double angle) override;

private Q_SLOTS:
    void onItemDestroyed();
    void onScaleButtonClicked();
    void onDecorationButtonClicked(QAbstractButton *button);
    void onClipButtonClicked();
    void onSpinBoxValueChanged(int value);
    void onSliderValueChanged(int value);
    void onCheckBoxClicked();
    void onShapeButtonClicked();
    void onShapeFileSelected(QString shapeFile, bool doubleClick);
    void onBrushClicked();
    void onBrushChanged(CoBrush brush);
    void onCompositionModeChanged(int index);
    void onParameterChanged(int type, QVariant value);

private:
    // A new object in the remembered style, opacity 100 and aspect kept, sized for
    // the layer's picture; not added anywhere yet.
    EditorObjectImageItem *_newItem(EditorObjectControlItem *layer) const;
    // Centres the loaded object in the visible area, sizes it into its box and adds
    // it to the layer; deletes it and answers null when the layer refuses it.
    EditorObjectImageItem *_place(EditorObjectControlItem *layer, EditorObjectImageItem *item,
        const QSize &contentSize);
    QStringList _askFiles(bool multiple);
    void _showDecorationPage();

    QString mCategory;
    EditorObjectImageItem *mTemplateItem = nullptr;
    EditorObjectImageItem *mItem = nullptr;
    QVariantMap mLastState;
    bool mUpdating = false;
    QPointer<EditorObjectStickerListPopup> mStickerPopup;

    QCheckBox *mKeepAspectCheckBox = nullptr;
    QCheckBox *mAntiAliasCheckBox = nullptr;
    CoIconButton *mScaleButton = nullptr;
    QCheckBox *mFillCheckBox = nullptr;
    CoBrushButton *mFillButton = nullptr;
    CoSlider *mAngleSlider = nullptr;
    QSpinBox *mAngleSpinBox = nullptr;
    CoSlider *mOpacitySlider = nullptr;
    QSpinBox *mOpacitySpinBox = nullptr;
    CompositionModeComboBox *mCompositionComboBox = nullptr;
    QButtonGroup *mTabGroup = nullptr;
    CoIconButton *mRoundTabButton = nullptr;
    CoIconButton *mShapeTabButton = nullptr;
    QFrame *mClipPage = nullptr;
    QFrame *mShapePage = nullptr;
    QButtonGroup *mClipGroup = nullptr;
    CoSlider *mRoundSlider = nullptr;
    QSpinBox *mRoundSpinBox = nullptr;
    EditorShapeListWidget *mShapeList = nullptr;
    CoIconButton *mNoStretchButton = nullptr;
    CoIconButton *mStretchButton = nullptr;
    CoIconButton *mFlipHButton = nullptr;
    CoIconButton *mFlipVButton = nullptr;
    CoSlider *mMarginSlider = nullptr;
    QSpinBox *mMarginSpinBox = nullptr;
    EditorObjectParamFrame *mParamFrame = nullptr;
};
