/*
 * Runs the object dialog as a hub between the layer, its selection and one settings page per
 * object kind. onRefresh() reads the layer's touch mode and selection, hides the pages and shows
 * the one that fits, which propFrame() makes on demand and keeps in mPages. Requests from a page
 * go to the view or the layer, and the layer's angle and anchor changes come back to the pages.
 * The create methods leave create mode before they ask a page for a new object. The rest saves a
 * bitmap, applies text templates and clears the selection on closing.
 */
#include "EditorObjectPropertyDialog.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "CoSaveFailure.h"
#include "CoStandardPaths.h"
#include "EditorObjectAnchorPropFrame.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectFilterPropFrame.h"
#include "EditorObjectGlassPropFrame.h"
#include "EditorObjectImagePropFrame.h"
#include "EditorObjectItem.h"
#include "EditorObjectPropFrame.h"
#include "EditorObjectShapeItem.h"
#include "EditorObjectShapePropFrame.h"
#include "EditorObjectSmartPropFrame.h"
#include "EditorObjectTextItem.h"
#include "EditorObjectTextPropFrame.h"
#include "FS.h"
#include "GraphicsView.h"
#include "IMGImage.h"
#include "JpegQualityDialog.h"
#include "JsonConverter.h"
#include "SaveUtils.h"
#include "ShowInFinderDialog.h"
#include "WidgetUtil.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

// Dynamic property that keeps a command button's icon name, so that _setBlankIcon() can bring the
// icon back after it was blanked.
const char *const kIconNameProperty = "_iconName";
// The dock strip takes its width from the dialog's size hint when docking, before
// any page exists: wide enough for every page.
constexpr int kObjectDialogWidth = 360;
// Dynamic property on a template popup that holds the text object the popup was opened for.
const char *const kTemplateItemProperty = "_item";

struct CommandButtonSpec {
    const char *icon;
    const char *tip;
};

// Indexed by the Command values: entry i becomes mButtons[i], so the order here must match the
// enum, with RotateRight last. The More button has no entry and is made separately.
const CommandButtonSpec kCommandButtons[] = {
    { "common_delete", QT_TRANSLATE_NOOP("EditorObjectPropertyDialog", "delete") },
    { "object_layer_duplicate", QT_TRANSLATE_NOOP("EditorObjectPropertyDialog", "filecopy/duplicate") },
    { "object_layer_forward", QT_TRANSLATE_NOOP("EditorObjectPropertyDialog", "object/bringforward") },
    { "object_layer_backward", QT_TRANSLATE_NOOP("EditorObjectPropertyDialog", "object/sendbackward") },
    { "common_rotate270", nullptr },
    { "common_rotate90", nullptr },
};

// The help topic shown in the title for a kind's page.
QString objectHelpTopic(int itemType)
{
    switch (itemType) {
    case EditorObjectItem::TextItemType:
        return QStringLiteral("editor_text");
    case EditorObjectItem::GlassItemType:
        return QStringLiteral("editor_magnifier");
    default:
        return QString();
    }
}

// The factor that fits a template saved on an image of savedSize to one of
// currentSize; 1 where the saved size is damaged (zero, negative or not finite).
double templateScale(const QSizeF &savedSize, const QSizeF &currentSize, bool *same)
{
    // Just the current size is rounded, so an image of 1999.6 by 1000 counts as the same as a
    // saved 2000 by 1000.
    const double w = std::round(currentSize.width());
    const double h = std::round(currentSize.height());
    const double iw = savedSize.width();
    const double ih = savedSize.height();
    *same = w == iw && h == ih;
    // Written as !(x > 0) rather than x <= 0 so that NaN is caught as well.
    if (*same || !(iw > 0) || !(ih > 0) || !std::isfinite(iw) || !std::isfinite(ih))
        return 1;
    // The smaller ratio keeps the template inside the image: saved at 1000 x 500 and applied to
    // 2000 x 2000, the ratios are 2 and 4 and the factor is 2. An extremely small or large saved
    // size can still give an infinite or zero ratio, which the next line turns into 1.
    const float factor = std::min(float(w / iw), float(h / ih));
    return std::isfinite(factor) && factor > 0 ? double(factor) : 1;
}

