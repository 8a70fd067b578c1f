// The object menu of the object dialog: built afresh for the objects it is opened
// on, each entry carrying its command in "_ctx_cmd" (and an argument in
// "_ctx_subcmd"), and the table of commands that carries out the chosen one.
#include "EditorObjectPropertyDialog.h"

#include "CoToast.h"
#include "EditorLayerRegistry.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectGlassItem.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectTextItem.h"
#include "EditorObjectTextPropFrame.h"
#include "JsonConverter.h"
#include "UserSetDatabase.h"
#include "UserSetListPopup.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace
{

// These two names link building and running. createObjectContextMenu stamps them on the entries
// and runObjectContextCommand reads the command back, so an entry without the first one matches
// nothing in the table and does nothing when chosen.
const char *const kMenuCommandProperty = "_ctx_cmd";
const char *const kMenuArgumentProperty = "_ctx_subcmd";
// Entries listed under a disabled header entry.
const QString kMenuIndent = QStringLiteral("    ");

// The free functions here are no members, so they go through the dialog's static tr() to get their
// texts from the same translation context as its own tr() calls.
QString contextMenuText(const char *key)
{
    return EditorObjectPropertyDialog::tr(key);
}

// The argument property is set only for a valid variant. An entry made without one yields an
// invalid QVariant from ContextCall::argument(), which converts to 0.
QAction *addContextCommand(QMenu *menu, const QString &text, const char *command, bool enabled,
    const QVariant &argument = QVariant())
{
    QAction *action = menu->addAction(text);
    action->setProperty(kMenuCommandProperty, QLatin1String(command));
    if (argument.isValid())
        action->setProperty(kMenuArgumentProperty, argument);
    action->setEnabled(enabled);
    return action;
}

// A disabled action cannot be chosen, so a header needs no command id.
void addContextHeader(QMenu *menu, const char *key)
{
    menu->addAction(contextMenuText(key) + QLatin1Char(':'))->setEnabled(false);
}

// Tests the type before the static_cast and passes null through, so callers use the result both as
// a kind check and as the typed pointer.
EditorObjectTextItem *contextTextObject(EditorObjectItem *item)
{
    return item && item->type() == EditorObjectItem::TextItemType ? static_cast<EditorObjectTextItem *>(item)
                                                                   : nullptr;
}

// Image objects that hold a picture of pixels (not stickers, not vector drawings).
EditorObjectImageItem *contextBitmapObject(EditorObjectItem *item)
{
    if (!item || item->type() != EditorObjectItem::ImageItemType)
        return nullptr;
    auto *image = static_cast<EditorObjectImageItem *>(item);
    return image->imageMode() == EditorObjectImageItem::BitmapMode && !image->isSticker() ? image : nullptr;
}

EditorObjectGlassItem *contextGlassObject(EditorObjectItem *item)
{
    return item && item->type() == EditorObjectItem::GlassItemType ? static_cast<EditorObjectGlassItem *>(item)
                                                                    : nullptr;
}

// ---- the commands ----

struct ContextCall {
    // Lives only for one synchronous run: the dialog and the list are references into the caller's
    // frame, so a command that finishes later must not keep this struct.
    EditorObjectPropertyDialog &dialog;
    EditorObjectControlItem *layer;
    QAction *action;
    const QList<EditorObjectItem *> &items;
    QPoint globalPos;
    // Relies on a list that is not empty, since QList::first() must not be called on an empty one.
    // runObjectContextCommand returns early in that case.
    EditorObjectItem *object() const { return items.first(); }
    QVariant argument() const { return action->property(kMenuArgumentProperty); }
};

// Saves a text object as a template named by its text on one line; the toast
// tells whether the store took it.
void contextSaveTextTemplate(const ContextCall &call)
{
    EditorObjectTextItem *text = contextTextObject(call.object());
    if (!text)
        return;
    const QVariantMap map { { QStringLiteral("imageSize"), call.layer->imageRect().size() },
        { QStringLiteral("object"), text->state(EditorObjectItem::StateType::Project) } };
    QString name = text->text();
    // Carriage returns go first, so a Windows line break leaves one space: "A\r\nB" becomes "A\nB"
    // and then "A B".
    name.remove(QLatin1Char('\r'));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const qint64 id = UserSetDatabase::instance()->addItem(
        UserSetDatabase::TextTemplate, name, JsonConverter::mapToJsonString(map, true, nullptr));
    CoToast::showMessage(call.globalPos, contextMenuText(id >= 0 ? "msg/saved" : "msg/failedtosave"), true, 0);
}

// The list of saved templates, not modal: the dialog applies a choice later to the
// object it holds guarded.
void contextOpenTextTemplates(const ContextCall &call)
{
    EditorObjectTextItem *text = contextTextObject(call.object());
    if (!text)
        return;
    auto *popup = new UserSetListPopup(UserSetDatabase::TextTemplate, call.dialog.window());
    // Nothing here keeps the popup after show() returns, so it deletes itself when it is closed.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // Must be set before a choice can arrive: the slot finds its object through the sending popup,
    // not through an argument of the signal.
    EditorObjectPropertyDialog::setTemplateTarget(popup, text);
    popup->setTextData(text->state(EditorObjectItem::StateType::Project), call.layer->exifTagMap());
    QObject::connect(popup, &UserSetListPopup::selected, &call.dialog,
        &EditorObjectPropertyDialog::onTextTemplateSelected);
    popup->move(QCursor::pos() + QPoint(0, 4));
    popup->show();
}

// x of 0 or more times the picture's pixel size; -1 covers the image, -2 fits in it,
// both unturned on its centre.
void contextScaleImage(const ContextCall &call)
{
    // Accepts every image object, which is wider than contextBitmapObject, the test that decides
    // whether the menu lists the scale entries.
    auto *image = call.object() && call.object()->type() == EditorObjectItem::ImageItemType
        ? static_cast<EditorObjectImageItem *>(call.object())
        : nullptr;
    if (!image)
        return;
    // The comparisons with -1 and -2 are exact on purpose: both values are whole numbers that a
    // double holds exactly, and they come unchanged from kContextScaleEntries. Any other negative
    // number leaves before the commit, so it adds no undo step.
    const double x = call.argument().toDouble();
    if (x >= 0) {
        image->resizeTo(x);
    } else if (x == -1 || x == -2) {
        // With an image of 4000 x 3000 and a square picture, -1 gives 4000 x 4000, which overlaps
        // the image above and below, and -2 gives 3000 x 3000, which leaves bands at the sides.
        image->setAngle(0);
        image->setCenter(0, 0);
        image->resizeTo(call.layer->imageRect().size(), x == -1 ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        image->updateAnchorOffset();
    } else {
        return;
    }
    // One undo step, and the selection frame around the new size.
    call.layer->commitStateChange();
    call.layer->syncSelection();
}

// run is a plain function pointer, so the lambdas in the table cannot capture anything; all they
// need has to come in through ContextCall.
struct ContextCommand {
    const char *id;
    void (*run)(const ContextCall &call);
};

// The ids must equal the strings createObjectContextMenu gives its entries. A new command needs
// both an entry there and a row here; an id missing here is ignored without a message.
const ContextCommand kContextCommands[] = {
    { "delete", [](const ContextCall &c) { c.layer->deleteItems(c.items); } },
    { "duplicate", [](const ContextCall &c) { c.layer->cloneItems(c.items); } },
    { "copytoclipboard", [](const ContextCall &c) { c.layer->copyItemToClipboard(c.object()); } },
    { "copymask", [](const ContextCall &c) { c.layer->copyItemsToMask(c.items); } },
    { "mergealllayers", [](const ContextCall &c) { Q_EMIT c.dialog.mergeRequested(); } },
    { "bringtofront",
        [](const ContextCall &c) {
            // The step's sign gives the direction, and its size tells one place (1) from all the
            // way (2). The buttons are updated after the move because whether an object can still
            // go up or down depends on the new order.
            c.layer->changeOrderItems(2);
            c.dialog.updateCommandButtons(c.items);
        } },
    { "bringforward",
        [](const ContextCall &c) {
            c.layer->changeOrderItems(1);
            c.dialog.updateCommandButtons(c.items);
        } },
    { "sendbackward",
        [](const ContextCall &c) {
            c.layer->changeOrderItems(-1);
            c.dialog.updateCommandButtons(c.items);
        } },
    { "sendtoback",
        [](const ContextCall &c) {
            c.layer->changeOrderItems(-2);
            c.dialog.updateCommandButtons(c.items);
        } },
    { "rotateleft", [](const ContextCall &c) { c.layer->rotateItems(270); } },
    { "rotateright", [](const ContextCall &c) { c.layer->rotateItems(90); } },
    { "rotate180", [](const ContextCall &c) { c.layer->rotateItems(180); } },
    { "fliphorizontal", [](const ContextCall &c) { c.layer->flipContentItems(true); } },
    { "flipvertical", [](const ContextCall &c) { c.layer->flipContentItems(false); } },
    { "resetrotation", [](const ContextCall &c) { c.layer->resetRotation(); } },
    { "texttag",
        [](const ContextCall &c) {
            if (!contextTextObject(c.object()))
                return;
            // The text goes in through the text page rather than straight into the object. The tag
            // is read from the action by the registry that built the tag menu, not from the
            // argument property.
            if (EditorObjectTextPropFrame *page = c.dialog.textPropFrame())
                page->insertText(EditorLayerRegistry::tagFromAction(c.action));
        } },
    { "textsymbol",
        [](const ContextCall &c) {
            if (EditorObjectTextPropFrame *page = c.dialog.textPropFrame())
                page->showSymbolDialog();
        } },
    { "savetexttemplate", contextSaveTextTemplate },
    { "loadtexttemplate", contextOpenTextTemplates },
    { "scale", contextScaleImage },
    { "saveimage",
        [](const ContextCall &c) {
            if (EditorObjectImageItem *image = contextBitmapObject(c.object())) {
                // A null bitmap ends the command here, before saveImage would ask for a file.
                const QImage bitmap = image->bitmapImage();
                if (!bitmap.isNull())
                    c.dialog.saveImage(bitmap);
            }
        } },
    { "resetposition",
        [](const ContextCall &c) {
            if (EditorObjectGlassItem *glass = contextGlassObject(c.object()))
                glass->resetPosition();
        } },
    { "align",
        [](const ContextCall &c) { c.layer->alignItems(Qt::Alignment(c.argument().toInt())); } },
    { "anchor",
        [](const ContextCall &c) {
            // The number is the 1 to 9 that the anchor submenu stored. It goes to all the objects,
            // while the submenu's check mark shows the anchor of the first one only.
            const auto anchor = EditorObjectItem::Anchor(c.argument().toInt());
            for (EditorObjectItem *item : c.items)
                item->setAnchor(anchor);
        } },
};

// ---- the menu's parts ----

struct ContextScaleEntry {
    // A null text stands for a separator. translated tells whether text is a translation key or a
    // UTF-8 label shown as it is, and factor becomes the entry's argument, read by
    // contextScaleImage.
    const char *text;
    bool translated;
    double factor;
};

const ContextScaleEntry kContextScaleEntries[] = {
    { "\u2155", false, 0.2 },
    { "\u00bc", false, 0.25 },
    { "\u2153", false, 1.0 / 3 },
    { "\u00bd", false, 0.5 },
    { "\u2154", false, 2.0 / 3 },
    { "\u00be", false, 0.75 },
    { "100%", false, 1.0 },
    { "150%", false, 1.5 },
    { "200%", false, 2.0 },
    { nullptr, false, 0 },
    { "zoom/fill", true, -1 },
    { "zoom/fit", true, -2 },
};

// A null key stands for a separator. The flag travels through the action as an int and is turned
// back into Qt::Alignment by the "align" command.
struct ContextAlignEntry {
    const char *key;
    Qt::Alignment flag;
};

const ContextAlignEntry kContextAlignEntries[] = {
    { "object/align.left", Qt::AlignLeft },
    { "object/align.center", Qt::AlignHCenter },
    { "object/align.right", Qt::AlignRight },
    { nullptr, Qt::Alignment() },
    { "object/align.top", Qt::AlignTop },
    { "object/align.middle", Qt::AlignVCenter },
    { "object/align.bottom", Qt::AlignBottom },
};

// Row by row from the top left. The index plus one is the anchor number, so
// "object/anchor.centercenter" at index 4 is anchor 5; reordering the keys would put labels on the
// wrong anchors.
const char *const kContextAnchorKeys[] = { "object/anchor.topleft", "object/anchor.topcenter", "object/anchor.topright",
    "object/anchor.centerleft", "object/anchor.centercenter", "object/anchor.centerright",
    "object/anchor.bottomleft", "object/anchor.bottomcenter", "object/anchor.bottomright" };

} // namespace

// Works out first what the selection allows, then adds the common entries, the section of a single
// object's kind, and the align and anchor submenus. What does not apply is mostly shown disabled,
// so the menu keeps its shape; nothing is carried out here.
QMenu *EditorObjectPropertyDialog::createObjectContextMenu(const QList<EditorObjectItem *> &items, bool enabled)
{
    // mLayer is a guarded pointer and turns null once the layer is destroyed.
    if (!mLayer || items.isEmpty())
        return nullptr;
    const bool e = enabled;
    const int n = items.size();
    EditorObjectItem *object = items.first();
    // Counts the layer's objects, not the selection, for the duplicate limit below.
    const int all = mLayer->activeItemList(false).size();
    const bool rotate = n == 1 && e && !object->isDiagonalShape();
    const bool flip = n == 1 && e && object->isFlipContentSupported();

    // The dialog is only the parent: a caller that does not delete the menu leaves it alive as
    // long as the dialog.
    auto *menu = new QMenu(this);
    addContextCommand(menu, tr("delete"), "delete", true);
    // Duplicating adds n objects at once, so the total afterwards is what counts. With a limit of
    // 10 and 8 on the layer, 2 selected objects give 10 and are allowed, 3 give 11 and are not.
    addContextCommand(menu, tr("filecopy/duplicate"), "duplicate",
        e && (mMaxNumberOfObject <= 0 || all + n <= mMaxNumberOfObject));
    addContextCommand(menu, tr("clipboard/copytoclipboard"), "copytoclipboard", n == 1 && e && !contextGlassObject(object));
    addContextCommand(menu, tr("mask/copy"), "copymask", e);
    if (mMergeAllLayersEnabled)
        addContextCommand(menu, tr("object/mergealllayers"), "mergealllayers", true);
    menu->addSeparator();

    // The selection lies bottom first: its last object is its top-most.
    const bool raise = e && items.last() != mLayer->lastActiveItem(true);
    // With A, B, C, D from bottom to top and B and D selected, the last one is D, so raising is
    // off, and the first one is B, not A, so lowering is on.
    const bool lower = e && items.first() != mLayer->firstActiveItem(true);
    addContextCommand(menu, QStringLiteral("\u2191 ") + tr("object/bringtofront"), "bringtofront", raise);
    addContextCommand(menu, QStringLiteral("\u21e1 ") + tr("object/bringforward"), "bringforward", raise);
    addContextCommand(menu, QStringLiteral("\u21e3 ") + tr("object/sendbackward"), "sendbackward", lower);
    addContextCommand(menu, QStringLiteral("\u2193 ") + tr("object/sendtoback"), "sendtoback", lower);
    menu->addSeparator();

    addContextCommand(menu, QStringLiteral("\u21ba ") + tr("rotate/left"), "rotateleft", rotate);
    addContextCommand(menu, QStringLiteral("\u21bb ") + tr("rotate/right"), "rotateright", rotate);
    QMenu *turns = menu->addMenu(tr("rotate/title"));
    turns->setEnabled(rotate);
    addContextCommand(turns, QStringLiteral("\u21bb ") + tr("rotate/180"), "rotate180", rotate);
    addContextCommand(turns, QStringLiteral("\u21d4 ") + tr("rotate/fliphorizontal"), "fliphorizontal", flip);
    addContextCommand(turns, QStringLiteral("\u21d5 ") + tr("rotate/flipvertical"), "flipvertical", flip);
    turns->addSeparator();
    addContextCommand(turns, tr("cmd/resetrotation"), "resetrotation", rotate || flip);
    menu->addSeparator();

    if (n == 1) {
        if (contextTextObject(object)) {
            addContextHeader(menu, "object/text");
            // The registry gets the property name and the command id, so its tag entries are
            // dispatched through the same table as the others. It may return null, and then the
            // submenu is left out.
            if (QMenu *tags = EditorLayerRegistry::createTagMenu(menu, kMenuCommandProperty, QStringLiteral("texttag"))) {
                tags->setTitle(kMenuIndent + tr("metadata/title"));
                tags->setEnabled(e);
                menu->addMenu(tags);
            }
            addContextCommand(menu, kMenuIndent + tr("object/symbols") + QStringLiteral("..."), "textsymbol", e);
            menu->addSeparator();
            addContextHeader(menu, "object/texttemplate");
            addContextCommand(menu, kMenuIndent + tr("save/saveastemplate"), "savetexttemplate", e);
            addContextCommand(menu, kMenuIndent + tr("save/loadtemplate") + QStringLiteral("..."), "loadtexttemplate", e);
            menu->addSeparator();
        } else if (contextBitmapObject(object)) {
            addContextHeader(menu, "object/image");
            QMenu *scale = menu->addMenu(kMenuIndent + tr("scale"));
            scale->setEnabled(e);
            for (const ContextScaleEntry &entry : kContextScaleEntries) {
                if (!entry.text) {
                    scale->addSeparator();
                    continue;
                }
                addContextCommand(scale, entry.translated ? tr(entry.text) : QString::fromUtf8(entry.text), "scale", e,
                    entry.factor);
            }
            addContextCommand(menu, kMenuIndent + tr("save/saveimageas") + QStringLiteral("..."), "saveimage", e);
            menu->addSeparator();
        } else if (EditorObjectGlassItem *glass = contextGlassObject(object)) {
            // Listed for every single glass object, but enabled only while its position differs
            // from the initial one.
            addContextCommand(menu, tr("cmd/resetposition") + QStringLiteral(" (") + tr("object/magnifier") + QLatin1Char(')'),
                "resetposition", e && glass->isPositionChanged());
            menu->addSeparator();
        }
    }

    // Remembers that the align submenu came last, so the anchor submenu joins it in one group
    // without a separator between them.
    bool alignLast = false;
    if (n >= 2 && e) {
        menu->addSeparator();
        QMenu *align = menu->addMenu(tr("object/align"));
        for (const ContextAlignEntry &entry : kContextAlignEntries) {
            if (entry.key)
                addContextCommand(align, tr(entry.key), "align", true, int(entry.flag));
            else
                align->addSeparator();
        }
        alignLast = true;
    }

    if (mAnchorEnabled) {
        if (!alignLast)
            menu->addSeparator();
        QMenu *anchors = menu->addMenu(tr("object/anchorpoint"));
        anchors->setEnabled(e);
        for (int i = 0; i < 9; ++i) {
            // Anchor numbers start at 1, while the key table starts at 0.
            const int number = i + 1;
            QAction *action = addContextCommand(anchors, tr(kContextAnchorKeys[i]), "anchor", true, number);
            action->setCheckable(true);
            action->setChecked(object->anchor() == number);
            // Separators after the third and sixth entries split the nine anchors into top, centre
            // and bottom rows.
            if (i == 2 || i == 5)
                anchors->addSeparator();
        }
    }
    return menu;
}

void EditorObjectPropertyDialog::runObjectContextCommand(
    QAction *action, const QList<EditorObjectItem *> &items, const QPoint &globalPos)
{
    // The commands count on these checks: ContextCall takes the layer as a plain pointer and reads
    // the first object without testing the list.
    if (!action || !mLayer || items.isEmpty())
        return;
    const QString command = action->property(kMenuCommandProperty).toString();
    for (const ContextCommand &entry : kContextCommands) {
        if (command == QLatin1String(entry.id)) {
            entry.run(ContextCall { *this, mLayer, action, items, globalPos });
            return;
        }
    }
}

void EditorObjectPropertyDialog::showObjectContextMenu(const QPoint &globalPos)
{
    if (!mLayer || mLayer->touchMode() == 0)
        return;
    // Taken afresh from the layer at each opening; selected objects get the menu with its entries
    // enabled.
    const QList<EditorObjectItem *> selection = mLayer->selectedItemList();
    if (!selection.isEmpty())
        showObjectContextMenu(globalPos, selection, true);
}

void EditorObjectPropertyDialog::showObjectContextMenu(
    const QPoint &globalPos, const QList<EditorObjectItem *> &items, bool enabled)
{
    QMenu *menu = createObjectContextMenu(items, enabled);
    if (!menu)
        return;
    // exec() blocks in a nested event loop and returns null when the menu is dismissed without a
    // choice.
    QAction *chosen = menu->exec(globalPos);
    // The objects may have left the layer while the menu ran its own loop.
    QList<EditorObjectItem *> live;
    for (EditorObjectItem *item : items)
        if (mLayer && mLayer->isActiveItem(item))
            live << item;
    // All or nothing: if the menu opened on three objects and one has left since, the command is
    // dropped rather than run on the other two.
    if (chosen && live.size() == items.size())
        runObjectContextCommand(chosen, items, globalPos);
    // Comes last because the chosen action belongs to the menu, and its properties are read while
    // the command runs.
    menu->deleteLater();
}
