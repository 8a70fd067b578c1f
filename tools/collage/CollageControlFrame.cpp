/*
 * Stacks the property frame, index bar and template list above the insert button and ties them to
 * the objects on the canvas. Index buttons and scroll position drive each other: a click animates
 * the scroll bar, and a change of its value checks the button of the group now reached. One
 * property dialog, made on first need, serves selection changes and insert commands. Loading a
 * project tries out the objects first, then applies the properties and refills the object layer
 * while mRestoring mutes the selection handler. Pictures come from a clone of the collage with its
 * objects, or from one region painted alone.
 */
#include "CollageControlFrame.h"

#include "CoConfig.h"
#include "CoFix.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoScrollArea.h"
#include "CoStandardPaths.h"
#include "CollageGraphicsItem.h"
#include "CollagePropFrame.h"
#include "CollageTemplate.h"
#include "CollageTemplateListFrame.h"
#include "CollageTemplateRegion.h"
#include "CollageWidget.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectPropertyDialog.h"
#include "IMGImage.h"
#include "MimeUtils.h"
#include "SaveUtils.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace
{

const char kSavePathKey[] = "Collage/SavePath";
const char kSaveFormatKey[] = "Collage/SaveFormat";
const char kJpegQualityKey[] = "Collage/JpegQuality";
const char kGroupProperty[] = "_group";
const char kCommandProperty[] = "_cmd";

// The command serves twice: it prefixes the object name, so "sticker" gives stickerButton, and it
// is the string onObjectAddButtonClicked() branches on. A new row therefore needs a branch there.
// The text is a translation key.
struct CollageInsertEntry {
    const char *command;
    const char *text;
    const char *icon;
};

const CollageInsertEntry kInsertEntries[] = {
    {"sticker", "object/sticker", "object_sticker"},
    {"image", "object/image", "object_image"},
    {"figure", "object/figure", "object_figure"},
    {"text", "object/text", "object_text"},
};

} // namespace