// A point read from a template, or none when it is not a usable coordinate.
bool templatePoint(const QVariant &value, QPointF *point)
{
    const QPointF p = value.toPointF();
    // The limit is the one objects use for coordinates in their saved state. NaN needs its own
    // test, since comparing it with the limit is false.
    const double limit = EditorObjectItem::kMaxStateCoordinate;
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || std::abs(p.x()) > limit || std::abs(p.y()) > limit)
        return false;
    *point = p;
    return true;
}

// Runs during static initialization and enters the dialog in the registry, so code that knows just
// the registry can open it. The constant exists to trigger the lambda; its value is not used.
[[maybe_unused]] const bool registeredObjectPropertyDialog = [] {
    EditorObjectDialogRegistry::setDialogFactory(
        [](EditorObjectLayer *layer, const QString &name, QWidget *parent) -> EditorObjectPropertyDialogBase * {
            // A layer of another class gives null instead of a dialog.
            auto *objects = qobject_cast<EditorObjectControlItem *>(layer);
            return objects ? new EditorObjectPropertyDialog(objects, name, parent) : nullptr;
        });
    EditorObjectDialogRegistry::setPageQuery(
        [](int itemType) { return EditorObjectPropFrameRegistry::hasFactory(itemType); });
    return true;
}();

} // namespace

// Lets a QVariant, and so a dynamic property, carry the guarded pointer that setTemplateTarget()
// stores.
Q_DECLARE_METATYPE(QPointer<QObject>)

EditorObjectPropertyDialog::EditorObjectPropertyDialog(
    EditorObjectControlItem *layer, const QString &name, QWidget *parent)
    : EditorObjectPropertyDialogBase(parent)
    , mName(name)
    , mLayer(layer)
    , mView(layer ? layer->graphicsView() : nullptr)
{
    mAnchorFrame = new EditorObjectAnchorPropFrame(this);
    mAnchorFrame->setVisible(mAnchorEnabled);
    contentLayout()->addWidget(mAnchorFrame);

    mCommandFrame = new QFrame(this);
    auto *row = new QHBoxLayout(mCommandFrame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int i = 0; i < RotateRight + 1; ++i) {
        const CommandButtonSpec &spec = kCommandButtons[i];
        auto *button = new CoIconButton(QLatin1String(spec.icon), mCommandFrame);
        button->setIconModeBox();
        button->setStyleSheet(QStringLiteral("qproperty-iconPosition: iconTop;"));
        button->setProperty(kIconNameProperty, QLatin1String(spec.icon));
        if (spec.tip)
            button->setToolTip(tr(spec.tip));
        // The command buttons share one slot, which finds the pressed one by comparing sender()
        // with mButtons.
        connect(button, &CoIconButton::clicked, this, &EditorObjectPropertyDialog::onCommandButtonClicked);
        row->addWidget(button);
        mButtons[i] = button;
    }
    row->addSpacing(8);
    auto *more = new CoIconButton(mCommandFrame);
    more->setText(QStringLiteral("..."));
    more->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(more, &CoIconButton::clicked, this, &EditorObjectPropertyDialog::onCommandButtonClicked);
    row->addWidget(more);
    mButtons[More] = more;
    contentLayout()->addWidget(mCommandFrame);

    if (layer) {
        connect(layer, &EditorObjectControlItem::anchorChanged, this, &EditorObjectPropertyDialog::onAnchorChanged);
        connect(layer, &EditorObjectControlItem::angleChanged, this, &EditorObjectPropertyDialog::onAngleChanged);
        connect(layer, &EditorObjectControlItem::objectContextMenuRequested, this,
            &EditorObjectPropertyDialog::onObjectContextMenuRequested);
    }
    // No page exists yet at this point; propFrame() does the same for each page it makes.
    WidgetUtil::setNoFocusChildren(mAnchorFrame);
}

EditorObjectPropertyDialog::~EditorObjectPropertyDialog() = default;

const QList<int> &EditorObjectPropertyDialog::pageOrder()
{
    // Besides giving the order in which pages are visited, this list decides which kinds
    // onRefresh() accepts: a kind with a factory but no entry here is still shown without a page.
    static const QList<int> order { EditorObjectItem::TextItemType, EditorObjectItem::ImageItemType,
        EditorObjectItem::ShapeItemType, EditorObjectItem::SmartItemType, EditorObjectItem::FilterItemType,
        EditorObjectItem::GlassItemType };
    return order;
}

