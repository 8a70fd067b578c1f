#pragma once

#include "EditorCommonPropertyDialog.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectLayer;

// The floating settings dialog of the object mode, as the mode drives it: the kind
// that drawing creates ("" for selecting, or "shape:rect" and the other shape
// kinds), the insert operations (each first returns the layer to select mode; the
// ones with a button open their picker popup against it) and the object context
// menu. Its settings pages are built by the objects' property module.
class EditorObjectPropertyDialogBase : public EditorCommonPropertyDialog
{
    Q_OBJECT

public:
    using EditorCommonPropertyDialog::EditorCommonPropertyDialog;

    virtual QString createType() const = 0;
    virtual void setCreateType(const QString &type) = 0;

    // What the dialog offers: the anchor panel, the basic shapes on the shape page,
    // merging all layers, and duplicating only while the layer stays within count
    // objects (0 or less: no limit).
    virtual void setAnchorEnabled(bool enabled) = 0;
    virtual void setBasicShapeEnabled(bool enabled) = 0;
    virtual void setMergeAllLayersEnabled(bool enabled) = 0;
    virtual void setMaxNumberOfObject(int count) = 0;

    virtual void createNewTextItem() = 0;
    // One image file chosen in a file dialog; nothing when it is cancelled.
    virtual void createNewImageItem() = 0;
    // An image object of the clipboard's first image file or image data.
    virtual void createNewImageItemFromClipboard() = 0;
    // A vector image object of an SVG file.
    virtual void createNewImageItem(const QString &path) = 0;
    virtual void createNewImageItem(const QImage &image) = 0;
    // Asks for image files and inserts them.
    virtual void createNewImageItems() = 0;
    virtual void createNewGlassItem() = 0;
    virtual void createNewStickerItem(QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor) = 0;
    virtual void createNewShapeVectorItem(QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor)
        = 0;
    virtual void createNewSmartItem(QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor) = 0;
    virtual void createNewFilterItem(QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor) = 0;
    virtual void showObjectContextMenu(const QPoint &globalPos, const QList<EditorObjectItem *> &items, bool visible)
        = 0;

Q_SIGNALS:
    // The user asked to merge the objects into the picture.
    void mergeRequested();
};

// The layer list panel of the object mode, left of the canvas.
class EditorObjectLayerFrameBase : public QFrame
{
    Q_OBJECT

public:
    using QFrame::QFrame;

Q_SIGNALS:
    void mergeRequested();
    void contextMenuRequested(QPoint globalPos, EditorObjectItem *item);
};

// What the object mode takes from the modules that build its dialogs. Each module
// enters its part from its own files; until then the mode hides what needs it:
// without the dialog factory the insert buttons and the shape buttons (the mode can
// still select, move, resize, turn and delete objects), without the layer frame
// factory the layers button and panel. Without a merge asker a merge of objects
// that reach beyond the picture changes nothing; without the distortion runner the
// object pages hide their distortion group. GUI thread only.
class EditorObjectDialogRegistry
{
public:
    // The layer is the one the objects area made (null for another implementation).
    using DialogFactory = std::function<EditorObjectPropertyDialogBase *(
        EditorObjectLayer *layer, const QString &name, QWidget *parent)>;
    // Asks whether objects that reach beyond the picture are merged: false when the
    // user cancelled; expand receives whether the canvas grows to take them in.
    using MergeAsker = std::function<bool(QWidget *parent, bool *expand)>;
    using LayerFrameFactory = std::function<EditorObjectLayerFrameBase *(EditorObjectControlItem *layer, QWidget *parent)>;
    // Whether the dialog has a page for objects of a graphics item type.
    using PageQuery = std::function<bool(int itemType)>;

    // Runs the modal distortion dialog of one object over the parent window and
    // returns its QDialog result (1 when accepted). The three callbacks pass on the
    // dialog's requests while it runs: enter fast mode, leave fast mode, turn the
    // selection to an angle.
    using DistortionRunner = std::function<int(EditorObjectItem *item, QWidget *parent,
        const std::function<void()> &enterFastMode, const std::function<void()> &leaveFastMode,
        const std::function<void(double angle)> &changeAngle)>;

    // A null function removes the entry. Each takes effect for modes made afterwards.
    static void setDialogFactory(DialogFactory factory);
    static const DialogFactory &dialogFactory();
    // The mode offers the insert and shape buttons of the kinds the dialog serves.
    // Without a dialog factory no kind is served; without a query every kind is.
    static void setPageQuery(PageQuery query);
    static const PageQuery &pageQuery();
    static bool hasPage(int itemType);
    static void setMergeAsker(MergeAsker asker);
    static const MergeAsker &mergeAsker();
    static void setLayerFrameFactory(LayerFrameFactory factory);
    static const LayerFrameFactory &layerFrameFactory();
    // Without a runner the object pages offer no distortion (its group stays hidden).
    static void setDistortionDialog(DistortionRunner runner);
    static const DistortionRunner &distortionDialog();
    static bool hasDistortionDialog();
};