CollageControlFrame::CollageControlFrame(CollageWidget *collage, QWidget *parent)
    : QFrame(parent)
    , mCollage(collage)
    , mObjectLayer(collage->objectControlItem())
{
    setObjectName(QStringLiteral("tabControlArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *middle = new QFrame(this);
    middle->setObjectName(QStringLiteral("middle"));
    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottom"));
    layout->addWidget(middle, 1);
    layout->addWidget(bottom, 0);

    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(0);
    auto *content = new QFrame(middle);
    content->setObjectName(QStringLiteral("content"));
    middleLayout->addWidget(content, 1);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    mPropFrame = new CollagePropFrame(collage, content);
    contentLayout->addWidget(mPropFrame);

    auto *indexBar = new QFrame(content);
    indexBar->setObjectName(QStringLiteral("indexBar"));
    auto *indexLayout = new QHBoxLayout(indexBar);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexLayout->setSpacing(0);
    mIndexButtons = new QButtonGroup(this);
    mIndexButtons->setExclusive(true);
    for (int group = 2; group <= 10; ++group) {
        // Two digits from the group modulo 10: group 2 gives collage_02 and group 10 gives
        // collage_00. The property set below keeps the full number, 10, which the lookups use.
        const QString number = QStringLiteral("%1").arg(group % 10, 2, 10, QLatin1Char('0'));
        auto *button = new CoIconButton(QStringLiteral("collage_") + number, indexBar);
        button->setObjectName(QStringLiteral("indexButton") + QString::number(group));
        button->setCheckable(true);
        button->setIconPosition(CoIconButton::iconTop);
        button->setStyleSheet(
            QStringLiteral("CoIconButton { padding: 0px; margin: 0px; border: none; background: transparent; }"));
        button->setProperty(kGroupProperty, group);
        mIndexButtons->addButton(button);
        indexLayout->addWidget(button);
    }
    contentLayout->addWidget(indexBar);

    auto *container = new QFrame;
    QPalette palette = container->palette();
    palette.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    container->setPalette(palette);
    container->setAutoFillBackground(true);
    // An explicit minimum replaces the one the layout would impose, so the panel can become
    // narrower than its contents ask for.
    container->setMinimumWidth(1);
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    mTemplateList = new CollageTemplateListFrame(collage->graphicsItem(), container);
    containerLayout->addWidget(mTemplateList);
    containerLayout->addStretch(1);
    mScrollArea = new CoScrollArea(Qt::Vertical, content);
    mScrollArea->setObjectName(QStringLiteral("templateScrollArea"));
    mScrollArea->setWidget(container);
    contentLayout->addWidget(mScrollArea, 1);

    // Animating the scroll bar's own value makes it emit valueChanged on the way, so
    // onScrollChanged() moves the checked index button along.
    mScrollAnimation = new QPropertyAnimation(mScrollArea->verticalScrollBar(), "value", this);
    mScrollAnimation->setDuration(300);
    mScrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);

    auto *bottomLayout = new QGridLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setHorizontalSpacing(1);
    bottomLayout->setVerticalSpacing(4);
    mInsertButton = new CoIconButton(QStringLiteral("collage_insert"), bottom);
    mInsertButton->setObjectName(QStringLiteral("insertButton"));
    mInsertButton->setIconModeBox();
    mInsertButton->setStyleSheet(QStringLiteral("qproperty-spacing: 8; qproperty-stretch: stretchOut;"));
    mInsertButton->setText(tr("editor/insert"));
    mInsertButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(mInsertButton, &CoIconButton::clicked, this, &CollageControlFrame::onButtonClicked);
    bottomLayout->addWidget(mInsertButton, 0, 0);

    connect(mScrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CollageControlFrame::onScrollChanged);
    connect(mIndexButtons, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CollageControlFrame::onIndexButtonClicked);
    connect(mObjectLayer, &EditorObjectLayer::selectionChanged, this, &CollageControlFrame::onSelectionChanged);
    connect(mObjectLayer, &EditorObjectLayer::contextMenuRequested, this,
            &CollageControlFrame::contextMenuRequested);

    mTemplateList->setCurrentTemplate(0);
    // Called by hand: a bar still at 0 emits no valueChanged, and without this call no index
    // button would be checked at the start.
    onScrollChanged(0);
}

// ---- index bar ----

void CollageControlFrame::onIndexButtonClicked(QAbstractButton *button)
{
    // Stopped first and started from the bar's present value, so that a click during a running
    // scroll carries on from there without a jump.
    mScrollAnimation->stop();
    mScrollAnimation->setStartValue(mScrollArea->verticalScrollBar()->value());
    mScrollAnimation->setEndValue(mTemplateList->offsetOfGroup(button->property(kGroupProperty).toString()));
    mScrollAnimation->start();
}

void CollageControlFrame::onScrollChanged(int value)
{
    const QVariant group(mTemplateList->groupOfOffset(value));
    QAbstractButton *checked = mIndexButtons->checkedButton();
    if (checked && checked->property(kGroupProperty) == group)
        return;
    for (QAbstractButton *button : mIndexButtons->buttons()) {
        if (button->property(kGroupProperty) == group) {
            // setChecked() does not emit buttonClicked, so following the scroll starts no new
            // animation. A group without a button leaves the former one checked.
            button->setChecked(true);
            return;
        }
    }
}

// ---- objects ----

EditorObjectPropertyDialog *CollageControlFrame::propertyDialog()
{
    if (mPropertyDialog)
        return mPropertyDialog;
    // Made at first need with window() as parent: in the constructor the panel may not be in its
    // final window yet. It starts hidden, and callers decide when it shows.
    mPropertyDialog = new EditorObjectPropertyDialog(mObjectLayer, QStringLiteral("Collage"), window());
    mPropertyDialog->setBasicShapeEnabled(true);
    mPropertyDialog->setTextExifMapEnabled(false);
    mPropertyDialog->setMergeAllLayersEnabled(false);
    mPropertyDialog->hide();
    return mPropertyDialog;
}

void CollageControlFrame::_anchorPropertyDialog()
{
    // Needs an existing dialog: refreshPropertyDialog() makes it beforehand, and
    // processVisibilityChange() returns early without one.
    mPropertyDialog->setAnchor(mCollage, Qt::AlignRight | Qt::AlignTop, QPointF(0.3, 0), QPoint(0, 8));
}

void CollageControlFrame::refreshPropertyDialog()
{
    propertyDialog();
    _anchorPropertyDialog();
    mPropertyDialog->refresh();
}

// ---- projects ----

QVariantMap CollageControlFrame::saveState() const
{
    return mPropFrame->saveState(mObjectLayer->saveProject());
}

bool CollageControlFrame::restoreState(const QVariantMap &state)
{
    // Every object must load before anything changes; the layer itself would
    // skip one it cannot make.
    const QVariant objectValue = state.value(QStringLiteral("object"));
    // A map without the entry is accepted, since toList() then gives an empty list and the loop
    // below does not run; an entry that is there but is no list is refused.
    if (objectValue.isValid() && objectValue.type() != QVariant::List)
        return false;
    for (const QVariant &entry : objectValue.toList()) {
        // A trial object only, freed at the end of its turn; the ones that stay are made by
        // loadProject() below.
        std::unique_ptr<EditorObjectItem> item(mObjectLayer->loadProjectItem(entry, nullptr));
        if (!item)
            return false;
    }
    QVariant objects;
    // The last step that can refuse, hence before the object layer is cleared. It also hands out
    // the objects to load.
    if (!mPropFrame->restoreState(state, objects))
        return false;

    const int index = mTemplateList->findTemplateByName(mCollage->graphicsItem()->collageTemplate()->name());
    mTemplateList->setSelectedIndex(index);
    if (index >= 0) {
        mScrollAnimation->stop();
        mScrollAnimation->setStartValue(mScrollArea->verticalScrollBar()->value());
        mScrollAnimation->setEndValue(mTemplateList->offsetOfIndex(index));
        mScrollAnimation->start();
    }

    // Clearing and loading can change the selection for half-loaded contents, so the handler is
    // muted for both. The flag drops before the final clearSelection(), so a change reported there
    // does reach onSelectionChanged() and can refresh an existing dialog.
    mRestoring = true;
    mObjectLayer->clear();
    mObjectLayer->loadProject(objects);
    mRestoring = false;
    mObjectLayer->clearSelection();
    return true;
}

void CollageControlFrame::processVisibilityChange(bool visible)
{
    // The dialog is a child of the window, not of this panel, so hiding the panel would not hide
    // it. One that was never needed is not made here either.
    if (!mPropertyDialog)
        return;
    if (visible) {
        _anchorPropertyDialog();
        mPropertyDialog->refresh();
    } else {
        mPropertyDialog->hide();
    }
}

void CollageControlFrame::onSelectionChanged(QList<EditorObjectItem *> itemList)
{
    if (mRestoring)
        return;
    // An empty selection is no reason to make the dialog, but an existing one is still refreshed
    // so that it does not go on showing the former objects.
    if (itemList.isEmpty() && !mPropertyDialog)
        return;
    refreshPropertyDialog();
}

void CollageControlFrame::onButtonClicked()
{
    if (sender() != mInsertButton)
        return;
    CoFix::fixHover(mInsertButton);
    mObjectLayer->clearSelection();

    auto *content = new QFrame;
    content->setObjectName(QStringLiteral("insertMenu"));
    content->setProperty("_listPopup", true);
    content->setMinimumWidth(180);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto addEntry = [&](const char *command, const char *text, const char *icon) {
        auto *button = new CoIconButton(QLatin1String(icon), content);
        button->setObjectName(QLatin1String(command) + QStringLiteral("Button"));
        button->setIconModeBox();
        button->setText(tr(text));
        button->setProperty(kCommandProperty, QLatin1String(command));
        connect(button, &CoIconButton::clicked, this, &CollageControlFrame::onObjectAddButtonClicked);
        layout->addWidget(button);
        return button;
    };
    for (const CollageInsertEntry &entry : kInsertEntries)
        addEntry(entry.command, entry.text, entry.icon);
    layout->addSpacing(4);
    auto *separator = new QFrame(content);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);
    layout->addSpacing(4);
    CoIconButton *clipboard = addEntry("clipboard", "clipboard/fromclipboard", "object_clipboard");
    clipboard->setEnabled(MimeUtils::hasImageInClipboard(false) ||
                          MimeUtils::hasMimeTypeInClipboard(QLatin1String(EditorObjectLayer::ObjectMimeType)));

    auto *popup = new CoPopup(window(), Qt::Popup);
    popup->setObjectName(QStringLiteral("insertPopup"));
    // The popup is deleted when it closes, so the next click builds a new one and checks the
    // clipboard again.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonEnabled(false);
    popup->setContentWidget(content);
    popup->setAnchorWidget(mInsertButton, Qt::AlignLeft | Qt::AlignTop, Qt::AlignLeft | Qt::AlignBottom, 0);
    popup->show();
}