QSize EditorObjectPropertyDialog::sizeHint() const
{
    const QSize hint = EditorObjectPropertyDialogBase::sizeHint();
    // A floor, not a fixed width: a base hint of 300 becomes 360, while 420 stays 420.
    return QSize(std::max(kObjectDialogWidth, hint.width()), hint.height());
}

void EditorObjectPropertyDialog::setAnchorEnabled(bool enabled)
{
    mAnchorEnabled = enabled;
    mAnchorFrame->setVisible(enabled);
}

void EditorObjectPropertyDialog::setBasicShapeEnabled(bool enabled)
{
    // The flag is stored even when the page does not exist yet, because propFrame() hands it to
    // the page when it makes one. The EXIF map flag below works the same way.
    mBasicShapeEnabled = enabled;
    if (auto *shape = qobject_cast<EditorObjectShapePropFrame *>(existingPropFrame(EditorObjectItem::ShapeItemType)))
        shape->setBasicShapeEnabled(enabled);
}

void EditorObjectPropertyDialog::setTextExifMapEnabled(bool enabled)
{
    mTextExifMapEnabled = enabled;
    if (auto *text = qobject_cast<EditorObjectTextPropFrame *>(existingPropFrame(EditorObjectItem::TextItemType)))
        text->setExifMapEnabled(enabled);
}

void EditorObjectPropertyDialog::setMergeAllLayersEnabled(bool enabled)
{
    mMergeAllLayersEnabled = enabled;
}

void EditorObjectPropertyDialog::setMaxNumberOfObject(int count)
{
    mMaxNumberOfObject = count;
}

void EditorObjectPropertyDialog::setCreateType(const QString &type)
{
    mCreateType = type;
}

void EditorObjectPropertyDialog::exitCreateMode()
{
    // Touch mode 0 is the create mode that onRefresh() tests for; any other value means the
    // selection is being edited.
    if (mLayer)
        mLayer->setTouchMode(1);
}

EditorObjectPropFrame *EditorObjectPropertyDialog::propFrame(int itemType)
{
    // Each kind gets at most one page, and later calls return the same one with its controls as
    // they were. A failed creation is not stored, so a factory entered later is still found by the
    // next call.
    if (EditorObjectPropFrame *page = mPages.value(itemType))
        return page;
    EditorObjectPropFrame *page = EditorObjectPropFrameRegistry::create(itemType, mName, this);
    if (!page)
        return nullptr;
    if (page->layout())
        page->layout()->setContentsMargins(0, 0, 0, 4);
    if (auto *text = qobject_cast<EditorObjectTextPropFrame *>(page))
        text->setExifMapEnabled(mTextExifMapEnabled);
    if (auto *shape = qobject_cast<EditorObjectShapePropFrame *>(page))
        shape->setBasicShapeEnabled(mBasicShapeEnabled);
    // Stays hidden until onRefresh() has given it an object, so asking for a page just to create
    // something does not show its controls too early.
    page->hide();
    WidgetUtil::setNoFocusChildren(page);
    // Fast rendering concerns the view alone and is wired straight to it. Undo steps and turns go
    // through slots of the dialog, which check that the layer still exists.
    if (mView) {
        connect(page, &EditorObjectPropFrame::requestEnterFastMode, mView, &GraphicsView::enterFastMode);
        connect(page, &EditorObjectPropFrame::requestLeaveFastMode, mView, &GraphicsView::leaveFastMode);
    }
    connect(page, &EditorObjectPropFrame::requestCommitStateChange, this,
        &EditorObjectPropertyDialog::onCommitStateChangeRequested);
    connect(page, &EditorObjectPropFrame::requestChangeAngle, this,
        &EditorObjectPropertyDialog::onChangeAngleRequested);
    contentLayout()->addWidget(page);
    mPages.insert(itemType, page);
    return page;
}

EditorObjectTextPropFrame *EditorObjectPropertyDialog::textPropFrame()
{
    return qobject_cast<EditorObjectTextPropFrame *>(propFrame(EditorObjectItem::TextItemType));
}

EditorObjectGlassPropFrame *EditorObjectPropertyDialog::glassPropFrame()
{
    return qobject_cast<EditorObjectGlassPropFrame *>(propFrame(EditorObjectItem::GlassItemType));
}

EditorObjectImagePropFrame *EditorObjectPropertyDialog::imagePropFrame()
{
    return qobject_cast<EditorObjectImagePropFrame *>(propFrame(EditorObjectItem::ImageItemType));
}

