// The object mode in an editor tab over the objects area's real layer, with stand-ins
// registered for the property dialog, the merge question and the layer panel: the
// buttons it shows, the shape buttons and drawing, merging and its undo and replay,
// the history entries of moved objects, inserting files in order, and loading an
// editor project with objects.
#include "EditorTabDoubles.h"

#include "CoIconButton.h"
#include "CoSettings.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectMode.h"
#include "EditorSaver.h"
#include "ObjectLayerFixture.h"
#include "ProjectReader.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>

using namespace EditorTest;

namespace
{

// Records what the mode asks; drawing a shape kind registers a plain reference.
class ObjectModeDialogDouble : public EditorObjectPropertyDialogBase
{
public:
    // The blue 10 x 10 reference object is made up front and reused for whatever shape kind is
    // chosen later. The layer is kept as a plain pointer and is not deleted here.
    ObjectModeDialogDouble(EditorObjectLayer *layer, QWidget *parent)
        : EditorObjectPropertyDialogBase(parent)
        , layer(layer)
        , reference(ObjectLayerTest::object(QPointF(0, 0), QRectF(-5, -5, 10, 10), Qt::blue))
    {
    }
    // setCreateType hands the layer the bare pointer, but the object stays with the double, so it
    // lives exactly as long as the dialog does.
    ~ObjectModeDialogDouble() override { delete reference; }

    QString createType() const override { return type; }
    void setCreateType(const QString &value) override
    {
        // Stored for any value, an empty one included: that is how
        // shapeButtonsChooseWhatDrawingMakes can see that the choice was cleared after one shape
        // was drawn.
        type = value;
        // "shape:rect" and "shape:ellipse" both pass this prefix test and register the same
        // reference under "shape". Clearing the type leaves the last registration in the layer.
        if (type.startsWith(QLatin1String("shape:")))
            layer->setRefItem(QStringLiteral("shape"), reference);
    }
    void setAnchorEnabled(bool) override {}
    void setBasicShapeEnabled(bool) override {}
    void setMergeAllLayersEnabled(bool) override {}
    void setMaxNumberOfObject(int) override {}
    // The create calls add a word to the list and make no object, so a test reads what was asked,
    // and in which order, while the layer stays as it was.
    void createNewTextItem() override { calls << QStringLiteral("text"); }
    void createNewImageItem() override { calls << QStringLiteral("image"); }
    void createNewImageItemFromClipboard() override { calls << QStringLiteral("clipboard"); }
    // The whole path is recorded, temporary folder included; insertsFilesInTheirOrder strips the
    // folder before it compares.
    void createNewImageItem(const QString &path) override { calls << QStringLiteral("svg:") + path; }
    void createNewImageItem(const QImage &image) override
    {
        // An image that was already decoded is known by its size alone: a 30 x 20 picture is
        // recorded as "image:30x20".
        calls << QStringLiteral("image:%1x%2").arg(image.width()).arg(image.height());
    }
    void createNewImageItems() override { calls << QStringLiteral("images"); }
    void createNewGlassItem() override { calls << QStringLiteral("glass"); }
    void createNewStickerItem(QWidget *, Qt::Alignment, Qt::Alignment) override { calls << QStringLiteral("sticker"); }
    void createNewShapeVectorItem(QWidget *, Qt::Alignment, Qt::Alignment) override
    {
        calls << QStringLiteral("figure");
    }
    void createNewSmartItem(QWidget *, Qt::Alignment, Qt::Alignment) override { calls << QStringLiteral("smart"); }
    void createNewFilterItem(QWidget *, Qt::Alignment, Qt::Alignment) override { calls << QStringLiteral("filter"); }
    void showObjectContextMenu(const QPoint &, const QList<EditorObjectItem *> &, bool) override
    {
        calls << QStringLiteral("menu");
    }
    void saveLastStates() override { }

