// The magnifier page over a small shape library of its own: the list in category
// order with each thumbnail's shape file, loading a magnifier without changing it,
// the rows each shape offers (driven by clicks on the list), the remembered style
// under a category and none without one, new magnifiers in the middle of the view,
// and the scale box's lower bound typed at.
#include "LvTest.h"

#include "CategoryInfo.h"
#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "CoSlider.h"
#include "EditorObjectGlassItem.h"
#include "EditorObjectGlassPropFrame.h"
#include "IMGHolder.h"
#include "JsonConverter.h"
#include "ObjectLayerFixture.h"

#include <QFileInfo>
#include <QSpinBox>
#include <QTemporaryDir>

using Page = EditorObjectGlassPropFrame;

namespace
{

// A library under root/res/object/magnifier: the two circles in "free", a round
// frame in "free" and one in "pro", a star no category names, and categories
// that list "round" before "basic".
QString writeGlassLibrary(const QString &root)
{
    const QString folder = root + QStringLiteral("/res/object/magnifier");
    // The order of the sections decides the order in the list, and each prefix is matched against
    // the start of the thumbnails' keys.
    LvTest::writeFile(folder + QStringLiteral("/category.ini"),
        "[frames]\ntitle = Frames\nprefix = round\n\n[basic]\ntitle = Basic\nprefix = basic\n");
    QImage thumbnail(8, 8, QImage::Format_ARGB32);
    thumbnail.fill(Qt::gray);
    // The file names mix upper and lower case on purpose: keys come out in lower case, while the
    // paths must keep the case found on disk.
    for (const char *file :
        { "free/basic-02-t.png", "free/Basic-01-t.png", "pro/Round-03-t.png", "free/round-01-t.png",
            "free/star-01-t.png" }) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        // QImage::save makes no folders, so an empty file is written first and then replaced by
        // the real picture.
        LvTest::writeFile(path, QByteArray());
        thumbnail.save(path, "PNG");
    }
    // Files that are not thumbnails are not listed.
    LvTest::writeFile(folder + QStringLiteral("/pro/Round-03.svg"), "<svg/>");
    LvTest::writeFile(folder + QStringLiteral("/pro/Round-03-m.svg"), "<svg/>");
    return folder;
}

// Reads the cells in the order the list shows them, so a comparison checks order and content at
// once.
QStringList glassCellKeys(const Page &page)
{
    QStringList keys;
    for (const auto &cell : page.shapeList()->listWidget()->cells)
        keys << cell.name;
    return keys;
}

// The view of the object layer is given its size before the first zoom, so that
// the visible area is the whole view.
struct GlassPageScene {
    explicit GlassPageScene(const QSize &viewSize = QSize(600, 500))
    {
        view.resize(viewSize);
        // Far larger than any view used here, so the visible area is not cut short by the scene's
        // edge.
        view.graphicsScene()->setSceneRect(QRectF(-4000, -3000, 8000, 6000));
        view.setZoomRange(0.01, 32);
        // Going through 0.5 first makes the following setZoom(1) a real change of the zoom.
        view.setZoom(0.5);
        view.setZoom(1);
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(-2000, -1500, 4000, 3000));
        layer->enter();
        // The picture is ready but not handed to the layer. Tests that need one call
        // setBaseImageHolder themselves, which lets them check the layer without it first.
        holder.setImage(QImage(40, 30, QImage::Format_ARGB32_Premultiplied));
    }
    // Declared before the view and so destroyed after it: the holder outlasts whatever is torn
    // down with the view.
    IMG::Holder holder;
    GraphicsView view;
    EditorObjectControlItem *layer;
};

} // namespace