EditorObjectFilterPropFrame *EditorObjectPropertyDialog::filterPropFrame()
{
    return qobject_cast<EditorObjectFilterPropFrame *>(propFrame(EditorObjectItem::FilterItemType));
}

EditorObjectShapePropFrame *EditorObjectPropertyDialog::shapePropFrame()
{
    return qobject_cast<EditorObjectShapePropFrame *>(propFrame(EditorObjectItem::ShapeItemType));
}

EditorObjectSmartPropFrame *EditorObjectPropertyDialog::smartPropFrame()
{
    return qobject_cast<EditorObjectSmartPropFrame *>(propFrame(EditorObjectItem::SmartItemType));
}

// Visits just the pages made so far; a kind whose page was never needed has nothing new to save,
// and no page is made for it here.
void EditorObjectPropertyDialog::saveLastStates()
{
    for (int type : pageOrder())
        if (EditorObjectPropFrame *page = mPages.value(type))
            page->saveLastState();
}

// Returns false when there is nothing to show. The buttons are updated and the old page is hidden
// before the first of those exits after the layer check, so no stale page is left behind.
bool EditorObjectPropertyDialog::onRefresh()
{
    if (!mLayer)
        return false;
    const QList<EditorObjectItem *> selection = mLayer->selectedItemList();
    updateCommandButtons(selection);
    // Unbound first and bound again below just for a single selected object, so with none or
    // several selected the anchor controls do not edit the previous one.
    if (mAnchorEnabled)
        mAnchorFrame->setItem(nullptr);
    for (EditorObjectPropFrame *page : qAsConst(mPages))
        page->hide();

    if (mLayer->touchMode() != 0) {
        if (selection.isEmpty())
            return false;
        // Several objects get a title and the command buttons but no page, since a page edits a
        // single object.
        if (selection.size() > 1) {
            setTitle(tr("object/figureselect"), QString());
            return true;
        }
        EditorObjectItem *item = selection.first();
        if (mAnchorEnabled)
            mAnchorFrame->setItem(item);
        const int type = item->type();
        if (!pageOrder().contains(type))
            return false;
        EditorObjectPropFrame *page = propFrame(type);
        if (!page)
            return false;
        // The object is bound before the page is shown, so the page never appears with the values
        // of the previous object.
        page->setItem(item);
        page->show();
        setTitle(item->itemName(), objectHelpTopic(type));
        return true;
    }

    // Create mode: the page of the shape being drawn edits the reference shape the
    // next drawn one copies. Without a reference there is nothing to edit, and the
    // layer draws no copy of a stale one.
    if (!mCreateType.startsWith(QLatin1String("shape:")))
        return false;
    EditorObjectShapePropFrame *page = shapePropFrame();
    // mid(6) cuts off the six characters of "shape:", so "shape:abc" asks the page for the
    // reference shape "abc".
    EditorObjectShapeItem *reference = page ? page->refItem(mCreateType.mid(6)) : nullptr;
    mLayer->setRefItem(QStringLiteral("shape"), reference);
    if (!reference)
        return false;
    page->setItem(reference);
    page->show();
    setTitle(reference->itemName(), QString());
    return true;
}

// A blanked button keeps its place in the row and just loses its picture. The name is set again
// only when the button has none, so repeated calls with blank false leave the icon alone.
void EditorObjectPropertyDialog::_setBlankIcon(CoIconButton *button, bool blank)
{
    if (blank) {
        QPixmap empty(24, 24);
        empty.fill(Qt::transparent);
        button->setIconPixmap(empty, empty, QSize());
    } else if (button->iconName().isEmpty()) {
        button->setIconName(button->property(kIconNameProperty).toString());
    }
}

