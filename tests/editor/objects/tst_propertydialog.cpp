// The object dialog over a real layer: the command row by selection, limit and
// stacking (driven by clicks), the page of the selected kind made once, Escape,
// saved text templates applied part by part (and never to an object that left the
// layer, nor scaled by a damaged saved size), and saving a bitmap.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "EditorObjectAnchorPropFrame.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectPropFrame.h"
#include "EditorObjectTextItem.h"
#include "EditorObjectTextPropFrame.h"
#include "JpegQualityDialog.h"
#include "JsonConverter.h"
#include "ObjectLayerFixture.h"
#include "SaveUtils.h"
#include "ShowInFinderDialog.h"
#include "TestModal.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>

using Dialog = EditorObjectPropertyDialog;

namespace {

// The page the tests enter for image objects: it only counts what it is told.
class DialogImagePage : public EditorObjectPropFrame
{
public:
    using EditorObjectPropFrame::EditorObjectPropFrame;
    // Stores the bare pointer without calling the base class. Tests compare it with the object
    // they selected and don't dereference it.
    void setItem(EditorObjectItem *item) override { bound = item; }
    void saveLastState() override { ++saved; }
    void updateState() override { }
    void onAngleChanged(double angle) override { angles << angle; }
    EditorObjectItem *bound = nullptr;
    int saved = 0;
    QList<double> angles;
};

// The popup a template comes from: it only sends the choice.
class DialogTemplatePopup : public QObject
{
    Q_OBJECT
public:
    // The options go in as a string and leave as a QVariant, the type the signal declares.
    // Emitting runs directly connected slots before this returns.
    void choose(const QString &value, const QString &options) { Q_EMIT selected(value, options); }
Q_SIGNALS:
    void selected(QString value, QVariant options);
};

// Puts a dialog over a fresh layer and swaps in the counting page for image objects. Tests add
// objects, call select(), then look at the dialog. The factory registry is shared, so the swap
// must be undone when the fixture goes.
struct DialogFixture
{
    DialogFixture()
    {
        // setFactory() hands back the factory it replaces, which the destructor puts back. The
        // lambda captures this, so it must not stay registered longer than the fixture lives.
        previousImagePage = EditorObjectPropFrameRegistry::setFactory(
            EditorObjectItem::ImageItemType, [this](const QString &, QWidget *parent) {
                ++imagePagesMade;
                imagePage = new DialogImagePage(parent);
                return imagePage;
            });
        // The dialog gets no parent widget, so the destructor has to delete it.
        dialog = new Dialog(scene.layer, QString(), nullptr);
        dialog->resize(320, 600);
    }
    ~DialogFixture()
    {
        // The dialog goes first, while the layer it works on still exists: scene is a member and
        // is destroyed only after this body has run.
        delete dialog;
        EditorObjectPropFrameRegistry::setFactory(EditorObjectItem::ImageItemType, previousImagePage);
    }
    EditorObjectControlItem *layer() const { return scene.layer; }
    // The rectangle is centred on the position: at (100, 100) it covers x 80 to 120 and y 90 to
    // 110. The type argument lets the same class stand in for an image or for a kind without a
    // page.
    RectObjectItem *add(const QPointF &pos, bool line = false, int type = EditorObjectItem::ShapeItemType)
    {
        auto *item = new RectObjectItem(QColor(200, 80, 40), line, type);
        item->setRect(QRectF(-20, -10, 40, 20));
        item->setPos(pos);
        layer()->addItem(item);
        return item;
    }
    // The centre given here is what the template tests later expect back from pos() when the
    // position is not applied.
    EditorObjectTextItem *addText(const QString &text, const QPointF &pos)
    {
        auto *item = new EditorObjectTextItem(nullptr);
        item->setText(text);
        item->setTextHeight(40);
        item->setCenter(pos);
        layer()->addItem(item);
        return item;
    }
    // Replaces the whole selection and then refreshes the dialog by hand. An empty list leaves
    // nothing selected.
    void select(const QList<EditorObjectItem *> &items)
    {
        layer()->clearSelection();
        for (EditorObjectItem *item : items)
            layer()->selectItem(item, false);
        // Only this assignment and the create mode row update the flag, so after a click it still
        // holds the result of the last refresh.
        shown = dialog->refresh();
    }
    // Lists the buttons in the order of the Command values, which the expected lists in the data
    // rows have to follow.
    QList<bool> enabled() const
    {
        QList<bool> list;
        // The cast relies on the commands being numbered from 0 without gaps, with CommandCount as
        // the end.
        for (int i = 0; i < Dialog::CommandCount; ++i)
            list << dialog->commandButton(Dialog::Command(i))->isEnabled();
        return list;
    }
    // True only when both icons are gone. A single blank icon counts as not blank, so a row
    // expecting true needs both cleared.
    bool rotateBlank() const
    {
        return dialog->commandButton(Dialog::RotateLeft)->iconName().isEmpty()
            && dialog->commandButton(Dialog::RotateRight)->iconName().isEmpty();
    }
    // Sends a real mouse click to the middle of the button instead of calling the command, so the
    // button's wiring is tested too. A disabled button ignores it.
    void click(Dialog::Command command) const
    {
        CoIconButton *button = dialog->commandButton(command);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Plays the whole way of a template choice: the target is tied to the popup, the saved map
    // travels as JSON text, and options names the parts to apply, separated by commas.
    void apply(EditorObjectItem *target, const QVariantMap &saved, const QString &options)
    {
        DialogTemplatePopup popup;
        Dialog::setTemplateTarget(&popup, target);
        // Popup and dialog live in one thread, so the slot runs inside choose(), while the popup
        // on the stack still exists.
        QObject::connect(&popup, &DialogTemplatePopup::selected, dialog, &Dialog::onTextTemplateSelected);
        popup.choose(JsonConverter::mapToJsonString(saved, true, nullptr), options);
    }

    ObjectLayerTest::Layer scene;
    EditorObjectPropFrameRegistry::Factory previousImagePage;
    // Stays null until the dialog first asks the factory for an image page. The widget's parent is
    // the one handed to the factory.
    DialogImagePage *imagePage = nullptr;
    int imagePagesMade = 0;
    Dialog *dialog = nullptr;
    bool shown = false;
};

// A saved template of a text object as the context menu keeps it.
QVariantMap dialogTemplate(const QSizeF &imageSize, const QString &text, const QPointF &pos, double height)
{
    // A temporary object outside any layer, used only to produce a state. The map returned keeps
    // that state after the item is gone.
    EditorObjectTextItem item;
    item.setText(text);
    item.setTextHeight(height);
    // Outline and bold are both switched on because the target has neither, so the test can tell
    // whether the style arrived.
    item.setOutlineEnabled(true);
    item.setBold(true);
    item.setCenter(pos);
    return { { QStringLiteral("imageSize"), imageSize },
        { QStringLiteral("object"), item.state(EditorObjectItem::StateType::Project) } };
}

} // namespace

class TstPropertyDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }
    // Runs after each test and each data row, even when a check failed halfway, so a replaced save
    // dialog can't leak into the next one.
    void cleanup()
    {
        SaveUtils::setSaveDialogForTesting({});
    }

    void commandRowFollowsTheSelection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<bool>("blank");
        // delete, duplicate, forward, backward, left, right, more
        QTest::newRow("none") << "" << QList<bool>({ false, false, false, false, false, false, false }) << true;
        QTest::newRow("create mode") << "create"
                                     << QList<bool>({ false, false, false, false, false, false, false }) << true;
        // A line can be restacked but not turned: both rotate buttons are off and their icons
        // blank. With two objects below it and one above, forward and backward are both possible.
        QTest::newRow("one line") << "line" << QList<bool>({ true, true, true, true, false, false, true }) << true;
        QTest::newRow("middle box") << "box" << QList<bool>({ true, true, true, true, true, true, true }) << false;
        // The selection includes the topmost object, so forward is off. Backward stays on because
        // the bottom object is still below the box.
        QTest::newRow("two") << "two" << QList<bool>({ true, true, false, true, false, false, true }) << true;
    }
    void commandRowFollowsTheSelection()
    {
        QFETCH(QString, selection);
        QFETCH(QList<bool>, enabled);
        QFETCH(bool, blank);
        DialogFixture f;
        // With anchors enabled, the later check that the anchor frame is hidden for two objects
        // does not pass merely because anchors are off.
        f.dialog->setAnchorEnabled(true);
        // Objects are added from the bottom of the stack up, which puts box and line in the
        // middle, with neighbours on both sides.
        RectObjectItem *bottom = f.add(QPointF(100, 100));
        RectObjectItem *box = f.add(QPointF(200, 100));
        RectObjectItem *line = f.add(QPointF(150, 200), true);
        RectObjectItem *top = f.add(QPointF(300, 200));
        Q_UNUSED(bottom);
        // A rotatable object first, so that a blank icon is a change.
        f.select({ box });
        QVERIFY(!f.rotateBlank());
        if (selection == "line")
            f.select({ line });
        else if (selection == "box")
            f.select({ box });
        else if (selection == "two")
            f.select({ box, top });
        else if (selection == "create") {
            // This case does not go through select(), so the refresh and the shown flag are
            // handled here.
            f.layer()->setTouchMode(0);
            f.dialog->setCreateType(QStringLiteral("shape:rect"));
            f.shown = f.dialog->refresh();
        } else
            f.select({});
        QCOMPARE(f.enabled(), enabled);
        QCOMPARE(f.rotateBlank(), blank);
        if (selection == "two") {
            QVERIFY(f.shown);
            QCOMPARE(f.dialog->title(), Dialog::tr("object/figureselect"));
            QVERIFY(f.dialog->anchorFrame()->isHidden());
            EditorObjectPropFrame *shapePage = f.dialog->existingPropFrame(EditorObjectItem::ShapeItemType);
            // The page must exist as well as be hidden: selecting the box at the start made it,
            // and a missing page would prove nothing.
            QVERIFY(shapePage && shapePage->isHidden());
        }
        if (selection.isEmpty())
            QVERIFY(!f.shown);
    }

    void duplicateStopsAtTheLimit()
    {
        DialogFixture f;
        // Seven objects under a limit of eight leave room for one copy: 7 + 1 = 8 is allowed,
        // while duplicating two would give 9.
        f.dialog->setMaxNumberOfObject(8);
        QList<EditorObjectItem *> items;
        for (int i = 0; i < 7; ++i)
            items << f.add(QPointF(40 + 40 * i, 100));
        f.select({ items.at(2) });
        QVERIFY(f.dialog->commandButton(Dialog::Duplicate)->isEnabled());
        f.select({ items.at(2), items.at(3) });
        QVERIFY(!f.dialog->commandButton(Dialog::Duplicate)->isEnabled());
        // Back to one selected object, since the button was just found disabled for two and a
        // click would do nothing.
        f.select({ items.at(2) });
        f.click(Dialog::Duplicate);
        QCOMPARE(f.layer()->activeItemList(false).size(), 8);
        // The layer now holds eight, so even a single copy is refused.
        f.select({ items.at(0) });
        QVERIFY(!f.dialog->commandButton(Dialog::Duplicate)->isEnabled());
    }

    void stackingButtonsLookAtVisibleObjects()
    {
        DialogFixture f;
        RectObjectItem *bottom = f.add(QPointF(100, 100));
        RectObjectItem *visibleTop = f.add(QPointF(200, 100));
        RectObjectItem *hidden = f.add(QPointF(300, 100));
        // The hidden object is the topmost in the stack. If it counted, visibleTop could still
        // move forward.
        f.layer()->setVisibilityOfItem(hidden, false);
        f.select({ visibleTop });
        QVERIFY(!f.dialog->commandButton(Dialog::BringForward)->isEnabled());
        QVERIFY(f.dialog->commandButton(Dialog::SendBackward)->isEnabled());
        // Sending it back makes it the bottom-most: the row follows at once.
        f.click(Dialog::SendBackward);
        QCOMPARE(f.layer()->firstActiveItem(true), visibleTop);
        // No select() or refresh comes between the click and these checks, so the dialog has to
        // update its row by itself.
        QVERIFY(f.dialog->commandButton(Dialog::BringForward)->isEnabled());
        QVERIFY(!f.dialog->commandButton(Dialog::SendBackward)->isEnabled());
        Q_UNUSED(bottom);
    }

    void rotateAndDeleteRunOnTheSelection()
    {
        DialogFixture f;
        RectObjectItem *box = f.add(QPointF(100, 100));
        f.select({ box });
        f.click(Dialog::RotateRight);
        QCOMPARE(int(box->rotation()), 90);
        f.click(Dialog::RotateLeft);
        // The remainder accepts either 0 or a full turn of 360 as upright.
        QCOMPARE(int(box->rotation()) % 360, 0);
        f.click(Dialog::Delete);
        QVERIFY(!f.layer()->isActiveItem(box));
    }

    void eachKindShowsItsPageMadeOnce()
    {
        DialogFixture f;
        EditorObjectTextItem *text = f.addText(QStringLiteral("Hello"), QPointF(100, 100));
        // A plain rectangle reporting the image type, which is enough for the dialog to ask for
        // the counting page.
        RectObjectItem *image = f.add(QPointF(250, 150), false, EditorObjectItem::ImageItemType);
        f.select({ text });
        QVERIFY(f.shown);
        EditorObjectTextPropFrame *page = f.dialog->textPropFrame();
        QVERIFY(page && !page->isHidden());
        QCOMPARE(page->item(), text);
        QCOMPARE(f.dialog->title(), text->itemName());
        QCOMPARE(f.dialog->helpId(), QStringLiteral("editor_text"));

        f.select({ image });
        // The text page is hidden rather than destroyed. The same pointer is expected again
        // further down, when the text is reselected.
        QVERIFY(page->isHidden());
        QVERIFY(f.imagePage && !f.imagePage->isHidden());
        QCOMPARE(f.imagePage->bound, image);
        QVERIFY(f.dialog->helpId().isEmpty());

        f.select({ text });
        QCOMPARE(f.dialog->textPropFrame(), page);
        QVERIFY(f.imagePage->isHidden());
        QCOMPARE(f.imagePagesMade, 1);

        // A turn of the selection reaches every page made so far; saving too.
        Q_EMIT f.layer()->angleChanged(30);
        // The image page is hidden at this moment, with the text selected, yet it gets the angle
        // too.
        QCOMPARE(f.imagePage->angles, QList<double>({ 30 }));
        QCOMPARE(page->angleSpinBox()->value(), 30);
        f.dialog->saveLastStates();
        QCOMPARE(f.imagePage->saved, 1);

        // A kind without a page hides the dialog.
        RectObjectItem *unknown = f.add(QPointF(50, 250), false, QGraphicsItem::UserType + 50);
        f.select({ unknown });
        QVERIFY(!f.shown);
    }

    void escapeClosesAndDeselects()
    {
        DialogFixture f;
        RectObjectItem *box = f.add(QPointF(100, 100));
        f.select({ box });
        f.dialog->show();
        // The window has to be on screen before the key is sent, otherwise the visibility check
        // below could pass without Escape doing anything.
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog));
        QTest::keyClick(f.dialog, Qt::Key_Escape);
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(f.layer()->selectedItemList().isEmpty());
    }

    void templatePartsApply_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QSizeF>("savedImage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("pos");
        // Current picture width divided by the saved one, used only for rows that apply the style:
        // 400 / 800 = 0.5, so a saved height of 40 becomes 20. Rows without style expect the old
        // height.
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("styled");
        // The layer's picture is 400 x 300; the saved object reads "Saved" at (30, 40), 40 high.
        QTest::newRow("style on a picture half as large") << "style" << QSizeF(800, 600) << "Mine"
                                                          << QPointF(120, 90) << 0.5 << true;
        // The saved position grows with the picture: 30 * 400 / 200 = 60 and 40 * 300 / 150 = 80.
        // The text height stays as it was.
        QTest::newRow("position, picture twice as large")
            << "position" << QSizeF(200, 150) << "Mine" << QPointF(60, 80) << 1.0 << false;
        QTest::newRow("position, same picture") << "position" << QSizeF(400, 300) << "Mine" << QPointF(30, 40)
                                                << 1.0 << false;
        QTest::newRow("text") << "text" << QSizeF(400, 300) << "Saved" << QPointF(120, 90) << 1.0 << false;
        QTest::newRow("all") << "text,style,position" << QSizeF(400, 300) << "Saved" << QPointF(30, 40) << 1.0
                             << true;
        // An unknown part name changes nothing, although the saved size differs from the layer's,
        // and it is the one row that expects no state change.
        QTest::newRow("none of the parts") << "colour" << QSizeF(800, 600) << "Mine" << QPointF(120, 90) << 1.0
                                           << false;
        // A damaged saved size: the style comes without scaling.
        QTest::newRow("zero width") << "style" << QSizeF(0, 600) << "Mine" << QPointF(120, 90) << 1.0 << true;
        // The width alone would give a valid factor of 1, so this row covers a size damaged in the
        // height only.
        QTest::newRow("negative height") << "style" << QSizeF(400, -5) << "Mine" << QPointF(120, 90) << 1.0
                                         << true;
    }
    void templatePartsApply()
    {
        QFETCH(QString, options);
        QFETCH(QSizeF, savedImage);
        QFETCH(QString, text);
        QFETCH(QPointF, pos);
        QFETCH(double, scale);
        QFETCH(bool, styled);
        DialogFixture f;
        // Text and position differ from the saved "Saved" at (30, 40), so each applied part shows
        // up and each part left out can be checked as unchanged.
        EditorObjectTextItem *target = f.addText(QStringLiteral("Mine"), QPointF(120, 90));
        const QVariantMap saved = dialogTemplate(savedImage, QStringLiteral("Saved"), QPointF(30, 40), 40);
        const double before = target->textHeight();
        // Created after the text was added, so that adding it is not counted as a step.
        QSignalSpy steps(f.layer(), &EditorObjectControlItem::stateChanged);
        f.apply(target, saved, options);
        QCOMPARE(target->text(), text);
        QCOMPARE(target->pos(), pos);
        QCOMPARE(target->outlineEnabled(), styled);
        QCOMPARE(target->bold(), styled);
        // The saved object is 40 high.
        QVERIFY2(qAbs(target->textHeight() - (styled ? 40 * scale : before)) < 0.01,
            qPrintable(QString::number(target->textHeight())));
        // Holds in both directions: the unknown part must report no state change, and each other
        // row must report at least one.
        QCOMPARE(steps.isEmpty(), options == "colour");
    }

    // The popup is not modal: its object may leave the layer or die meanwhile.
    void templateOnAnObjectThatLeftDoesNothing()
    {
        const QVariantMap saved = dialogTemplate(QSizeF(400, 300), QStringLiteral("Saved"), QPointF(30, 40), 40);
        for (const QString &how : { QStringLiteral("deleted"), QStringLiteral("cleared"), QStringLiteral("dead") }) {
            DialogFixture f;
            EditorObjectTextItem *target = f.addText(QStringLiteral("Mine"), QPointF(120, 90));
            // Becomes null if the object is destroyed. Whether a removed object lives on is left
            // open, and its text and position are checked only if it does.
            QPointer<EditorObjectTextItem> watch(target);
            DialogTemplatePopup popup;
            Dialog::setTemplateTarget(&popup, target);
            QObject::connect(&popup, &DialogTemplatePopup::selected, f.dialog, &Dialog::onTextTemplateSelected);
            if (how == "deleted")
                f.layer()->deleteItem(target);
            else if (how == "cleared")
                f.layer()->deleteAllItems(true);
            else
                delete target;
            // Starts counting after the removal, which may report a change of its own. Only what
            // the template choice causes matters here.
            QSignalSpy steps(f.layer(), &EditorObjectControlItem::stateChanged);
            popup.choose(JsonConverter::mapToJsonString(saved, true, nullptr), QStringLiteral("text,style,position"));
            if (watch) {
                QCOMPARE(watch->text(), QStringLiteral("Mine"));
                QCOMPARE(watch->pos(), QPointF(120, 90));
            }
            QVERIFY(steps.isEmpty());
        }
    }

    void savingJpegAsksForQualityFirst()
    {
        DialogFixture f;
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/saved.jpg");
        SaveUtils::setSaveDialogForTesting([path](const SaveUtils::SaveDialogRequest &) { return path; });
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(QColor(20, 120, 200));
        // Stays at -1 if the quality dialog never opens, so the comparison with 95 also proves
        // that it was shown.
        int shownQuality = -1;
        // Set up before saveImage(), because the modal dialog blocks that call until something
        // closes it.
        whenModal<JpegQualityDialog>([&shownQuality](JpegQualityDialog *dialog) {
            shownQuality = dialog->quality();
            dialog->reject();
        });
        f.dialog->saveImage(image);
        QCOMPARE(shownQuality, 95);
        // Rejecting the quality dialog must cancel the save, with no file left behind although a
        // path was already chosen.
        QVERIFY(!QFile::exists(path));

        // Accepted, the file is written and the notice (switched off here) says nothing.
        CoConfig::setValue(QString::fromLatin1(ShowInFinderDialog::kSettingKey), true);
        whenModal<JpegQualityDialog>([](JpegQualityDialog *dialog) { dialog->accept(); });
        f.dialog->saveImage(image);
        QVERIFY(QFile::exists(path));
        // Only the size is compared, because JPEG is lossy and the pixels need not come back
        // unchanged.
        QCOMPARE(QImage(path).size(), image.size());
    }

    void failedWriteSaysSo()
    {
        DialogFixture f;
        // The folder does not exist, so the write has to fail after a file name was chosen.
        SaveUtils::setSaveDialogForTesting(
            [](const SaveUtils::SaveDialogRequest &) { return QStringLiteral("/nonexistent-folder/x/image.png"); });
        QString message;
        // Keeps the text before closing the box. Without a handler the modal box would block the
        // test.
        whenModal<QMessageBox>([&message](QMessageBox *box) {
            message = box->text();
            box->accept();
        });
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        f.dialog->saveImage(image);
        // Which file, and why.
        QCOMPARE(message, QObject::tr("error/notsaved").arg("image.png", QObject::tr("error/nofolder")));
    }
};

LV_TEST_CLASS(TstPropertyDialog)
#include "tst_propertydialog.moc"