    EditorObjectLayer *layer;
    EditorObjectItem *reference;
    QString type;
    // Grows in the order of the calls and is never cleared, so a test that expects an exact list
    // needs a fresh editor.
    QStringList calls;

protected:
    bool onRefresh() override { return false; }
};

// The object mode's modules for the life of the object; each may be left out.
struct ObjectModeModules {
    // pages: the kinds the dialog serves; empty serves every kind.
    explicit ObjectModeModules(bool dialog = true, bool layers = true, const QList<int> &pages = {})
        : mDialogFactory(EditorObjectDialogRegistry::dialogFactory())
        , mPageQuery(EditorObjectDialogRegistry::pageQuery())
        , mMergeAsker(EditorObjectDialogRegistry::mergeAsker())
        , mLayerFrameFactory(EditorObjectDialogRegistry::layerFrameFactory())
    {
        // The double serves every kind; the program's own entries step aside.
        EditorObjectDialogRegistry::setDialogFactory(nullptr);
        EditorObjectDialogRegistry::setPageQuery(nullptr);
        EditorObjectDialogRegistry::setMergeAsker(nullptr);
        EditorObjectDialogRegistry::setLayerFrameFactory(nullptr);
        // Without the dialog the page query and the merge question stay unset too, as all three
        // were cleared above.
        if (dialog) {
            EditorObjectDialogRegistry::setDialogFactory(
                [this](EditorObjectLayer *layer, const QString &, QWidget *parent) {
                    // Keeps a second pointer to the dialog for the tests. It is passed to its
                    // parent as a child widget, so nothing here deletes it.
                    this->dialog = new ObjectModeDialogDouble(layer, parent);
                    return this->dialog;
                });
            // The list is copied into the query, so it does not depend on the constructor's
            // argument. With only TextItemType in it, the query answers true for text and false
            // for every other kind. An empty list installs no query at all.
            if (!pages.isEmpty())
                EditorObjectDialogRegistry::setPageQuery([pages](int type) { return pages.contains(type); });
            // Stands in for the user's answer. The count rises before the answer is given, so a
            // cancelled question counts as asked, and expand is written for a refusal as well.
            // Both answers are read at the time of the question, so a test may set them any time
            // before it merges.
            EditorObjectDialogRegistry::setMergeAsker([this](QWidget *, bool *expand) {
                ++asked;
                *expand = expandAnswer;
                return mergeAnswer;
            });
        }
        if (layers) {
            // The plain base frame is enough here: the tests look at whether the layer button is
            // shown, not at the contents of the panel.
            EditorObjectDialogRegistry::setLayerFrameFactory(
                [](EditorObjectControlItem *, QWidget *parent) { return new EditorObjectLayerFrameBase(parent); });
        }
        // Registered once the registry holds this object's entries; ObjectModeEditor builds its
        // window after this constructor has run, so its tab starts with them in place.
        EditorObjectMode::registerModule();
    }
    ~ObjectModeModules()
    {
        EditorObjectDialogRegistry::setDialogFactory(mDialogFactory);
        EditorObjectDialogRegistry::setPageQuery(mPageQuery);
        EditorObjectDialogRegistry::setMergeAsker(mMergeAsker);
        EditorObjectDialogRegistry::setLayerFrameFactory(mLayerFrameFactory);
    }
    // These four are filled in the initialiser list, before the constructor's body clears the
    // registry; read any later, they would hold nullptr and the destructor would restore nothing.
    EditorObjectDialogRegistry::DialogFactory mDialogFactory;
    EditorObjectDialogRegistry::PageQuery mPageQuery;
    EditorObjectDialogRegistry::MergeAsker mMergeAsker;
    EditorObjectDialogRegistry::LayerFrameFactory mLayerFrameFactory;
    // Null until the mode asks the factory for a dialog, so the tests enter the mode before they
    // use it. With dialog = false it stays null.
    ObjectModeDialogDouble *dialog = nullptr;
    int asked = 0;
    // By default the question is accepted and the picture keeps its size.
    bool mergeAnswer = true;
    bool expandAnswer = false;
};

// An editor tab with a test basic mode, the object mode and a 400 x 300 photo.
struct ObjectModeEditor {
    // The arguments go straight to the modules, which are complete before the photo is opened
    // below.
    explicit ObjectModeEditor(bool dialog = true, bool layers = true, const QList<int> &pages = {})
        : modules(dialog, layers, pages)
    {
        window.open(picture(120));
        // Lets events queued by opening the photo run before the test touches the tab.
        QCoreApplication::processEvents();
    }
    EditorArea *area() const { return window.area(); }
    EditorObjectMode *mode() const
    {
        // The cast is unchecked: it relies on the object slot holding the frame that
        // registerModule provides, which the modules member has seen to by now.
        return static_cast<EditorObjectMode *>(area()->topFrame()->modeFrame(EditorTopFrame::ObjectMode));
    }
    EditorObjectControlItem *layer() const { return mode()->objectLayer(); }
    HistoryManager *history() const { return area()->historyManager(); }
    void enter() const { area()->topFrame()->setMode(EditorTopFrame::ObjectMode); }
    // Finds the button by its "_type" property, for instance "shape:rect", and returns nullptr
    // when no button carries that type.
    CoIconButton *shapeButton(const QString &type) const
    {
        for (CoIconButton *button : mode()->shapeButtons())
            if (button->property("_type").toString() == type)
                return button;
        return nullptr;
    }
    // A press, a drag in two steps and a release on the view, at scene points; the
    // scene distance the pointer covered between the view pixels it hit.
    QPointF drag(const QPointF &from, const QPointF &to) const
    {
        GraphicsView *view = area()->graphicsView();
        QWidget *port = view->viewport();
        // Scene points are rounded to whole view pixels here. That is why the function returns the
        // distance between the pixels it hit: comparing an object's position with to - from could
        // fail by a fraction.
        const QPoint a = view->mapFromScene(from);
        const QPoint b = view->mapFromScene(to);
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, a);
        // Moves with the button held, as the pointer drags.
        for (const QPoint &p : { (a + b) / 2, b }) {
            // A move changes no button, so the button argument is NoButton, while the held left
            // button goes into the buttons state. Without that state the view would see a hover
            // and not a drag.
            QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &move);
        }
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, b);
        return view->mapToScene(b) - view->mapToScene(a);
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // window and its dialog go while the modules are still registered, and the modules go before
    // the slots and the kind they were set up after.
    ModeSlots modeSlots;
    ObjectLayerTest::ShapeKind kind;
    ObjectModeModules modules;
    Window window;
};