void EditorObjectPropertyDialog::updateCommandButtons(const QList<EditorObjectItem *> &selection)
{
    // In create mode, or without a layer, n is 0 and every command is disabled, even if objects
    // are still selected.
    const int n = mLayer && mLayer->touchMode() != 0 ? selection.size() : 0;
    const bool any = n > 0;
    const int all = mLayer ? mLayer->activeItemList(false).size() : 0;
    // The copies must fit under the limit: with a limit of 10 and 8 active objects, 2 selected
    // ones may be duplicated (10) but 3 may not (11). A limit of 0 or less means no limit.
    const bool duplicate = any && (mMaxNumberOfObject <= 0 || all + n <= mMaxNumberOfObject);
    // Testing any first matters: it rules out an empty selection, whose last() would be invalid,
    // and a null layer. The comparison relies on the selection being in stacking order, so that
    // its last object is the front one; the next line does the same with the first object and the
    // back.
    const bool forward = any && selection.last() != mLayer->lastActiveItem(true);
    const bool backward = any && selection.first() != mLayer->firstActiveItem(true);
    // A turn is offered for one object at a time, and not for shapes that count as diagonal.
    const bool rotate = n == 1 && !selection.first()->isDiagonalShape();

    mButtons[Delete]->setEnabled(any);
    mButtons[Duplicate]->setEnabled(duplicate);
    mButtons[BringForward]->setEnabled(forward);
    mButtons[SendBackward]->setEnabled(backward);
    for (Command c : { RotateLeft, RotateRight }) {
        mButtons[c]->setEnabled(rotate);
        _setBlankIcon(mButtons[c], !rotate);
    }
    mButtons[More]->setEnabled(any);
}

void EditorObjectPropertyDialog::onCommandButtonClicked()
{
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (!button || !mLayer)
        return;
    CoFix::fixHover(button);
    // Read from the layer at the time of the click, so the command does not depend on what the
    // buttons were last updated for.
    const QList<EditorObjectItem *> selection = mLayer->selectedItemList();
    if (selection.isEmpty())
        return;
    if (button == mButtons[Delete]) {
        mLayer->deleteItems(selection);
    } else if (button == mButtons[Duplicate]) {
        mLayer->cloneItems(selection);
    } else if (button == mButtons[BringForward]) {
        mLayer->changeOrderItems(1);
        // The move can bring the selection to the front or back of the stack, so the order buttons
        // are worked out again right away. The same holds after sending backward.
        updateCommandButtons(mLayer->selectedItemList());
    } else if (button == mButtons[SendBackward]) {
        mLayer->changeOrderItems(-1);
        updateCommandButtons(mLayer->selectedItemList());
    } else if (button == mButtons[RotateLeft]) {
        // A quarter turn to the left is given as 270 degrees, so both buttons use the same call
        // with a positive angle.
        mLayer->rotateItems(270);
    } else if (button == mButtons[RotateRight]) {
        mLayer->rotateItems(90);
    } else if (button == mButtons[More]) {
        // Opens the menu at the lower left corner of the button.
        showObjectContextMenu(button->mapToGlobal(QPoint(0, button->height())));
    }
}

void EditorObjectPropertyDialog::onAnchorChanged()
{
    if (!mAnchorEnabled)
        return;
    mAnchorFrame->refresh();
    for (int type : pageOrder())
        if (EditorObjectPropFrame *page = mPages.value(type))
            page->updateState();
}

// The return half of the angle loop: a page's request goes through onChangeAngleRequested() to the
// layer, and the layer's signal ends here. A page must just show the value, because asking for a
// turn again would start another round.
void EditorObjectPropertyDialog::onAngleChanged(double angle)
{
    for (int type : pageOrder())
        if (EditorObjectPropFrame *page = mPages.value(type))
            page->onAngleChanged(angle);
}

void EditorObjectPropertyDialog::onObjectContextMenuRequested(QPoint globalPos)
{
    showObjectContextMenu(globalPos);
}

void EditorObjectPropertyDialog::onChangeAngleRequested(double angle)
{
    if (mLayer)
        mLayer->setAngleItems(angle);
}

void EditorObjectPropertyDialog::onCommitStateChangeRequested()
{
    if (mLayer)
        mLayer->commitStateChange();
}

// ---- creation ----

void EditorObjectPropertyDialog::createNewTextItem()
{
    // Create mode is left first, here and in the other create methods, because onRefresh() would
    // otherwise look for a reference shape instead of showing the new object.
    exitCreateMode();
    if (EditorObjectTextPropFrame *page = textPropFrame())
        page->createNewItem(mLayer);
}

// Common path of the kinds chosen in a popup. The result is null when the kind has no page or the
// page made no object; the callers below ignore it, since the page itself adds the object to the
// layer.
EditorObjectItem *EditorObjectPropertyDialog::_pickerItem(
    int itemType, QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor)
{
    exitCreateMode();
    EditorObjectPropFrame *page = propFrame(itemType);
    return page ? page->createNewItem(mLayer, button, buttonAnchor, popupAnchor) : nullptr;
}