void CollageControlFrame::onObjectAddButtonClicked()
{
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (!button)
        return;
    // The clicked button sits inside the popup, which is deleted on close. Qt defers that deletion
    // to the event loop, so the button can still be read below in this call. The choosers are
    // anchored to mInsertButton instead, because it outlives the popup.
    if (auto *popup = qobject_cast<CoPopup *>(button->window()))
        popup->close();
    const QString command = button->property(kCommandProperty).toString();
    EditorObjectPropertyDialog *dialog = propertyDialog();
    const Qt::Alignment buttonAnchor = Qt::AlignRight | Qt::AlignTop;
    const Qt::Alignment popupAnchor = Qt::AlignRight | Qt::AlignBottom;
    if (command == QLatin1String("sticker")) {
        CoFix::fixHover(button);
        dialog->createNewStickerItem(mInsertButton, buttonAnchor, popupAnchor);
    } else if (command == QLatin1String("image")) {
        dialog->createNewImageItem();
    } else if (command == QLatin1String("figure")) {
        CoFix::fixHover(button);
        dialog->createNewShapeVectorItem(mInsertButton, buttonAnchor, popupAnchor);
    } else if (command == QLatin1String("text")) {
        dialog->createNewTextItem();
    } else if (command == QLatin1String("clipboard")) {
        _pasteObject();
    }
}