// Returns the full path, or an empty string when the file can't be opened. The file is closed as
// the function returns, so the bytes are on disk for the caller.
QString writeObjectModeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return file.fileName();
}

// Encodes in memory. The picture is turned into RGB32 first because JPEG has no alpha channel.
// JPEG is lossy, so the tests compare the size of such a picture and not its pixels.
QByteArray objectModeJpeg(const QSize &size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture(60, size).convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG");
    return bytes;
}

} // namespace

// Every test builds its own ObjectModeEditor, so history, layer and recorded calls start afresh. A
// failed check returns from the test function early; the registry is still restored, as that is
// done in a destructor.
class TstObjectMode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(loadTexts()); }

    void withoutModulesNothingToInsertOrDraw()
    {
        // Neither dialog nor layer panel is registered, but the object mode itself is, so it can
        // still be entered and closed.
        ObjectModeEditor editor(false, false);
        editor.enter();
        EditorObjectMode *mode = editor.mode();
        QVERIFY(mode);
        QCOMPARE(editor.area()->topFrame()->currentMode(), int(EditorTopFrame::ObjectMode));
        QVERIFY(!mode->insertButton()->isVisible());
        for (CoIconButton *button : mode->insertButtons())
            QVERIFY(!button->isVisible());
        for (CoIconButton *button : mode->shapeButtons())
            QVERIFY(!button->isVisible());
        QVERIFY(!mode->touchModeButton()->isVisible());
        QVERIFY(!mode->layerButton()->isVisible());
        QVERIFY(mode->closeButton()->isVisible());
        // Entering must not have made a dialog, as there is no factory to make one.
        QVERIFY(!mode->existingPropertyDialog());
        // A dropped file is not the mode's to take.
        QVERIFY(!editor.area()->topFrame()->loadImageToObject(QStringList({ QStringLiteral("/photos/a.jpg") })));
        // The close button has to work with nothing else on the bar, or the user could not get
        // back to the basic mode.
        mode->closeButton()->click();
        QCOMPARE(editor.area()->topFrame()->currentMode(), int(EditorTopFrame::BasicMode));
    }

    void insertButtonsWaitForTheirKinds()
    {
        // The testing flag is global and outlives the editors, so the value found here is put back
        // at the end.
        const bool testing = CoSettings::isTesting();
        for (const bool on : { false, true }) {
            // Set before the editor is built, because the number of insert buttons depends on it:
            // 6 without testing mode, 7 with it.
            CoSettings::setTesting(on);
            ObjectModeEditor editor;
            editor.enter();
            EditorObjectMode *mode = editor.mode();
            QVERIFY(mode->layerButton()->isVisible());
            QCOMPARE(mode->insertButtons().size(), on ? 7 : 6);
            // Smart objects show only in developer testing mode.
            QStringList shown;
            // isHidden() asks whether the button itself was hidden, so a button inside a parent
            // that is not on screen yet still counts as shown.
            for (CoIconButton *button : mode->insertButtons())
                if (!button->isHidden())
                    shown << button->iconName();
            QStringList expected({ QStringLiteral("object_sticker"), QStringLiteral("object_image"),
                QStringLiteral("object_figure"), QStringLiteral("object_text"), QStringLiteral("object_magnifier"),
                QStringLiteral("object_mosaic") });
            if (on)
                expected << QStringLiteral("object_smart");
            // Compares the order of the buttons as well as which ones are there.
            QCOMPARE(shown, expected);
        }
        CoSettings::setTesting(testing);
    }

    // The dialog's pages decide which kinds can be inserted and whether shapes can be drawn.
    void buttonsFollowTheDialogsPages_data()
    {
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QStringList>("inserts");
        QTest::addColumn<bool>("shapes");
        QTest::newRow("text") << QList<int>({ EditorObjectItem::TextItemType })
                              << QStringList({ QStringLiteral("object_text") }) << false;
        // One page can bring several buttons: the image kind stands behind both the sticker and
        // the image button, the glass kind behind the magnifier.
        QTest::newRow("image and magnifier")
            << QList<int>({ EditorObjectItem::ImageItemType, EditorObjectItem::GlassItemType })
            << QStringList({ QStringLiteral("object_sticker"), QStringLiteral("object_image"),
                   QStringLiteral("object_magnifier") })
            << false;
        // The shape page is the one row here that brings the figure button together with drawing.
        QTest::newRow("shape") << QList<int>({ EditorObjectItem::ShapeItemType })
                               << QStringList({ QStringLiteral("object_figure") }) << true;
    }
    void buttonsFollowTheDialogsPages()
    {
        QFETCH(QList<int>, pages);
        QFETCH(QStringList, inserts);
        QFETCH(bool, shapes);
        ObjectModeEditor editor(true, true, pages);
        editor.enter();
        EditorObjectMode *mode = editor.mode();
        QStringList shown;
        for (CoIconButton *button : mode->insertButtons())
            if (!button->isHidden())
                shown << button->iconName();
        QCOMPARE(shown, inserts);
        // The select button is useful only next to shape buttons, so it appears and disappears
        // with them.
        QCOMPARE(mode->touchModeButton()->isVisible(), shapes);
        for (CoIconButton *button : mode->shapeButtons())
            QCOMPARE(button->isVisible(), shapes);
        // A dropped file waits for the image page too.
        if (!pages.contains(EditorObjectItem::ImageItemType))
            QVERIFY(!editor.area()->topFrame()->loadImageToObject(QStringList({ QStringLiteral("/photos/a.jpg") })));
    }

    void shapeButtonsChooseWhatDrawingMakes()
    {
        ObjectModeEditor editor;
        editor.enter();
        EditorObjectMode *mode = editor.mode();
        EditorObjectControlItem *layer = editor.layer();
        CoIconButton *rect = editor.shapeButton(QStringLiteral("shape:rect"));
        QVERIFY(rect && rect->isVisible());
        // The mode starts out selecting, with no shape chosen.
        QVERIFY(mode->touchModeButton()->isChecked());

        rect->click();
        QVERIFY(rect->isChecked());
        // In these checks touch mode 0 goes with drawing a shape and 1 with selecting.
        QCOMPARE(layer->touchMode(), 0);
        QVERIFY(!mode->touchModeButton()->isChecked());
        // A second click on the chosen shape takes the choice back and returns to selecting, with
        // nothing drawn.
        rect->click();
        for (CoIconButton *button : mode->shapeButtons())
            QVERIFY(!button->isChecked());
        QCOMPARE(layer->touchMode(), 1);

        // One drawn shape and the mode is back to selecting.
        editor.shapeButton(QStringLiteral("shape:ellipse"))->click();
        QCOMPARE(layer->touchMode(), 0);
        // Draws over 80 x 60 scene units, well inside the photo, which reaches from -200 to 200
        // across and from -150 to 150 down.
        editor.drag(QPointF(-100, -60), QPointF(-20, 0));
        // The new object is already active when the button is released.
        QCOMPARE(layer->activeItemList(false).size(), 1);
        QCOMPARE(layer->touchMode(), 1);
        QVERIFY(mode->touchModeButton()->isChecked());
        for (CoIconButton *button : mode->shapeButtons())
            QVERIFY(!button->isChecked());
        // The choice must be cleared in the dialog too, or the dialog would still name a shape
        // while the bar shows selecting.
        QVERIFY(editor.modules.dialog->type.isEmpty());
    }

    void movingAnObjectIsOneEntry()
    {
        ObjectModeEditor editor;
        editor.enter();
        EditorObjectControlItem *layer = editor.layer();
        HistoryManager *history = editor.history();
        layer->addItem(ObjectLayerTest::object(QPointF(0, 0)));
        // Counted after the object was added, so that adding it does not disturb the count of the
        // move.
        const int entries = history->entryCount();
        const QImage before = editor.area()->qImage();
        // The press lands off the object's centre on purpose. The object must move by the distance
        // covered, about (30, 20) at full size, and must not jump to the pointer at (40, 25).
        const QPointF moved = editor.drag(QPointF(10, 5), QPointF(40, 25));
        // Makes sure the drag covered a real distance; with a distance near zero the position
        // check below would prove nothing.
        QVERIFY(moved.manhattanLength() > 20);
        QCOMPARE(layer->activeItemList(false).first()->pos(), moved);
        // The drag sends two moves and a release, yet it may add just one entry.
        QCOMPARE(history->entryCount(), entries + 1);
        const HistoryManager::HistoryEntry &entry = history->entry(history->currentIndex());
        // Moving an object leaves the bitmap alone: the entry records a layer state and no new
        // image.
        QVERIFY(!entry.imageChanged);
        QCOMPARE(entry.property.value(QStringLiteral("cmd")).toString(), QStringLiteral("stateChanged"));
        // The index is kept twice, in the entry's own command and in its set of properties. Both
        // must name the layer's present state, or going back through the history would restore the
        // wrong one.
        QCOMPARE(entry.property.value(QStringLiteral("stateIndex")).toInt(), layer->stateIndex());
        QCOMPARE(entry.properties.value(QStringLiteral("objectStateIndex")).toInt(), layer->stateIndex());
        QCOMPARE(editor.area()->qImage(), before);

        // Undo puts it back where it was.
        history->undo();
        QCOMPARE(layer->activeItemList(false).first()->pos(), QPointF(0, 0));
    }

    void mergeAsksOnlyForObjectsBeyondThePicture_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("expand");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("merged");
        // The object is 60 wide, so at 0 it covers -30 to 30, inside the photo's -200 to 200: no
        // question is asked and the merge goes ahead.
        QTest::newRow("inside") << QPointF(0, 0) << true << false << 0 << true;
        // At 190 the object covers 160 to 220 and passes the right edge at 200, so the question is
        // asked once.
        QTest::newRow("beyond, accepted") << QPointF(190, 0) << true << false << 1 << true;
        QTest::newRow("beyond, cancelled") << QPointF(190, 0) << false << false << 1 << false;
        // Grown to take the object in, the picture would be too large to make.
        QTest::newRow("too far to grow") << QPointF(40000, 0) << true << true << 1 << false;
    }
    void mergeAsksOnlyForObjectsBeyondThePicture()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, answer);
        QFETCH(bool, expand);
        QFETCH(int, asked);
        QFETCH(bool, merged);
        ObjectModeEditor editor;
        editor.modules.mergeAnswer = answer;
        editor.modules.expandAnswer = expand;
        editor.enter();
        EditorObjectControlItem *layer = editor.layer();
        layer->addItem(ObjectLayerTest::object(at, QRectF(-30, -30, 60, 60), QColor(10, 200, 30)));
        const int entries = editor.history()->entryCount();
        // Emitted in place of a click in the real dialog. The checks follow at once, so question,
        // merge and history entry must be finished when the signal returns.
        Q_EMIT editor.modules.dialog->mergeRequested();
        QCOMPARE(editor.modules.asked, asked);
        // A merge takes the objects out of the layer; a refused or failed one must leave them
        // there.
        QCOMPARE(layer->hasItem(), !merged);
        QCOMPARE(editor.history()->entryCount(), entries + (merged ? 1 : 0));
        const QImage flat = editor.area()->qImage();
        // The size stays the same in every row: two merge without growing, one is cancelled, and
        // the one that asks to grow fails.
        QCOMPARE(flat.size(), QSize(400, 300));
        // The object's colour is in the picture only when merged.
        const QPoint probe(std::min(200 + int(at.x()) - 20, 399), 150);
        // The probe lies 20 pixels left of the object's centre, on the middle line. At 0 that is
        // column 180 and at 190 it is column 370, both within the object. At 40000 it is capped to
        // 399, the last column, which must still show the photo's colour.
        QCOMPARE(flat.pixel(probe), merged ? qRgb(10, 200, 30) : qRgb(120, 40, 90));
        if (expand && !merged)
            QVERIFY(toastShows(EditorObjectMode::tr("object/mergefailed")));
        // The busy overlay has to be gone after a failure too, not just after a merge.
        QVERIFY(!editor.area()->isWaiting());
    }

    // With an empty layer a merge request changes nothing: there is no history entry, and the mode
    // stays in selecting.
    void mergeWithoutObjectsAddsNoEntry()
    {
        ObjectModeEditor editor;
        editor.enter();
        const int entries = editor.history()->entryCount();
        Q_EMIT editor.modules.dialog->mergeRequested();
        QCOMPARE(editor.history()->entryCount(), entries);
        QCOMPARE(editor.layer()->touchMode(), 1);
    }

    void mergeUndoesAndReplays()
    {
        ObjectModeEditor editor;
        editor.enter();
        EditorObjectControlItem *layer = editor.layer();
        EditorImageItem *image = editor.area()->imageItem();
        // Gives the image a decoration, so the test can see the merge reset it to 0 and undo bring
        // it back.
        image->setDecorationMode(1);
        const QVariant decoration = image->state(false);
        layer->addItem(ObjectLayerTest::object(QPointF(-50, 20), QRectF(-30, -30, 60, 60), QColor(10, 200, 30)));
        Q_EMIT editor.modules.dialog->mergeRequested();
        // Kept to compare with the picture that redo makes later.
        const QImage merged = editor.area()->qImage();
        QVERIFY(!layer->hasItem());
        QCOMPARE(image->decorationMode(), 0);

        HistoryManager *history = editor.history();
        history->undo();
        // Undoing a merge may go on after undo() returns, so layer and image are read only when
        // the replay is over.
        QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }));
        QCOMPARE(layer->activeItemList(false).size(), 1);
        QCOMPARE(image->state(false), decoration);

        // The merged bitmap is freed; redo makes it again from the snapshot.
        history->freeImages();
        // After the undo the merge is the entry after the current one. The null image proves that
        // the redo below can't simply take the old bitmap.
        QVERIFY(history->entry(history->currentIndex() + 1).image.isNull());
        history->redo();
        QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }));
        QVERIFY(!layer->hasItem());
        // The picture made again must match the first merge pixel for pixel.
        QCOMPARE(editor.area()->qImage(), merged);
    }

    void insertsFilesInTheirOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        // "atOnce" is what the dialog was asked before the call returned; "all" is the list once
        // every file has been dealt with.
        QTest::addColumn<QStringList>("atOnce");
        QTest::addColumn<QStringList>("all");
        // An SVG goes to the dialog as a path, right away. A JPEG is decoded first and arrives
        // later as an image.
        QTest::newRow("SVG first") << QStringList({ "a.svg", "b.jpg" }) << QStringList({ "svg:a.svg" })
                                   << QStringList({ "svg:a.svg", "image:30x20" });
        // The SVG could be inserted at once but has to wait behind the JPEG, so nothing is
        // recorded at first.
        QTest::newRow("JPEG first") << QStringList({ "b.jpg", "a.svg" }) << QStringList()
                                    << QStringList({ "image:30x20", "svg:a.svg" });
        // A file that can't be read is passed over and must not hold up the ones after it.
        QTest::newRow("a broken file between")
            << QStringList({ "b.jpg", "broken.jpg", "a.svg" }) << QStringList()
            << QStringList({ "image:30x20", "svg:a.svg" });
    }
    void insertsFilesInTheirOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, atOnce);
        QFETCH(QStringList, all);
        QTemporaryDir dir;
        writeObjectModeFile(dir.path(), QStringLiteral("a.svg"),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
        writeObjectModeFile(dir.path(), QStringLiteral("b.jpg"), objectModeJpeg(QSize(30, 20)));
        writeObjectModeFile(dir.path(), QStringLiteral("broken.jpg"), "\xFF\xD8\xFF not a picture");
        QStringList paths;
        for (const QString &name : names)
            paths << dir.filePath(name);

        ObjectModeEditor editor;
        editor.enter();
        // Points at the dialog's own list, so shortNames sees calls made later as well. It is
        // valid as long as the editor lives.
        const QStringList *made = &editor.modules.dialog->calls;
        EditorObjectMode *mode = editor.mode();
        QVERIFY(editor.area()->topFrame()->loadImageToObject(paths));
        const QString folder = dir.path() + QLatin1Char('/');
        auto shortNames = [made, folder] {
            QStringList calls = *made;
            for (QString &call : calls)
                call.replace(folder, QString());
            return calls;
        };
        // Checked before the event loop runs again, so a JPEG's image can't have arrived yet.
        QCOMPARE(shortNames(), atOnce);
        // Both conditions are needed: the queue must be empty and the calls must be complete and
        // in order.
        QVERIFY(LvTest::waitFor([&] { return mode->pendingPaths().isEmpty() && shortNames() == all; }));
        // Gives a late or doubled insertion time to show up before the list is compared once more.
        QTest::qWait(50);
        QCOMPARE(shortNames(), all);
    }

    void anEmptyListShowsNoBusyOverlay()
    {
        ObjectModeEditor editor;
        editor.enter();
        // An empty list still counts as handled, so the call returns true.
        QVERIFY(editor.mode()->addImage(QStringList(), true));
        // The wait gives an overlay that appears with a delay the time to show itself.
        QTest::qWait(700);
        QVERIFY(!editor.area()->isWaiting());
    }

    void projectObjectsAreNoHistoryEntries()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("objects.lvqprj"));
        {
            // The inner block ends the first editor before the project is loaded, so the objects
            // found later can come only from the file.
            ObjectModeEditor editor;
            editor.enter();
            // The three objects stand at -100, -20 and 60 on the middle line.
            for (int i = 0; i < 3; ++i)
                editor.layer()->addItem(ObjectLayerTest::object(QPointF(-100 + 80 * i, 0)));
            editor.area()->topFrame()->setMode(EditorTopFrame::BasicMode);
            // These two runs change the image, and so make the two entries the loaded history must
            // have besides the original.
            editor.window.mode(EditorTopFrame::BasicMode)->run(10);
            editor.window.mode(EditorTopFrame::BasicMode)->run(20);
            EditorSaver saver;
            bool done = false;
            bool ok = false;
            QObject::connect(&saver, &EditorSaver::finished, [&](QString, bool success, QString) {
                done = true;
                ok = success;
            });
            saver.saveProject(editor.area(), path);
            // Saving reports its end through the signal, so the test waits for it, for up to 20
            // seconds, before it reads the result.
            QVERIFY(LvTest::waitFor([&] { return done; }, 20000));
            QVERIFY(ok);
        }

        ObjectModeEditor editor;
        ProjectReader reader;
        QString error;
        QVERIFY2(reader.loadSync(path, error), qPrintable(error));
        // The object mode is not entered in this editor: the objects must arrive in its layer all
        // the same.
        editor.area()->loadProject(&reader);
        HistoryManager *history = editor.history();
        // The original and the two image entries.
        QCOMPARE(history->entryCount(), 3);
        // All three objects are back although no history entry stands for adding them.
        QCOMPARE(editor.layer()->activeItemList(false).size(), 3);
        history->undo();
        QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }));
        // Three entries put the index at 2 after loading, and one undo brings it to 1. The step
        // undone is an image change, so the objects below must all still be there.
        QCOMPARE(history->currentIndex(), 1);
        QCOMPARE(editor.layer()->activeItemList(false).size(), 3);
    }
};

LV_TEST_CLASS(TstObjectMode)
#include "tst_objectmode.moc"
