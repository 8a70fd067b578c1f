// The object menu of the object dialog over a real layer, its entries found by
// their commands: what a hidden object, two objects, a magnifier, image objects of
// each content and a line offer; duplicating within the limit; templates saved
// under their one-line name (and a refusal of the store told as such); image
// objects scaled by factors, to cover and to fit; no menu in create mode; and the
// more button's menu run by keys.
#include "LvTest.h"

#include "CoIconButton.h"
#include "EditorObjectGlassItem.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorLayerRegistry.h"
#include "EditorObjectTextItem.h"
#include "IMGHolder.h"
#include "JsonConverter.h"
#include "ObjectLayerFixture.h"
#include "TestModal.h"
#include "UserSetDatabase.h"
#include "UserSetListPopup.h"

#include <QMenu>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

using Dialog = EditorObjectPropertyDialog;

namespace
{

// One command of a menu, flattened out of its submenus. The action belongs to the menu, so an
// entry is good only until the fixture's next open() deletes that menu.
struct MenuEntry {
    QString command;
    // Tells apart entries that share a command, such as the alignment flags under "align" or the
    // factors under "scale".
    QVariant argument;
    // Enabled, and every menu on the way to it too.
    bool reachable;
    QAction *action;
};

// Walks the menu depth first, so entries come out in the order they are shown. A submenu's own
// action is not listed, and neither is an action without a command, such as a separator or a
// header.
void collectMenuEntries(const QMenu *menu, bool reachable, QList<MenuEntry> &out)
{
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu()) {
            // Being reachable can only be lost on the way down: an enabled entry under a disabled
            // submenu counts as out of reach, though its own action says enabled.
            collectMenuEntries(sub, reachable && action->isEnabled() && sub->isEnabled(), out);
            continue;
        }
        const QString command = action->property("_ctx_cmd").toString();
        if (!command.isEmpty())
            out.append({ command, action->property("_ctx_subcmd"), reachable && action->isEnabled(), action });
    }
}

// A dialog over a real layer, without the menu ever being shown. open() builds a menu and lists
// it, and run() finds an entry in that same menu and hands it to the dialog. A test therefore
// calls open() before run(), and again whenever the enabled state may have changed.
struct ContextMenuFixture {
    explicit ContextMenuFixture(const QRectF &imageRect = QRectF(0, 0, 400, 300))
        : scene(imageRect)
    {
        // The size of this image is independent of imageRect: the size saved with a template is
        // the 400 by 300 of the rectangle, not 40 by 30.
        holder.setImage(QImage(40, 30, QImage::Format_ARGB32_Premultiplied));
        scene.layer->setBaseImageHolder(&holder);
        // Created last, when the layer already has its base image.
        dialog.reset(new Dialog(scene.layer, QString(), nullptr));
    }
    // Runs before the members are destroyed, so the menu goes while the dialog that made it still
    // exists. Deleting null is harmless when no menu was opened.
    ~ContextMenuFixture() { delete menu; }
    EditorObjectControlItem *layer() const { return scene.layer; }
    // Returns the pointer with its own type, so callers can create, add and keep an item in one
    // expression.
    template<typename T> T *add(T *item)
    {
        layer()->addItem(item);
        return item;
    }
    RectObjectItem *addShape(const QPointF &pos, bool line = false)
    {
        return add(ObjectLayerTest::object(pos, QRectF(-20, -10, 40, 20), QColor(200, 80, 40), line));
    }
    EditorObjectTextItem *addText(const QString &text)
    {
        auto *item = new EditorObjectTextItem(nullptr);
        item->setText(text);
        item->setTextHeight(30);
        return add(item);
    }
    EditorObjectImageItem *addBitmap(const QSize &size)
    {
        auto *item = new EditorObjectImageItem(nullptr);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        item->loadImage(image);
        // Sets the object to its picture's own size; scalesImageObjects builds on this when it
        // expects 300 by 200 to become 600 by 400 at 200%.
        item->resizeTo(1.0);
        return add(item);
    }
    // Builds the menu the dialog would run for items.
    QList<MenuEntry> open(const QList<EditorObjectItem *> &items, bool enabled)
    {
        // Only the last menu is kept. Entries and actions from an earlier open() dangle from here
        // on, so tests fetch them again.
        delete menu;
        // May be null when the dialog has no menu to offer; the caller then gets an empty list.
        menu = dialog->createObjectContextMenu(items, enabled);
        QList<MenuEntry> entries;
        if (menu)
            collectMenuEntries(menu, true, entries);
        return entries;
    }
    // Runs the entry of a command (and argument, where given) of the last menu.
    void run(const QList<EditorObjectItem *> &items, const QString &command, const QVariant &argument = QVariant())
    {
        QList<MenuEntry> entries;
        // Needs a menu from a preceding open(), since the walk dereferences it without a check.
        collectMenuEntries(menu, true, entries);
        // The first match wins, and an invalid argument matches any entry of the command: "anchor"
        // with 9 picks that one anchor, while "delete" needs no argument. Whether the entry is
        // reachable is not looked at, so tests check that themselves.
        for (const MenuEntry &e : entries)
            if (e.command == command && (!argument.isValid() || e.argument == argument)) {
                dialog->runObjectContextCommand(e.action, items, QPoint(300, 200));
                return;
            }
        // QFAIL records the failure and returns from run() only; the calling test carries on with
        // its next statement.
        QFAIL(qPrintable("no entry " + command));
    }