void CollageControlFrame::_pasteObject()
{
    // Three outcomes: an item was pasted; no item and code still 0, so the clipboard is tried as a
    // plain image; or no item and another code, which ends in the message. For a pasted item the
    // center is set to (0, 0), whatever position it was copied with.
    int code = 0;
    EditorObjectItem *item = mObjectLayer->pasteItemFromClipboard(MimeUtils::clipboardMimeData(), &code);
    if (item) {
        item->setCenter(QPointF(0, 0));
        mObjectLayer->syncSelection();
    } else if (code == 0) {
        propertyDialog()->createNewImageItemFromClipboard();
    } else {
        mCollage->showToast(tr("error/unsupportedformat"));
    }
}

// ---- output ----

QImage CollageControlFrame::makeImage() const
{
    // The pattern is switched off on a copy, so the collage on the canvas keeps its own setting.
    CollageGraphicsItem *copy = mCollage->graphicsItem()->clone();
    copy->setEmptyPatternEnabled(false);
    // The scene of clones takes the copy over.
    return mObjectLayer->toImage(-1, copy, false);
}

QImage CollageControlFrame::makeRegionImage(int index) const
{
    CollageTemplate *collage = mCollage->graphicsItem()->collageTemplate();
    const CollageTemplateRegion *region = collage->regionAt(index);
    if (!region)
        return QImage();
    // Rounds outwards so that no edge is cut off: a path from (10.4, 20) to (99.2, 80) gives the
    // corner (10, 20) and a size of 90 by 60. A region without area yields a null image.
    const QRect rect = region->path().boundingRect().toAlignedRect();
    if (rect.isEmpty())
        return QImage();
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    // A new QImage has undefined pixels; whatever the region does not cover must come out
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Shifts collage coordinates to the image's own: with the rectangle above, (10, 20) is drawn
    // at (0, 0).
    painter.translate(-rect.topLeft());
    collage->paintRegion(&painter, index, false);
    painter.end();
    return image;
}

void CollageControlFrame::saveImage()
{
    const QString folder = CoConfig::stringValue(QLatin1String(kSavePathKey), CoStandardPaths::pictures());
    QString format = CoConfig::stringValue(QLatin1String(kSaveFormatKey), QStringLiteral("png"));
    // A stored format that cannot be written gives way to png, so the suggested name has a usable
    // extension.
    if (!IMG::Image::isWritableFormat(format))
        format = QStringLiteral("png");
    const QString name = QStringLiteral("collage.") + IMG::Image::extensionFromFormat(format);
    QString path;
    QString chosen;
    if (!SaveUtils::getSaveImageFileName(this, QString(), folder, name, QString(), path, chosen))
        return;
    // Stored once the dialog is accepted but before writing, so a cancel changes nothing, while a
    // failed write still keeps the choice.
    CoConfig::setValue(QLatin1String(kSavePathKey), QFileInfo(path).absolutePath());
    CoConfig::setValue(QLatin1String(kSaveFormatKey), chosen);
    // The picture is rendered only here, so a cancelled dialog costs no full-size rendering.
    SaveUtils::writeImageAskingQuality(this, mCollage->window(), makeImage(), path, chosen,
                                       QLatin1String(kJpegQualityKey));
}
