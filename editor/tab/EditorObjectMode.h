#pragma once

#include "EditorModeFrame.h"
#include "IMGImage.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class CoIconButton;
class EditorModeContentFrame;
class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectLayerFrameBase;
class EditorObjectPropertyDialogBase;

namespace IMG
{
class Loader;
}

// The editor's object mode: the frame around the picture's object layer. Its top-bar
// widget is an "insert" button that slides open into a row of insert buttons, its
// bottom row holds the layers toggle, the selection and shape buttons and the close
// button; the floating property dialog and the layer panel come from the modules
// entered in EditorObjectDialogRegistry, and what needs an absent module is not
// shown. Canvas keys and mouse events go to the layer (select, move, resize, turn,
// nudge, draw shapes). Every committed change of the objects becomes a history
// entry that changes no pixel and names the layer's new snapshot; merging the
// objects into the picture becomes an entry that a replay rebuilds from the
// snapshot before it. Image files handed to the mode are inserted one after the
// other: SVG files at once, raster files after decoding on the loader's thread.
class EditorObjectMode : public EditorModeFrame
{
    Q_OBJECT

public:
    EditorObjectMode(EditorArea *area, EditorObjectControlItem *layer, QWidget *parent);
    ~EditorObjectMode() override;

    // Puts the object mode in the editor's object slot, for editors whose object
    // layer is the objects area's.
    static void registerModule();

    QWidget *bottomFrame() override;
    QWidget *optionFrame() override;
    QString name() const override { return QStringLiteral("Object"); }
    void enter() override;
    void leave() override;
    void imageLoaded() override;
    bool hasPopup() const override;
    void visibilityChanged(bool visible) override;
    void windowMinimized() override;
    // False while there is no property dialog to make the objects.
    bool addImage(const QStringList &paths, bool select) override;
    bool addImage(const QImage &image, bool select) override;

    void viewZoomChanged(double zoom) override;
    void sceneKeyEvent(QKeyEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

    void historyImageChanged(const QImage &image, const ActionProperty &property, const QVariantMap &properties,
        int direction) override;
    void historyAction(const QImage &image, const ActionProperty &property) override;

    EditorObjectControlItem *objectLayer() const { return mObjectLayer; }
    // Null until first used, and without a registered dialog factory.
    EditorObjectPropertyDialogBase *existingPropertyDialog() const;
    EditorObjectLayerFrameBase *layerFrame() const;
    CoIconButton *insertButton() const { return mInsertButton; }
    // The row's buttons that exist: sticker, image, figure, text, magnifier, filter
    // and, in testing mode, smart.
    QList<CoIconButton *> insertButtons() const;
    CoIconButton *touchModeButton() const { return mTouchModeButton; }
    QList<CoIconButton *> shapeButtons() const { return mShapeButtons; }
    CoIconButton *layerButton() const { return mLayerButton; }
    CoIconButton *closeButton() const { return mCloseButton; }
    // Image files still waiting to be inserted.
    QStringList pendingPaths() const { return mPendingPaths; }

public Q_SLOTS:
    void setSourceEnabled(bool enabled) override;

private Q_SLOTS:
    void onTouchModeChanged(int touchMode);
    void onStateChanged();
    void onSelectionChanged(QList<EditorObjectItem *> itemList);
    void onLayerMergeRequested();
    void onLayerContextMenuRequested(QPoint globalPos, EditorObjectItem *item);
    void onLayerButtonToggled();
    void onButtonClicked();
    void onShapeButtonClicked();
    void onImageLoaded(QString path, IMG::Image image, QSize size);

private:
    EditorObjectPropertyDialogBase *propertyDialog();
    void refreshPropertyDialog();
    void updateShapeButtons();
    void requestNextImage();
    CoIconButton *makeButton(const QString &icon, const QString &text, QWidget *parent);

    EditorObjectControlItem *mObjectLayer;
    EditorModeContentFrame *mContentFrame;
    CoIconButton *mInsertButton;
    CoIconButton *mStickerButton;
    CoIconButton *mImageButton;
    CoIconButton *mFigureButton;
    CoIconButton *mTextButton;
    CoIconButton *mMagnifierButton;
    CoIconButton *mFilterButton;
    CoIconButton *mSmartButton = nullptr;
    CoIconButton *mTouchModeButton = nullptr;
    QList<CoIconButton *> mShapeButtons;
    CoIconButton *mLayerButton = nullptr;
    CoIconButton *mCloseButton = nullptr;
    QPointer<EditorObjectLayerFrameBase> mLayerFrame;
    QFrame *mBottomFrame = nullptr;
    QPointer<EditorObjectPropertyDialogBase> mPropertyDialog;
    IMG::Loader *mImageLoader;
    QStringList mPendingPaths;
};
