#pragma once

#include "EditorObjectDialogRegistry.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>

class CoIconButton;
class EditorObjectAnchorPropFrame;
class EditorObjectControlItem;
class EditorObjectFilterPropFrame;
class EditorObjectGlassPropFrame;
class EditorObjectImagePropFrame;
class EditorObjectItem;
class EditorObjectPropFrame;
class EditorObjectShapePropFrame;
class EditorObjectSmartPropFrame;
class EditorObjectTextPropFrame;
class GraphicsView;
class QAction;
class QFrame;
class QMenu;

// The floating dialog of one object layer: the anchor panel of the selected object,
// the command row (delete, duplicate, bring forward, send backward, turn left and
// right) and the page of the selected object's kind. Pages come from the page
// registry, are made the first time they are needed and kept; at most one shows,
// for exactly one selected object. The name is the settings category under which
// the pages remember their last style ("Editor", "Batch", "Collage").
class EditorObjectPropertyDialog : public EditorObjectPropertyDialogBase
{
    Q_OBJECT

public:
    // The command buttons, in the row's order.
    enum Command { Delete, Duplicate, BringForward, SendBackward, RotateLeft, RotateRight, More, CommandCount };

    EditorObjectPropertyDialog(EditorObjectControlItem *layer, const QString &name, QWidget *parent = nullptr);
    ~EditorObjectPropertyDialog() override;

    QString name() const { return mName; }
    EditorObjectControlItem *layer() const { return mLayer; }

    bool anchorEnabled() const { return mAnchorEnabled; }
    void setAnchorEnabled(bool enabled) override;
    bool basicShapeEnabled() const { return mBasicShapeEnabled; }
    void setBasicShapeEnabled(bool enabled) override;
    bool textExifMapEnabled() const { return mTextExifMapEnabled; }
    void setTextExifMapEnabled(bool enabled);
    bool mergeAllLayersEnabled() const { return mMergeAllLayersEnabled; }
    void setMergeAllLayersEnabled(bool enabled) override;
    int maxNumberOfObject() const { return mMaxNumberOfObject; }
    // 0 or less: no limit. Duplicating is not offered beyond the limit.
    void setMaxNumberOfObject(int count) override;

    QString createType() const override { return mCreateType; }
    void setCreateType(const QString &type) override;
    void exitCreateMode();

    // The page of a kind (a graphics item type), made on the first call; null for a
    // kind without a page.
    EditorObjectPropFrame *propFrame(int itemType);
    // The page of a kind if it was made.
    EditorObjectPropFrame *existingPropFrame(int itemType) const { return mPages.value(itemType); }
    EditorObjectTextPropFrame *textPropFrame();
    EditorObjectGlassPropFrame *glassPropFrame();
    EditorObjectImagePropFrame *imagePropFrame();
    EditorObjectFilterPropFrame *filterPropFrame();
    EditorObjectShapePropFrame *shapePropFrame();
    EditorObjectSmartPropFrame *smartPropFrame();
    EditorObjectAnchorPropFrame *anchorFrame() const { return mAnchorFrame; }
    CoIconButton *commandButton(Command command) const { return mButtons[command]; }

    // The kinds in the order the dialog asks its pages.
    static const QList<int> &pageOrder();

    // At least the width every page needs, which the dock strip takes as its own.
    QSize sizeHint() const override;

    void saveLastStates() override;
    void updateCommandButtons(const QList<EditorObjectItem *> &selection);

    void createNewTextItem() override;
    // One image file chosen in a file dialog.
    void createNewImageItem() override;
    void createNewImageItem(const QString &path) override;
    void createNewImageItem(const QImage &image) override;
    void createNewImageItemFromClipboard() override;
    void createNewImageItems() override;
    void createNewGlassItem() override;
    void createNewStickerItem(QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor) override;
    void createNewShapeVectorItem(QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor) override;
    void createNewSmartItem(QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor) override;
    void createNewFilterItem(QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor) override;
    // The object menu of the selection at a global point; none in create mode or
    // without a selection.
    void showObjectContextMenu(const QPoint &globalPos);
    // The object menu of items (the first is the one its single-object entries act
    // on), run at a global point; enabled false (a hidden object) leaves only
    // deleting and merging to choose.
    void showObjectContextMenu(const QPoint &globalPos, const QList<EditorObjectItem *> &items, bool enabled)
        override;
    // The menu showObjectContextMenu runs, owned by the caller; null without items.
    // Each entry carries its command in "_ctx_cmd" and an argument in "_ctx_subcmd".
    QMenu *createObjectContextMenu(const QList<EditorObjectItem *> &items, bool enabled);
    // Carries out the command of an entry of that menu; globalPos is where the menu
    // opened, where notices show.
    void runObjectContextCommand(QAction *action, const QList<EditorObjectItem *> &items, const QPoint &globalPos);

    // Writes a bitmap to a file the user chooses (JPEG asks for its quality).
    void saveImage(const QImage &image);

    // The object a text template popup applies its choice to, held guarded in the
    // popup's "_item" property; onTextTemplateSelected reads it from its sender.
    static void setTemplateTarget(QObject *popup, EditorObjectItem *item);

public Q_SLOTS:
    void onAnchorChanged();
    void onAngleChanged(double angle);
    void onObjectContextMenuRequested(QPoint globalPos);
    void onCommandButtonClicked();
    void onChangeAngleRequested(double angle);
    void onCommitStateChangeRequested();
    // Applies a saved text template (compact typed JSON of "imageSize" and
    // "object") to the sender's target: options name "text", "style" and
    // "position", comma-joined.
    void onTextTemplateSelected(QString value, QVariant options);

protected:
    bool event(QEvent *event) override;
    bool onRefresh() override;

private:
    EditorObjectItem *_pickerItem(int itemType, QWidget *button, Qt::Alignment buttonAnchor,
        Qt::Alignment popupAnchor);
    void _setBlankIcon(CoIconButton *button, bool blank);

    QString mName;
    QPointer<EditorObjectControlItem> mLayer;
    GraphicsView *mView = nullptr;
    bool mAnchorEnabled = false;
    bool mBasicShapeEnabled = false;
    bool mTextExifMapEnabled = true;
    bool mMergeAllLayersEnabled = true;
    int mMaxNumberOfObject = 0;
    QString mCreateType;
    EditorObjectAnchorPropFrame *mAnchorFrame = nullptr;
    QFrame *mCommandFrame = nullptr;
    CoIconButton *mButtons[CommandCount] = {};
    QHash<int, EditorObjectPropFrame *> mPages;
};