    ObjectLayerTest::Layer scene;
    IMG::Holder holder;
    // Declared after the scene and the holder and so destroyed before them, while the layer it
    // works on still exists.
    std::unique_ptr<Dialog> dialog;
    QMenu *menu = nullptr;
};

// Names each command once, at its first place, so the six alignment entries give a single "align".
// The order is kept, which lets a test compare the whole list.
QStringList contextCommands(const QList<MenuEntry> &entries, bool reachableOnly = false)
{
    QStringList out;
    for (const MenuEntry &e : entries)
        if (!reachableOnly || e.reachable)
            out << e.command;
    out.removeDuplicates();
    return out;
}

// Gives false both for a disabled entry and for one that is not there. Tests that care about the
// difference also look the command up in contextCommands(). With several entries of one command,
// the first decides.
bool contextReachable(const QList<MenuEntry> &entries, const QString &command)
{
    for (const MenuEntry &e : entries)
        if (e.command == command)
            return e.reachable;
    return false;
}

// The top-level entry whose submenu holds a command, or null.
QAction *contextSubmenuOf(const QMenu *menu, const QString &command)
{
    // Looks one level down only; a command lying directly in the menu or in a deeper submenu is
    // not found.
    for (QAction *action : menu->actions())
        if (QMenu *sub = action->menu())
            for (QAction *inner : sub->actions())
                if (inner->property("_ctx_cmd").toString() == command)
                    return action;
    return nullptr;
}

class TstObjectContextMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ObjectLayerTest::loadBundle(); }
    // The factory is global, so it is taken out after each test function, even a failed one.
    // Otherwise the tag entries would turn up in the menus of later tests.
    void cleanup() { EditorLayerRegistry::setTagMenuFactory(nullptr, nullptr); }

    void tagsComeFromTheTagMenuWhileThereIsOne()
    {
        ContextMenuFixture f;
        EditorObjectTextItem *text = f.addText(QStringLiteral("by "));
        QVERIFY(!contextCommands(f.open({ text }, true)).contains("texttag"));

        // The dialog passes in the property name and value that mark its commands. Setting them on
        // the action is what makes the tag findable as "texttag". The second function turns the
        // chosen action into text, here its data in brackets.
        EditorLayerRegistry::setTagMenuFactory(
            [](QWidget *parent, const char *property, const QVariant &value) {
                auto *menu = new QMenu(parent);
                QAction *model = menu->addAction(QStringLiteral("Model"));
                model->setData(QStringLiteral("MODEL"));
                model->setProperty(property, value);
                return menu;
            },
            [](QAction *action) { return QStringLiteral("[%1]").arg(action->data().toString()); });
        // The page shows the text, as it does for the one selected object.
        f.layer()->selectItem(text, true);
        f.dialog->refresh();
        const QList<MenuEntry> entries = f.open({ text }, true);
        QVERIFY(contextReachable(entries, "texttag"));
        QAction *tags = contextSubmenuOf(f.menu, "texttag");
        QCOMPARE(tags->text(), "    " + Dialog::tr("metadata/title"));
        f.run({ text }, "texttag");
        // The tag is added after the existing text: "by " and "[MODEL]" give "by [MODEL]".
        QCOMPARE(text->text(), QStringLiteral("by [MODEL]"));
    }

    void templateListAppliesToItsObjectWhileItIsThere()
    {
        ContextMenuFixture f;
        EditorObjectTextItem *text = f.addText(QStringLiteral("before"));
        // Never added to the layer; it only supplies the state of a saved text object.
        EditorObjectTextItem saved;
        saved.setText(QStringLiteral("after"));
        // The same two keys that savetexttemplate stores, as templateTakesItsTextOnOneLine reads
        // them back: the size of the picture and the state of the object.
        const QString value = JsonConverter::mapToJsonString({ { "imageSize", QSizeF(400, 300) },
                                                                 { "object", saved.state(EditorObjectItem::StateType::Project) } },
            true, nullptr);
        // Runs the load command and finds the list among the dialog's children. Each list found is
        // renamed, so that the test can wait for just that one to disappear.
        auto openList = [&] {
            f.open({ text }, true);
            f.run({ text }, "loadtexttemplate");
            UserSetListPopup *popup = f.dialog->findChild<UserSetListPopup *>();
            if (popup)
                popup->setObjectName(QStringLiteral("seen"));
            return popup;
        };
        UserSetListPopup *popup = openList();
        QVERIFY(popup && popup->isVisible());
        // Sends the list's signal directly, which stands for a click on a saved template without
        // any need for rows in the store.
        Q_EMIT popup->selected(value, QStringLiteral("text"));
        QCOMPARE(text->text(), QStringLiteral("after"));
        popup->close();
        // The closed list is destroyed some time later. Without the wait, the next findChild could
        // return the old list instead of the new one.
        QTRY_VERIFY(!f.dialog->findChild<UserSetListPopup *>(QStringLiteral("seen")));

        // An object that left the layer while the list was open is left alone.
        text->setText(QStringLiteral("before"));
        popup = openList();
        QVERIFY(popup);
        // The object's text is still read after this, so the test relies on a deleted item staying
        // alive outside the layer.
        f.layer()->deleteItems({ text });
        Q_EMIT popup->selected(value, QStringLiteral("text"));
        QCOMPARE(text->text(), QStringLiteral("before"));
        popup->close();
    }

    void hiddenObjectOffersOnlyDeleteAndMerge()
    {
        ContextMenuFixture f;
        f.dialog->setAnchorEnabled(true);
        EditorObjectTextItem *text = f.addText(QStringLiteral("hidden"));
        f.layer()->setVisibilityOfItem(text, false);
        const QList<MenuEntry> entries = f.open({ text }, false);
        // Compared as a whole list, so an additional reachable entry fails here just as a missing
        // one does.
        QCOMPARE(contextCommands(entries, true), (QStringList { "delete", "mergealllayers" }));
        // The rest is there, only disabled: the text block under its headers too.
        QVERIFY(contextCommands(entries).contains("savetexttemplate"));
        QVERIFY(contextCommands(entries).contains("anchor"));
        QAction *anchors = contextSubmenuOf(f.menu, "anchor");
        // The submenu itself is disabled, which puts every anchor in it out of reach at once.
        QVERIFY(anchors && !anchors->isEnabled());
        int headers = 0;
        // What is neither a separator, a submenu nor a command is a header: never enabled, and
        // with a text that ends in a colon.
        for (QAction *action : f.menu->actions())
            if (!action->isSeparator() && !action->menu() && action->property("_ctx_cmd").isNull()) {
                QVERIFY(!action->isEnabled());
                QVERIFY(action->text().endsWith(':'));
                ++headers;
            }
        QCOMPARE(headers, 2);

        // Without the merge switch that entry is gone.
        f.dialog->setMergeAllLayersEnabled(false);
        // Delete alone remains. The switch removes the entry when the menu is built, so the menu
        // is opened anew.
        QCOMPARE(contextCommands(f.open({ text }, false), true), QStringList { "delete" });
    }

    void twoObjectsAlignAndShareTheFirstAnchor()
    {
        ContextMenuFixture f;
        f.dialog->setAnchorEnabled(true);
        RectObjectItem *a = f.addShape(QPointF(100, 100));
        EditorObjectTextItem *b = f.addText(QStringLiteral("b"));
        // The two anchors differ on purpose: the tick at 6 shows that the first object of the list
        // decides, not the second with its 1.
        a->setAnchor(EditorObjectItem::Anchor(6));
        b->setAnchor(EditorObjectItem::Anchor(1));
        const QList<MenuEntry> entries = f.open({ a, b }, true);
        const QStringList commands = contextCommands(entries);
        // These have to be missing altogether, not merely disabled, so the test looks at all
        // commands and not just the reachable ones.
        for (const char *absent : { "savetexttemplate", "loadtexttemplate", "textsymbol", "scale", "saveimage",
                 "resetposition" })
            QVERIFY2(!commands.contains(absent), absent);
        QVERIFY(!contextReachable(entries, "copytoclipboard"));
        QVERIFY(contextReachable(entries, "copymask"));

        QList<int> flags;
        QAction *checked = nullptr;
        for (const MenuEntry &e : entries) {
            if (e.command == "align")
                flags << e.argument.toInt();
            if (e.command == "anchor" && e.action->isChecked()) {
                // Fails on a second tick, while the check after the loop fails on none; together
                // they ask for exactly one.
                QVERIFY(!checked);
                checked = e.action;
            }
        }
        QCOMPARE(flags, (QList<int> { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignTop,
                            Qt::AlignVCenter, Qt::AlignBottom }));
        QVERIFY(checked);
        QCOMPARE(checked->property("_ctx_subcmd").toInt(), 6);
        // The anchor submenu follows the alignment submenu with no separator between.
        const QList<QAction *> top = f.menu->actions();
        const int align = top.indexOf(contextSubmenuOf(f.menu, "align"));
        // indexOf() gives -1 for a missing submenu, and the next comparison would then look at the
        // first entry of the menu.
        QVERIFY(align >= 0);
        QCOMPARE(top.value(align + 1), contextSubmenuOf(f.menu, "anchor"));

        // Choosing an anchor gives it to both.
        f.run({ a, b }, "anchor", 9);
        QCOMPARE(int(a->anchor()), 9);
        QCOMPARE(int(b->anchor()), 9);
    }

    void magnifierResetsOnlyAMovedSource()
    {
        ContextMenuFixture f;
        auto *glass = f.add(new EditorObjectGlassItem(&f.holder, nullptr));
        glass->setRect(QRectF(-40, -40, 80, 80));
        QList<MenuEntry> entries = f.open({ glass }, true);
        QVERIFY(!contextReachable(entries, "copytoclipboard"));
        QVERIFY(contextCommands(entries).contains("resetposition"));
        // There but disabled, as the source has not been moved yet.
        QVERIFY(!contextReachable(entries, "resetposition"));

        // Moving this handle shifts the source. The menu has to be opened again afterwards,
        // because its enabled states are settled when it is built.
        glass->setInnerHandlePos(0, QPointF(150, 90), 1, true);
        entries = f.open({ glass }, true);
        QVERIFY(contextReachable(entries, "resetposition"));
        f.run({ glass }, "resetposition");
        QVERIFY(!glass->isPositionChanged());
    }

    void imageBlockOnlyForBitmaps_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("block");
        QTest::newRow("bitmap") << "bitmap" << true;
        QTest::newRow("sticker") << "sticker" << false;
        QTest::newRow("vector") << "vector" << false;
    }
    void imageBlockOnlyForBitmaps()
    {
        QFETCH(QString, content);
        QFETCH(bool, block);
        ContextMenuFixture f;
        auto *item = new EditorObjectImageItem(nullptr);
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                               "<rect width=\"10\" height=\"10\"/></svg>";
        // The loader that was called decides the kind of content, and with it whether the block
        // appears; scale and saveimage come and go together.
        if (content == "bitmap")
            item->loadImage(QImage(30, 20, QImage::Format_ARGB32_Premultiplied));
        else if (content == "sticker")
            item->loadSticker(QStringLiteral(":/res/stickers/none/missing.svg"));
        else
            item->loadSvg(svg);
        f.add(item);
        const QStringList commands = contextCommands(f.open({ item }, true));
        QCOMPARE(commands.contains("scale"), block);
        QCOMPARE(commands.contains("saveimage"), block);
        // Pictures turn and mirror.
        QVERIFY(commands.contains("fliphorizontal"));
    }

    void lineOffersNoTurns()
    {
        ContextMenuFixture f;
        RectObjectItem *line = f.addShape(QPointF(50, 50), true);
        const QList<MenuEntry> entries = f.open({ line }, true);
        for (const char *command : { "rotateleft", "rotateright", "rotate180", "resetrotation" })
            QVERIFY2(!contextReachable(entries, command), command);
        // The whole submenu is off, so its entries count as out of reach whatever their own state.
        // Finding it at all shows that the turns are still listed.
        QAction *turns = contextSubmenuOf(f.menu, "rotate180");
        QVERIFY(turns && !turns->isEnabled());
        // Guards against a menu that is disabled throughout, which would pass the checks above as
        // well.
        QVERIFY(contextReachable(entries, "bringtofront") || contextReachable(entries, "delete"));
    }

    void duplicateStaysWithinTheLimit_data()
    {
        QTest::addColumn<int>("objects");
        QTest::addColumn<bool>("offered");
        // A copy needs one free place: 7 + 1 = 8 still fits, 8 + 1 = 9 does not.
        QTest::newRow("7 of 8") << 7 << true;
        QTest::newRow("8 of 8") << 8 << false;
    }
    void duplicateStaysWithinTheLimit()
    {
        QFETCH(int, objects);
        QFETCH(bool, offered);
        ContextMenuFixture f;
        f.dialog->setMaxNumberOfObject(8);
        RectObjectItem *first = nullptr;
        for (int i = 0; i < objects; ++i) {
            RectObjectItem *item = f.addShape(QPointF(20 + 10 * i, 40));
            // Keeps the object of the first pass; the later ones only fill the layer up.
            first = first ? first : item;
        }
        QCOMPARE(contextReachable(f.open({ first }, true), "duplicate"), offered);
    }

    void templateTakesItsTextOnOneLine()
    {
        ContextMenuFixture f;
        // Has both kinds of line break. The name "a b c" shows that "\r\n" counts as one break and
        // gives one space, not two.
        EditorObjectTextItem *text = f.addText(QStringLiteral("a\r\nb\nc"));
        f.open({ text }, true);
        f.run({ text }, "savetexttemplate");
        // The store is shared by the tests of this program, so the new template is looked for at
        // the end of the list and no total is expected.
        const QList<UserSetItem> saved = UserSetDatabase::instance()->list(UserSetDatabase::TextTemplate);
        QVERIFY(!saved.isEmpty());
        QCOMPARE(saved.last().name, QStringLiteral("a b c"));
        const QVariantMap map = JsonConverter::jsonStringToMap(saved.last().value, nullptr);
        QCOMPARE(map.value("imageSize").toSizeF(), QSizeF(400, 300));
        // Only the name is put on one line; the stored object keeps the text just as the item
        // gives it.
        QCOMPARE(map.value("object").toMap().value("text").toString(), text->text());
        QTRY_VERIFY(toast() && toast()->currentText() == Dialog::tr("msg/saved"));
    }

    void templateRefusedByTheStoreSaysSo()
    {
        ContextMenuFixture f;
        EditorObjectTextItem *text = f.addText(QStringLiteral("refused"));
        UserSetDatabase *store = UserSetDatabase::instance();
        const int before = store->list(UserSetDatabase::TextTemplate).size();
        // The store's own connection refuses every new row while the trigger lives.
        QSqlQuery refuse(QSqlDatabase::database(QStringLiteral("userset")));
        // A temporary trigger is seen only by the connection that created it, so it has to be made
        // on the store's own. ABORT makes the insert fail with an error, as a full store might.
        QVERIFY(refuse.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_rows BEFORE INSERT ON USERSET "
                                           "BEGIN SELECT RAISE(ABORT, 'full'); END")));
        f.open({ text }, true);
        f.run({ text }, "savetexttemplate");
        // Dropped before the checks: a failing one leaves the function at once, and the trigger
        // would then refuse the rows of later tests.
        QVERIFY(refuse.exec(QStringLiteral("DROP TRIGGER refuse_rows")));
        QCOMPARE(store->list(UserSetDatabase::TextTemplate).size(), before);
        QTRY_VERIFY(toast() && toast()->currentText() == Dialog::tr("msg/failedtosave"));
    }

    void scalesImageObjects_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("centre");
        // A positive factor multiplies the size and leaves the centre alone: 300 by 200 becomes
        // 600 by 400.
        QTest::newRow("200%") << 2.0 << QSizeF(600, 400) << QPointF(-700, 300);
        // The smaller of 4000 / 300 = 13.33 and 3000 / 200 = 15 fits the whole image in: 4000 by
        // 2666.67, moved to the middle of the picture.
        QTest::newRow("fit") << -2.0 << QSizeF(4000, 4000 * 200.0 / 300) << QPointF(0, 0);
        // The larger of the same two ratios covers the picture: 15 gives 4500 by 3000, which
        // sticks out at the sides.
        QTest::newRow("fill") << -1.0 << QSizeF(4500, 3000) << QPointF(0, 0);
    }
    void scalesImageObjects()
    {
        QFETCH(double, factor);
        QFETCH(QSizeF, size);
        QFETCH(QPointF, centre);
        // The picture's rectangle lies around the origin, so its middle is (0, 0).
        ContextMenuFixture f(QRectF(-2000, -1500, 4000, 3000));
        EditorObjectImageItem *image = f.addBitmap(QSize(300, 200));
        image->setCenter(-700, 300);
        // Turned and off centre, so that fitting and filling have an angle and a position to set
        // back.
        image->setAngle(30);
        f.layer()->selectItem(image, true);
        // Made after the setup, so that the one signal expected at the end can only come from the
        // scale command.
        QSignalSpy committed(f.layer(), &EditorObjectLayer::stateChanged);
        f.open({ image }, true);
        f.run({ image }, "scale", factor);
        // Compared with a tolerance, since the fitted height of 2666.67 is not a round number.
        QVERIFY(std::abs(image->rect().width() - size.width()) < 0.01);
        QVERIFY(std::abs(image->rect().height() - size.height()) < 0.01);
        QCOMPARE(image->pos(), centre);
        // The rectangle is in the object's own coordinates and stays centred on its origin; only
        // pos() says where the object lies.
        QCOMPARE(image->rect().center(), QPointF(0, 0));
        if (factor < 0)
            QCOMPARE(image->angle(), 0);
        // One undo step.
        QCOMPARE(committed.size(), 1);
    }

    void createModeShowsNoMenu()
    {
        ContextMenuFixture f;
        RectObjectItem *item = f.addShape(QPointF(80, 80));
        // An object is selected first, so an empty menu can only be due to the mode and not to
        // having nothing to act on.
        f.layer()->selectItem(item, true);
        f.layer()->setTouchMode(0);
        // Set up before the call, so that a menu opening during it would leave its entries here.
        MenuReader reader;
        f.dialog->showObjectContextMenu(QPoint(100, 100));
        QVERIFY(reader.entries.isEmpty());
    }

    void moreButtonRunsTheChosenEntry()
    {
        ContextMenuFixture f;
        // The object that is not selected: if it survives, the command was run on the selection
        // alone.
        EditorObjectTextItem *keep = f.addText(QStringLiteral("keep"));
        EditorObjectTextItem *gone = f.addText(QStringLiteral("gone"));
        f.layer()->selectItem(gone, true);
        f.dialog->show();
        // Brings the dialog in line with the new selection, on which the button's state checked
        // below depends.
        f.dialog->refresh();
        CoIconButton *more = f.dialog->commandButton(Dialog::More);
        QVERIFY(more->isVisible() && more->isEnabled());
        // Arranged before the click, because the menu runs its own event loop inside it. Return
        // triggers the active action, so the delete entry is made active first.
        whenPopup([](QMenu *menu) {
            for (QAction *action : menu->actions())
                if (action->property("_ctx_cmd").toString() == "delete")
                    menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        // The pointer serves only to ask the layer whether it still holds the object.
        QVERIFY(!f.layer()->isActiveItem(gone));
        QVERIFY(f.layer()->isActiveItem(keep));
    }
};

} // namespace

LV_TEST_CLASS(TstObjectContextMenu)
#include "tst_objectcontextmenu.moc"
