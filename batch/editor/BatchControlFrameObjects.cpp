// The insert group of the recipe panel: the eight rows of objects placed over
// every photo, the popup of object kinds opened from an empty row, and the object
// property dialog of the tab's layer, through which objects are made and edited.
#include "BatchControlFrame.h"

#include "BatchControlGroupFrame.h"
#include "BatchControlObjectListFrame.h"
#include "BatchWidget.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSettings.h"
#include "CoToast.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectItem.h"
#include "EditorObjectKindRegistry.h"
#include "EditorObjectLayer.h"
#include "GraphicsView.h"
#include "MimeUtils.h"

#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

const char kObjectKindCommand[] = "_cmd";
const char kObjectKindRow[] = "_index";

// One kind of the popup: command, text key, icon.
struct BatchObjectKind
{
    const char *command;
    const char *text;
    const char *icon;
};

// The popup shows the kinds in this order. A new command also needs a branch in
// batchObjectKindOffered, which answers false for unknown ones, and one in
// onObjectAddButtonClicked, where an unmatched command makes nothing.
const BatchObjectKind kBatchObjectKinds[] = {
    {"sticker", "object/sticker", "object_sticker"}, {"image", "object/image", "object_image"},
    {"figure", "object/figure", "object_figure"},    {"smart", "object/smart", "object_smart"},
    {"filter", "filter/title", "object_mosaic"},      {"text", "object/text", "object_text"},
};

// Whether the dialog can make objects of a kind: its page, and for the kinds that
// are modules of their own their entry in the kind table.
bool batchObjectKindOffered(const QString &command)
{
    using Registry = EditorObjectDialogRegistry;
    auto kind = [](const char *id) { return EditorObjectKindRegistry::hasConstructor(QLatin1String(id)); };
    if (command == QLatin1String("sticker") || command == QLatin1String("image"))
        return Registry::hasPage(EditorObjectItem::ImageItemType);
    if (command == QLatin1String("figure"))
        return Registry::hasPage(EditorObjectItem::ShapeItemType);
    if (command == QLatin1String("smart"))
        return CoSettings::isTesting() && kind("smart") && Registry::hasPage(EditorObjectItem::SmartItemType);
    if (command == QLatin1String("filter"))
        return kind("filter") && Registry::hasPage(EditorObjectItem::FilterItemType);
    if (command == QLatin1String("text"))
        return Registry::hasPage(EditorObjectItem::TextItemType);
    return false;
}

} // namespace

// Builds the content of the group and returns it without a parent, so the caller has to take it
// over. mObjectLayer must be set before, as the list is built on it and its itemAdded signal is
// connected here.
QFrame *BatchControlFrame::_buildInsert()
{
    auto *frame = new QFrame;
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    mObjectList = new BatchControlObjectListFrame(mObjectLayer, frame);
    grid->addWidget(mObjectList, 0, 0);
    connect(mObjectList, &BatchControlObjectListFrame::changed, this, &BatchControlFrame::onObjectChanged);
    // Slots run in the order they were connected, so onObjectChanged has brought the group's mark
    // up to date before recipeModified reaches its receivers.
    connect(mObjectList, &BatchControlObjectListFrame::changed, this, &BatchControlFrame::recipeModified);
    connect(mObjectList, &BatchControlObjectListFrame::addRequested, this, &BatchControlFrame::onObjectAddRequested);
    connect(mObjectLayer, &EditorObjectLayer::itemAdded, this, &BatchControlFrame::onObjectItemAdded);
    return frame;
}

void BatchControlFrame::updateObjectView()
{
    if (mInsertGroup && mObjectList)
        mInsertGroup->setModified(mObjectList->visibleObjectCount() > 0);
}

void BatchControlFrame::onObjectChanged()
{
    updateObjectView();
}

// Makes the dialog on first use and keeps it in mPropertyDialog for later calls. The result is
// null without a layer, without a registered factory or when the factory yields nothing, so
// callers test it; a failed attempt is repeated on the next call.
EditorObjectPropertyDialogBase *BatchControlFrame::propertyDialog()
{
    if (mPropertyDialog || !mObjectLayer)
        return mPropertyDialog;
    const EditorObjectDialogRegistry::DialogFactory &factory = EditorObjectDialogRegistry::dialogFactory();
    if (!factory)
        return nullptr;
    mPropertyDialog = factory(mObjectLayer, QStringLiteral("Batch"), window());
    if (!mPropertyDialog)
        return nullptr;
    mPropertyDialog->setProperty("_border", true);
    mPropertyDialog->setAnchorEnabled(true);
    mPropertyDialog->setBasicShapeEnabled(true);
    mPropertyDialog->setMergeAllLayersEnabled(false);
    // The limit equals the number of rows, since _placeNewObject deletes an object that finds no
    // row.
    mPropertyDialog->setMaxNumberOfObject(BatchControlObjectListFrame::RowCount);
    mPropertyDialog->hide();
    return mPropertyDialog;
}