void EditorObjectPropertyDialog::createNewStickerItem(
    QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor)
{
    _pickerItem(EditorObjectItem::ImageItemType, button, buttonAnchor, popupAnchor);
}

void EditorObjectPropertyDialog::createNewShapeVectorItem(
    QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor)
{
    _pickerItem(EditorObjectItem::ShapeItemType, button, buttonAnchor, popupAnchor);
}

void EditorObjectPropertyDialog::createNewSmartItem(
    QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor)
{
    _pickerItem(EditorObjectItem::SmartItemType, button, buttonAnchor, popupAnchor);
}

void EditorObjectPropertyDialog::createNewFilterItem(
    QWidget *button, Qt::Alignment buttonAnchor, Qt::Alignment popupAnchor)
{
    _pickerItem(EditorObjectItem::FilterItemType, button, buttonAnchor, popupAnchor);
}

void EditorObjectPropertyDialog::createNewImageItem()
{
    exitCreateMode();
    if (EditorObjectImagePropFrame *page = imagePropFrame())
        page->createNewItem(mLayer);
}

// The overloads differ only in what they hand to the image page, here a file path and below a
// decoded image.
void EditorObjectPropertyDialog::createNewImageItem(const QString &path)
{
    exitCreateMode();
    if (EditorObjectImagePropFrame *page = imagePropFrame())
        page->createNewItem(mLayer, path);
}

void EditorObjectPropertyDialog::createNewImageItem(const QImage &image)
{
    exitCreateMode();
    if (EditorObjectImagePropFrame *page = imagePropFrame())
        page->createNewItem(mLayer, image);
}

void EditorObjectPropertyDialog::createNewImageItemFromClipboard()
{
    exitCreateMode();
    if (EditorObjectImagePropFrame *page = imagePropFrame())
        page->createNewItemFromClipboard(mLayer);
}

void EditorObjectPropertyDialog::createNewImageItems()
{
    exitCreateMode();
    if (EditorObjectImagePropFrame *page = imagePropFrame())
        page->createNewItems(mLayer);
}

void EditorObjectPropertyDialog::createNewGlassItem()
{
    exitCreateMode();
    if (EditorObjectGlassPropFrame *page = glassPropFrame())
        page->createNewItem(mLayer);
}

// ---- saving a bitmap ----

void EditorObjectPropertyDialog::saveImage(const QImage &image)
{
    QString path;
    QString format;
    if (!SaveUtils::getSaveImageFileName(this, QString(), CoStandardPaths::pictures(), QStringLiteral("image.png"),
            QString(), path, format))
        return;
    // Stays -1 for formats other than jpeg, for which no quality is asked.
    int quality = -1;
    if (format == QLatin1String("jpeg")) {
        JpegQualityDialog dialog(mView);
        dialog.setQuality(95);
        // Cancelling the quality dialog ends the save before anything is written.
        dialog.setImage(image);
        if (dialog.exec() != QDialog::Accepted)
            return;
        quality = dialog.quality();
    }
    IMG::Image out;
    out.setQImage(image);
    // Drops any failure left by an earlier write, so that tellWriteFailure() below can speak only
    // of this one.
    FS::clearWriteFailure();
    if (out.writeFile(path, format, quality)) {
        auto *notice = new ShowInFinderDialog(path, mView);
        notice->exec();
        notice->deleteLater();
    } else if (!CoSaveFailure::tellWriteFailure(this, path)) {
        // The general message is the fallback for when tellWriteFailure() returns false, so the
        // user does not get two messages for one failure.
        QMessageBox box(QMessageBox::NoIcon, QString(), tr("msg/failedtosave"), QMessageBox::Ok, this);
        box.exec();
    }
}

// ---- text templates ----

void EditorObjectPropertyDialog::setTemplateTarget(QObject *popup, EditorObjectItem *item)
{
    // A guarded pointer is stored, so it reads as null once the object is deleted while the popup
    // is still open.
    if (popup)
        popup->setProperty(kTemplateItemProperty, QVariant::fromValue(QPointer<QObject>(item)));
}