class TstGlassPropFrame : public QObject
{
    Q_OBJECT

private:
    // Holds the folder for the life of the test class; QTemporaryDir deletes it when destroyed.
    QTemporaryDir mRootHolder;
    QString mRoot;
    QString mLibrary;

private Q_SLOTS:
    // The library is built once, as the tests only read it; those that need other files write to a
    // temporary folder of their own.
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mRootHolder);
        mLibrary = writeGlassLibrary(mRoot);
    }
    // Runs before each test and data row, so the path is in place before a page is made and looks
    // for its shapes.
    void init() { CoResource::setResourcePath(mRoot); }
    void cleanup() { CoResource::setResourcePath(QString()); }

    void listsThumbnailsByCategoryWithTheirShapes()
    {
        // The braces matter: with round brackets, Page page(QString()) would declare a function.
        // The empty category also keeps remembered styles out of the test.
        Page page { QString() };
        // "round" first as the categories say, each prefix sorted by key; the star's
        // prefix is in no category.
        QCOMPARE(glassCellKeys(page),
            (QStringList { "round-01-t", "round-03-t", "basic-01-t", "basic-02-t" }));
        QStringList shapes;
        QStringList thumbnails;
        // A cell carries two paths: filePath is the shape a magnifier is given, userData the
        // thumbnail that is shown for it.
        for (const auto &cell : page.shapeList()->listWidget()->cells) {
            shapes << cell.filePath;
            thumbnails << cell.userData.toString();
        }
        // Basic thumbnails stand for built-in circles and give a bare lower case name, so
        // Basic-01-t.png becomes basic-01. Others give the SVG beside them in its own case:
        // Round-03-t.png becomes Round-03.svg.
        QCOMPARE(shapes,
            (QStringList { mLibrary + "/free/round-01.svg", mLibrary + "/pro/Round-03.svg", "basic-01",
                "basic-02" }));
        QCOMPARE(thumbnails.at(1), mLibrary + "/pro/Round-03-t.png");
        QCOMPARE(thumbnails.at(2), mLibrary + "/free/Basic-01-t.png");
    }

    void theSameThumbnailListsAlikeInEitherFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("free") << "free";
        QTest::newRow("pro") << "pro";
    }
    void theSameThumbnailListsAlikeInEitherFolder()
    {
        QFETCH(QString, folder);
        QTemporaryDir holder;
        // Here the root is the library folder itself, because libraryItems is given the folder
        // directly and does not go through the resource path.
        const QString root = LvTest::newTempDir(holder);
        LvTest::writeFile(root + "/category.ini", "[frames]\nprefix = round\n");
        LvTest::writeFile(root + "/" + folder + "/Round-03-t.png", "png");
        QList<CategoryInfo> categories;
        CategoryInfo::readCategoryFile(root, categories);
        const QList<CoImageListItem> items = Page::libraryItems(root, categories);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().key, QStringLiteral("round-03-t"));
        // No Round-03.svg is written here, so the path comes from the thumbnail's name alone:
        // "-t.png" is replaced by ".svg" in the same folder.
        QCOMPARE(items.first().filePath, root + "/" + folder + "/Round-03.svg");
        QCOMPARE(items.first().userData.toString(), root + "/" + folder + "/Round-03-t.png");
    }

    // A thumbnail that is a link is listed where it stays in the folder, left out
    // where it leads out of it, and so is one whose frame beside it leads out.
    void linksLeadingOutAreLeftOut()
    {
        QTemporaryDir holder;
        const QString root = LvTest::newTempDir(holder);
        LvTest::writeFile(root + "/category.ini", "[frames]\nprefix = round\n");
        const QString thumbnail = root + "/free/round-01-t.png";
        LvTest::writeFile(thumbnail, "png");
        LvTest::writeFile(root + "/free/round-01.svg", "<svg/>");
        // The first name becomes a link that stays inside the folder and the second one that leads
        // out, so round-02-t is listed and round-03-t is not.
        QVERIFY(LvTest::linkInAndOut(thumbnail, "round-02-t.png", "round-03-t.png"));
        // This thumbnail is a plain file within the folder. It is dropped only because
        // round-04.svg beside it, made next, is a link leading out.
        LvTest::writeFile(root + "/free/round-04-t.png", "png");
        QVERIFY(LvTest::linkInAndOut(root + "/free/round-01.svg", "round-05.svg", "round-04.svg"));
        QList<CategoryInfo> categories;
        CategoryInfo::readCategoryFile(root, categories);
        QStringList keys;
        for (const CoImageListItem &item : Page::libraryItems(root, categories))
            keys << item.key;
        // round-05.svg stays inside but has no thumbnail, so it gives no entry either.
        QCOMPARE(keys, (QStringList { "round-01-t", "round-02-t" }));
    }

    void loadingAMagnifierLeavesItAsItWas_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("strokeWidth");
        QTest::addColumn<int>("hardness");
        // Hardness is 100 less the stroke width: 10 gives 90, 35 gives 65 and 0 gives 100.
        QTest::newRow("ring") << "basic-01" << 10 << 90;
        QTest::newRow("soft edge") << "basic-02" << 35 << 65;
        QTest::newRow("frame") << "svg" << 0 << 100;
    }
    void loadingAMagnifierLeavesItAsItWas()
    {
        QFETCH(QString, shape);
        QFETCH(int, strokeWidth);
        QFETCH(int, hardness);
        IMG::Holder holder;
        EditorObjectGlassItem glass(&holder, nullptr);
        // "svg" in the data marks the frame from the library and is swapped for its full path
        // here; the other names are used as they are.
        glass.setShapeFile(shape == "svg" ? mLibrary + "/pro/Round-03.svg" : shape);
        glass.setStrokeWidth(strokeWidth);
        glass.setZoom(350);
        glass.setStrokeColor(QColor(10, 20, 30));
        glass.setAngle(-40);
        // Taken before the page exists. Filling the page's boxes changes their values, and if such
        // a change were written back to the magnifier, this comparison would show it.
        const QVariantMap before = glass.state(EditorObjectItem::StateType::Full);

        Page page { QString() };
        page.show();
        page.setItem(&glass);
        QCOMPARE(glass.state(EditorObjectItem::StateType::Full), before);
        QCOMPARE(page.hardnessSpinBox()->value(), hardness);
        QCOMPARE(page.scaleSpinBox()->value(), 350);
        QCOMPARE(page.angleSpinBox()->value(), -40);
        QCOMPARE(page.colorButton()->color(), QColor(10, 20, 30));
        QCOMPARE(page.shapeList()->selectedFilePath(), glass.shapeFile());
    }

    void rowsFollowTheShapeClicked_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("hardness");
        QTest::addColumn<bool>("color");
        // A ring has an edge and a colour to set, a soft edge only its hardness, and an SVG frame
        // neither.
        QTest::newRow("ring") << "basic-01-t" << true << true;
        QTest::newRow("soft edge") << "basic-02-t" << true << false;
        QTest::newRow("frame") << "round-03-t" << false << false;
    }
    void rowsFollowTheShapeClicked()
    {
        QFETCH(QString, key);
        QFETCH(bool, hardness);
        QFETCH(bool, color);
        IMG::Holder holder;
        EditorObjectGlassItem glass(&holder, nullptr);
        // Starts on another shape than the one to be clicked, so the click has to change it.
        glass.setShapeFile(key == "basic-01-t" ? "basic-02" : "basic-01");
        glass.setStrokeWidth(30);
        glass.setStrokeColor(Qt::red);
        Page page { QString() };
        page.resize(360, 500);
        // isVisible is true only when the parents are shown too, so without this the checks on the
        // rows would fail for each shape.
        page.show();
        page.setItem(&glass);

        // The cell is looked up by key, as its place depends on the category order. indexOf gives
        // -1 for a missing key, which the next check stops before it is used as an index.
        const int index = glassCellKeys(page).indexOf(key);
        QVERIFY(index >= 0);
        auto *list = page.shapeList()->listWidget();
        QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(index).hitRect.center());
        QCOMPARE(glass.shapeFile(), list->cells.at(index).filePath);
        QCOMPARE(page.hardnessSlider()->isVisible(), hardness);
        QCOMPARE(page.hardnessSpinBox()->isVisible(), hardness);
        QCOMPARE(page.colorButton()->isVisible(), color);
        // Rows that hide keep their values in the magnifier's state.
        const QVariantMap state = glass.state(EditorObjectItem::StateType::Style);
        // The click changes the shape alone. Stroke and colour stay even where their rows are
        // hidden, so going back to a ring brings them back.
        QCOMPARE(state.value("strokeWidth").toInt(), 30);
        QCOMPARE(QColor::fromRgba(state.value("strokeColor").toUInt()), QColor(Qt::red));
        QCOMPARE(page.lastState().value("shapeFile").toString(), glass.shapeFile());
    }

    void pointerLeavingAListWithoutSelectionKeepsAShape()
    {
        IMG::Holder holder;
        EditorObjectGlassItem glass(&holder, nullptr);
        Page page { QString() };
        page.resize(360, 500);
        page.show();
        page.setItem(&glass);
        // With no selection there is no chosen shape to return to when the preview ends, which is
        // the case tested here.
        page.shapeList()->clearSelection();
        auto *list = page.shapeList()->listWidget();
        const QPoint over = list->cells.at(0).hitRect.center();
        // The event is made by hand with no button down and sent straight to the list, so the test
        // does not depend on where the real pointer is.
        QMouseEvent move(QEvent::MouseMove, over, list->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &move);
        // Hovering previews the shape under the pointer.
        QCOMPARE(glass.shapeFile(), list->cells.at(0).filePath);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(list, &leave);
        // Which shape remains is left open; it just must not be an empty one.
        QVERIFY(!glass.shapeFile().isEmpty());
    }

    void slidersEditTheMagnifier()
    {
        IMG::Holder holder;
        EditorObjectGlassItem glass(&holder, nullptr);
        Page page { QString() };
        page.show();
        page.setItem(&glass);
        // Connected after setItem, so signals sent while the page loads are not counted.
        QSignalSpy angles(&page, &Page::requestChangeAngle);
        page.hardnessSpinBox()->setValue(70);
        page.scaleSpinBox()->setValue(420);
        page.angleSpinBox()->setValue(15);
        // The hardness of 70 turns back into a stroke width of 100 - 70 = 30.
        QCOMPARE(glass.strokeWidth(), 30);
        QCOMPARE(glass.zoom(), 420);
        QCOMPARE(page.hardnessSlider()->value(), 70);
        // Stroke and zoom are set on the magnifier by the page, while the angle is also announced
        // through this signal, once for the one change.
        QCOMPARE(angles.size(), 1);
        QCOMPARE(angles.first().first().toDouble(), 15.0);
        QCOMPARE(page.lastState().value("scale").toInt(), 420);
    }

    void scaleBoxRefusesValuesBelowItsRange()
    {
        IMG::Holder holder;
        EditorObjectGlassItem glass(&holder, nullptr);
        Page page { QString() };
        page.show();
        page.setItem(&glass);
        QSpinBox *box = page.scaleSpinBox();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "30");
        // Return and then the loss of focus both make a spin box take over its text, so 30 gets
        // each chance to come through.
        QTest::keyClick(box, Qt::Key_Return);
        box->clearFocus();
        // Only the lower bound is checked: the box may fall back to its former value or move to
        // one in range. The slider must then agree with it.
        QVERIFY(box->value() >= 50);
        QVERIFY(glass.zoom() >= 50);
        QCOMPARE(page.scaleSlider()->value(), box->value());
    }

    void remembersTheStyleUnderItsCategory()
    {
        const QString key = Page::settingsKey(QStringLiteral("GlassTest"));
        // Clears what an earlier run may have stored, so that 275 can only come from the page
        // below.
        CoConfig::setValue(key, QString());
        {
            IMG::Holder holder;
            EditorObjectGlassItem glass(&holder, nullptr);
            glass.setZoom(275);
            glass.setShapeFile(QStringLiteral("basic-02"));
            // The page is declared after the magnifier and so destroyed before it. Both are gone
            // at the end of the block, which leaves the stored setting as the only way for the
            // style to reach the next page.
            Page page(QStringLiteral("GlassTest"));
            page.setItem(&glass);
        }
        GlassPageScene scene;
        // createNewItem gives null for a layer without a picture holder, so this has to come
        // first.
        scene.layer->setBaseImageHolder(&scene.holder);
        Page again(QStringLiteral("GlassTest"));
        EditorObjectGlassItem *made = again.createNewItem(scene.layer);
        QVERIFY(made);
        QCOMPARE(made->zoom(), 275);
        QCOMPARE(made->shapeFile(), QStringLiteral("basic-02"));
    }

    void withoutACategoryNothingIsReadOrWritten()
    {
        const QString key = Page::settingsKey(QString());
        // Planted under the key an empty category would give. A page that read it would have a
        // lastState that is not empty, and one that wrote would replace 444.
        const QString stored = JsonConverter::mapToJsonString({ { "scale", 444 } }, true, nullptr);
        CoConfig::setValue(key, stored);
        {
            Page page { QString() };
            QVERIFY(page.lastState().isEmpty());
            IMG::Holder holder;
            EditorObjectGlassItem glass(&holder, nullptr);
            glass.setZoom(120);
            page.setItem(&glass);
            // Even an explicit save must do nothing. The stored text is compared after the block,
            // so a write from the page's destructor would show as well.
            page.saveLastState();
        }
        QCOMPARE(CoConfig::stringValue(key, QString()), stored);
    }

    void newMagnifierFillsHalfTheViewInItsMiddle()
    {
        GlassPageScene scene(QSize(1000, 800));
        Page page { QString() };
        // Without a picture to magnify nothing is made.
        QVERIFY(!page.createNewItem(scene.layer));
        // A null result is not enough: the layer must not have been given an item either.
        QVERIFY(scene.layer->activeItemList(false).isEmpty());

        scene.layer->setBaseImageHolder(&scene.holder);
        const QRectF visible = scene.view.visualRect();
        // At zoom 1 one view pixel is one scene unit, so the visible area has the size of the
        // view.
        QCOMPARE(visible.size(), QSizeF(1000, 800));
        EditorObjectGlassItem *made = page.createNewItem(scene.layer);
        QVERIFY(made);
        QVERIFY(scene.layer->isActiveItem(made));
        // The side is half the shorter side of the view, 800 / 2 = 400. The rect is centred on the
        // item's origin, so pos is the middle of the lens.
        QCOMPARE(made->rect(), QRectF(-200, -200, 400, 400));
        QCOMPARE(made->pos(), visible.center());
        // A new magnifier has no fixed source point and shows what lies under its centre.
        QVERIFY(!made->isPositionChanged());
    }
};

LV_TEST_CLASS(TstGlassPropFrame)
#include "tst_glasspropframe.moc"