void BatchControlFrame::refreshPropertyDialog()
{
    if (!mPropertyDialog)
        return;
    mPropertyDialog->setAnchor(_panelParent(), Qt::AlignLeft | Qt::AlignTop, QPointF(0, 0), QPoint(0, 0));
    if (mPropertyDialog->refresh() && mObjectList) {
        mObjectList->setModified(true);
        Q_EMIT recipeModified();
    }
}

void BatchControlFrame::onObjectSelectionChanged(const QList<EditorObjectItem *> &items)
{
    // An empty selection is no reason to make the dialog, but one that already exists still has to
    // be refreshed for it. While mUpdating is set, selection changes are ignored.
    if (mUpdating || (items.isEmpty() && !mPropertyDialog))
        return;
    if (!propertyDialog())
        return;
    refreshPropertyDialog();
}

void BatchControlFrame::onObjectAddRequested(CoIconButton *button, int index)
{
    _clearObjectSelection();
    // The dialog is made before the popup is built: where it cannot be had, no popup opens, rather
    // than one whose buttons do nothing.
    if (!button || !propertyDialog())
        return;
    if (mObjectPopup)
        mObjectPopup->close();

    auto *content = new QFrame;
    content->setProperty("_listPopup", true);
    content->setMinimumWidth(180);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The buttons share one slot, so each carries its command and row as properties. The button is
    // returned because the clipboard entry is enabled or disabled afterwards.
    auto addKind = [&](const char *command, const char *text, const char *icon) {
        auto *kind = new CoIconButton(QLatin1String(icon), content);
        kind->setObjectName(QLatin1String(command) + QStringLiteral("Button"));
        kind->setIconModeBox();
        kind->setText(tr(text));
        kind->setProperty(kObjectKindCommand, QLatin1String(command));
        kind->setProperty(kObjectKindRow, index);
        connect(kind, &CoIconButton::clicked, this, &BatchControlFrame::onObjectAddButtonClicked);
        layout->addWidget(kind);
        return kind;
    };
    for (const BatchObjectKind &kind : kBatchObjectKinds) {
        if (batchObjectKindOffered(QLatin1String(kind.command)))
            addKind(kind.command, kind.text, kind.icon);
    }
    layout->addSpacing(4);
    auto *separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);
    layout->addSpacing(4);
    CoIconButton *clipboard = addKind("clipboard", "clipboard/fromclipboard", "object_clipboard");
    // Judged once, as the popup is built. Either content will do, since _pasteObject tries an
    // object package first and then falls back to a plain image.
    clipboard->setEnabled(MimeUtils::hasImageInClipboard(false)
                          || MimeUtils::hasMimeTypeInClipboard(QLatin1String(EditorObjectLayer::ObjectMimeType)));

    auto *popup = new CoPopup(window(), Qt::Popup);
    popup->setObjectName(QStringLiteral("objectKindPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonEnabled(false);
    popup->setContentWidget(content);
    popup->setAnchorWidget(button, Qt::AlignRight | Qt::AlignTop, Qt::AlignLeft | Qt::AlignTop, 0);
    mObjectPopup = popup;
    popup->show();
}

void BatchControlFrame::onObjectAddButtonClicked()
{
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (!button)
        return;
    // WA_DeleteOnClose destroys the popup by deleteLater, so the button is still there to be read
    // and to serve as anchor in the rest of this slot.
    if (auto *popup = qobject_cast<CoPopup *>(button->window()))
        popup->close();
    const QString command = button->property(kObjectKindCommand).toString();
    bool ok = false;
    const int index = button->property(kObjectKindRow).toInt(&ok);
    // toInt gives 0 for a missing property, which would pass for the first row; ok tells the two
    // apart. With eight rows the indexes 0 to 7 go through.
    if (!ok || index < 0 || index >= BatchControlObjectListFrame::RowCount || !mObjectList)
        return;
    EditorObjectPropertyDialogBase *dialog = propertyDialog();
    if (!dialog)
        return;

    // The dialog puts what it makes on the layer before it returns (the pickers
    // wait for their answer); the row takes the object that arrives meanwhile.
    mPendingObjectRow = index;
    const Qt::Alignment buttonAnchor = Qt::AlignRight | Qt::AlignTop;
    const Qt::Alignment popupAnchor = Qt::AlignRight | Qt::AlignBottom;
    if (command == QLatin1String("sticker")) {
        CoFix::fixHover(button);
        dialog->createNewStickerItem(button, buttonAnchor, popupAnchor);
    } else if (command == QLatin1String("figure")) {
        CoFix::fixHover(button);
        dialog->createNewShapeVectorItem(button, buttonAnchor, popupAnchor);
    } else if (command == QLatin1String("smart")) {
        CoFix::fixHover(button);
        dialog->createNewSmartItem(button, buttonAnchor, popupAnchor);
    } else if (command == QLatin1String("filter")) {
        CoFix::fixHover(button);
        dialog->createNewFilterItem(button, buttonAnchor, popupAnchor);
    } else if (command == QLatin1String("image")) {
        dialog->createNewImageItem();
    } else if (command == QLatin1String("text")) {
        dialog->createNewTextItem();
    } else if (command == QLatin1String("clipboard")) {
        _pasteObject(index);
    }
    // A picker that was cancelled has added nothing, so the row is still pending here. Without the
    // reset, the next object added to the layer in some other way would land in this row.
    mPendingObjectRow = -1;
}

// Tries the clipboard as an object first. If that gives no item, a package that is present ends in
// a message, and without one the dialog makes an image from the clipboard, which reaches the row
// through onObjectItemAdded.
void BatchControlFrame::_pasteObject(int index)
{
    const QMimeData *data = MimeUtils::clipboardMimeData();
    const bool package = MimeUtils::hasMimeTypeInClipboard(QLatin1String(EditorObjectLayer::ObjectMimeType));
    // A pasted object is centred before it is anchored and listed here.
    mPendingObjectRow = -1;
    EditorObjectItem *item = mObjectLayer->pasteItemFromClipboard(data, nullptr);
    if (item) {
        item->setCenter(QPointF(0, 0));
        mObjectLayer->syncSelection();
        _placeNewObject(index, item);
        return;
    }
    if (package) {
        // A package is there but could not be read: nothing is added.
        QWidget *view = mOwner && mOwner->graphicsView() ? static_cast<QWidget *>(mOwner->graphicsView()) : this;
        CoToast::showMessage(CoToast::centerOfWidget(view), tr("error/unsupportedformat"), true, 0);
        return;
    }
    mPendingObjectRow = index;
    if (EditorObjectPropertyDialogBase *dialog = propertyDialog())
        dialog->createNewImageItemFromClipboard();
}

void BatchControlFrame::onObjectItemAdded(EditorObjectItem *item, bool clone)
{
    // Lets through just an object that a row is waiting for: clones, additions while mUpdating is
    // set and objects made without a pending row are left alone.
    if (clone || !item || mPendingObjectRow < 0 || mUpdating)
        return;
    const int index = mPendingObjectRow;
    // Cleared before placing, so one request fills one row. With row 3 pending, the first object
    // goes there; a second one arriving before the dialog returns finds -1 and is skipped.
    mPendingObjectRow = -1;
    _placeNewObject(index, item);
}

// Gives the object an anchor if it has none, makes it visible and lists it. If index is 2 but row
// 2 has been filled and row 4 is the lowest empty one, it goes to row 4. With no empty row the
// item is deleted, so callers must not use it after this call.
void BatchControlFrame::_placeNewObject(int index, EditorObjectItem *item)
{
    if (item->anchor() == EditorObjectItem::NoAnchor)
        item->setAnchor(EditorObjectItem::anchorFromId(QStringLiteral("middle-center")));
    item->setVisible(true);
    // The row was empty when it asked; should it be taken meanwhile, the lowest
    // empty row takes the object.
    const int row = mObjectList->itemAt(index) ? mObjectList->firstEmptyRow() : index;
    // An object without a row would be drawn on every photo out of the user's reach.
    if (row >= 0)
        mObjectList->addItem(row, item);
    else
        mObjectLayer->deleteItem(item);
}