// Applies the chosen parts of a saved template to the popup's text object. Without the style, just
// text and position are set; with it, the whole saved state is restored and the parts not chosen
// are put back. Both ways work with the anchor off and attach it at the end.
void EditorObjectPropertyDialog::onTextTemplateSelected(QString value, QVariant options)
{
    QObject *popup = sender();
    if (!popup || !mLayer)
        return;
    // The popup is not modal: its object may have been deleted or taken off the
    // layer meanwhile, and is then left alone.
    auto *item = qobject_cast<EditorObjectTextItem *>(
        popup->property(kTemplateItemProperty).value<QPointer<QObject>>().data());
    if (!item || !mLayer->isActiveItem(item))
        return;
    const QString parts = options.toString();
    // The parts are found by substring, so "text,position" turns on those two and leaves the style
    // alone.
    const bool text = parts.contains(QLatin1String("text"));
    const bool style = parts.contains(QLatin1String("style"));
    const bool position = parts.contains(QLatin1String("position"));
    if (!text && !style && !position)
        return;

    const QVariantMap saved = JsonConverter::jsonStringToMap(value, nullptr);
    QVariantMap object = saved.value(QStringLiteral("object")).toMap();
    const QSizeF imageSize = saved.value(QStringLiteral("imageSize")).toSizeF();
    const QRectF imageRect = mLayer->imageRect();

    EditorObjectItem::Anchor anchor = EditorObjectItem::NoAnchor;
    if (mAnchorEnabled) {
        // The object keeps its own anchor unless the position is applied and the template names
        // one; a template without an anchor does not remove it.
        anchor = item->anchor();
        if (position) {
            const EditorObjectItem::Anchor named
                = EditorObjectItem::anchorFromId(object.value(QStringLiteral("anchor")).toString());
            if (named != EditorObjectItem::NoAnchor)
                anchor = named;
        }
    }

    bool same = false;
    const double factor = templateScale(imageSize, imageRect.size(), &same);
    if (!style) {
        // Taken off so that the anchor has no say while text and position change; it is attached
        // again below when anchors are enabled.
        item->setAnchor(EditorObjectItem::NoAnchor);
        if (text)
            item->setText(object.value(QStringLiteral("text")).toString());
        QPointF pos;
        // The position is scaled with the image: (100, 50) with a factor of 2 becomes (200, 100).
        // An unusable position leaves the object where it is.
        if (position && templatePoint(object.value(QStringLiteral("pos")), &pos))
            item->setPos(same ? pos : pos * factor);
    } else {
        // Restoring the state replaces both text and position, so they are read beforehand and put
        // back if they were not chosen.
        const QPointF keptPos = item->pos();
        const QString keptText = item->text();
        // Overwrites the anchor data in the saved state, so that restoring places the object by
        // its plain position and not relative to the image the template was saved on.
        object.insert(QStringLiteral("anchor"), EditorObjectItem::idOfAnchor(EditorObjectItem::NoAnchor));
        object.insert(QStringLiteral("anchorX"), 0);
        object.insert(QStringLiteral("anchorY"), 0);
        object.insert(QStringLiteral("anchorRefRect"), imageRect);
        item->restoreState(object, EditorObjectItem::StateType::Project);
        // Scaling comes before the kept text and position are put back, so a kept position is not
        // scaled along with the style.
        if (!same)
            item->scaleTo(factor);
        if (!text)
            item->setText(keptText);
        if (!position)
            item->setPos(keptPos);
    }
    if (mAnchorEnabled) {
        // Setting the anchor may move the object, so the position is held across the call and set
        // again. The offset is updated last, when both anchor and position are final; otherwise it
        // would describe a place the object has left.
        const QPointF kept = item->pos();
        item->setAnchor(anchor);
        item->setPos(kept);
        item->updateAnchorOffset();
    }
    // Committed once after all changes, so that applying a template is a single undo step however
    // many parts it changed.
    mLayer->commitStateChange();
    mLayer->syncSelection();
}

// ---- keys and closing ----

bool EditorObjectPropertyDialog::event(QEvent *event)
{
    // close() sends a Close event that comes back through this method, so Escape also clears the
    // selection by way of the test below.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return true;
    }
    // Clears the selection for any way of closing, then lets the base class handle the event, so
    // the closing itself goes on as usual.
    if (event->type() == QEvent::Close && mLayer)
        mLayer->clearSelection();
    return EditorObjectPropertyDialogBase::event(event);
}
