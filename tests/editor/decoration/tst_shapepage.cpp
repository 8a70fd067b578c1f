/*
 * Drives the shapes page as a user would, with a photo item, its view and shape files written for
 * each test. One group of tests covers the shape list: how category.ini and file names form its
 * groups, and how its delegate tints a shape. The rest use ShapePageRig, click or move the page's
 * controls and read the result from the item, or change the item and call updateFromItem to see
 * the controls follow. The item is where the settings live; the page mirrors them.
 */
#include "LvTest.h"

#include "CoBrushButton.h"
#include "CoColorButton.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "EditorImageItem.h"
#include "EditorShapeListWidget.h"
#include "EditorShapePropWidget.h"
#include "FrameFixture.h"
#include "GraphicsView.h"

#include <QApplication>
#include <QPainter>

namespace {

using FrameFixture::Root;

// Shared by the shape files that serve only to be listed or picked; those differ by path alone.
const QByteArray kShapePageSquare =
    FrameFixture::svg("0 0 10 10", "<rect width='10' height='10' fill='#000'/>");

// A photo in shape mode with its view and the page over it, shown, over a shapes
// folder with heart and star.
struct ShapePageRig {
    // The order of the members matters. The root comes first because the next three initialisers
    // write files through it, and the page comes last because it is built on pointers to the item
    // and the view and must be destroyed before them.
    Root root;
    QString heart = root.writeShape("free/heart.svg", kShapePageSquare);
    QString star = root.writeShape("free/star.svg", kShapePageSquare);
    // Lists heart before star, which makes heart the first cell; unknownPathSelectsFirst depends
    // on that.
    QString ini = root.writeShape("category.ini", "[a]\ntitle = A\nprefix = heart, star\n");
    GraphicsView view;
    EditorImageItem item;
    EditorShapePropWidget page{&item, &view};

    ShapePageRig()
    {
        QImage photo(40, 40, QImage::Format_ARGB32_Premultiplied);
        photo.fill(Qt::red);
        item.setImage(photo);
        item.setDecorationMode(2);
        // Runs after the files are written and the item has its photo and mode.
        page.load();
        page.resize(420, 520);
        page.show();
        // A QVERIFY would merely return from this constructor and let the test go on with a page
        // that isn't shown, so the run is ended instead.
        if (!QTest::qWaitForWindowExposed(&page))
            qFatal("the shapes page is not shown");
    }
    template<typename T> T *control(const char *name) { return LvTest::child<T>(&page, name); }
    // Without a position, mouseClick hits the centre of the widget.
    void click(const char *name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }
    // A click on the brush's colour button, whose picker is closed again.
    void clickBrushColour()
    {
        // An open popup would take the mouse events meant for later clicks, so it is closed at
        // once and no colour is picked.
        QTest::mouseClick(control<CoBrushButton>("brushButton")->colorButton(), Qt::LeftButton);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
};

} // namespace

class TstShapePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void list_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("files");
        // One string per expected group: the title, a colon, then the base names in the order they
        // are listed.
        QTest::addColumn<QStringList>("groups");
        const QByteArray heartStar = "[a]\ntitle = Hearts\nprefix = heart, star\n";
        // Runs of a prefix from both folders sort together; other files and folders
        // are not shapes.
        QTest::newRow("prefix runs") << heartStar
                                     << QStringList{"pro/heart-02.svg", "free/Star-A.SVG", "free/heart-01.svg",
                                                    "free/heart.svg", "free/heart-03.png", "free/sub/heart-04.svg"}
                                     << QStringList{"Hearts:heart,heart-01,heart-02,star-a"};
        // The free and pro files are both kept; equal names are not merged.
        QTest::newRow("same name in both folders")
            << heartStar << QStringList{"free/heart.svg", "pro/heart.svg"} << QStringList{"Hearts:heart,heart"};
        // A prefix may appear in several categories, and its shapes are then listed in each.
        // Within a group the order of the prefix line counts, so star precedes heart in B.
        QTest::newRow("prefix in two categories")
            << QByteArray("[a]\ntitle = A\nprefix = heart\n[b]\ntitle = B\nprefix = star, heart\n")
            << QStringList{"free/heart.svg", "free/star.svg"} << QStringList{"A:heart", "B:star,heart"};
        // A category that matches no file leaves no empty group behind.
        QTest::newRow("category without shapes")
            << QByteArray("[m]\ntitle = Moons\nprefix = moon\n[a]\ntitle = A\nprefix = heart\n")
            << QStringList{"free/heart.svg"} << QStringList{"A:heart"};
        QTest::newRow("prefix no category lists")
            << heartStar << QStringList{"free/heart.svg", "free/cloud-01.svg"} << QStringList{"Hearts:heart"};
        // File names are lowered before matching, as Star-A.SVG above shows, but the prefixes of
        // category.ini are not, so Heart matches nothing.
        QTest::newRow("prefixes match in lower case only")
            << QByteArray("[a]\ntitle = A\nprefix = Heart, star\n") << QStringList{"free/heart.svg", "free/star.svg"}
            << QStringList{"A:star"};
        // An empty array is not null, so list() writes a file of no bytes for this row; the null
        // array of the next row means that no file is written.
        QTest::newRow("empty category.ini") << QByteArray("") << QStringList{"free/heart.svg"} << QStringList();
        QTest::newRow("no category.ini") << QByteArray() << QStringList{"free/heart.svg"} << QStringList();
    }

    void list()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, files);
        QFETCH(QStringList, groups);
        Root root;
        // Must be isNull and not isEmpty, or the rows for an empty and an absent category.ini
        // would test the same thing.
        if (!ini.isNull())
            root.writeShape("category.ini", ini);
        QStringList paths;
        for (const QString &file : files)
            paths << root.writeShape(file, kShapePageSquare);
        EditorShapeListWidget list;
        list.load();
        QCOMPARE(FrameFixture::listedGroups(&list), groups);
        // The cells carry the files' own paths.
        for (const auto &cell : list.listWidget()->cells)
            QVERIFY2(paths.contains(cell.filePath), qPrintable(cell.filePath));
    }

    // The theme's colour reaches the painter through the list's property; the
    // shape's coverage stays and its own colours go.
    void silhouette()
    {
        Root root;
        // Gives three kinds of coverage on a 40 by 40 grid: the left half is opaque, the upper
        // right quarter half opaque, and the lower right quarter empty.
        const QString two = root.writeShape(
            "free/two.svg", FrameFixture::svg("0 0 40 40", "<rect width='20' height='40' fill='#ff0000'/>"
                                                           "<rect x='20' width='20' height='20' fill='#0000ff' "
                                                           "fill-opacity='0.5'/>"));
        EditorShapeListWidget list;
        list.setStyleSheet(QStringLiteral("EditorShapeListWidget { qproperty-shapeColor: rgb(10, 20, 30); "
                                          "qproperty-shapeSelColor: rgb(200, 100, 50); }"));
        // Style sheet properties are applied when a widget is polished, which normally happens on
        // showing. This list is never shown, so it is forced here.
        list.ensurePolished();
        QCOMPARE(list.shapeColor(), QColor(10, 20, 30));
        auto *delegate = qobject_cast<EditorShapeListItemDelegate *>(list.itemDelegate());
        QVERIFY(delegate);

        // Paints one cell onto a transparent image, so that each pixel holds only what the
        // delegate drew.
        const auto paint = [&](const QString &path, bool selected) {
            QImage out(40, 40, QImage::Format_ARGB32);
            out.fill(Qt::transparent);
            QPainter p(&out);
            delegate->drawImage(&p, path, QVariant(), out.size(), out.rect(), selected);
            return out;
        };
        // Nothing while the file is read; the picture once it arrived.
        QSignalSpy loaded(delegate, &CoImageListItemDelegate::imageLoaded);
        // This first paint starts the loading, so the spy has to exist before it or the signal
        // could be missed.
        QCOMPARE(qAlpha(paint(two, false).pixel(5, 5)), 0);
        // The count is looked at first, because wait() only notices a signal that arrives after it
        // is called.
        QVERIFY(loaded.count() > 0 || loaded.wait(5000));

        QImage out = paint(two, false);
        QCOMPARE(out.pixelColor(5, 30), QColor(10, 20, 30));
        const QColor half = out.pixelColor(30, 5);
        // Half of 255 is 127.5, hence 128 give or take 1. The colour gets a tolerance of 2, as
        // rounding at half opacity costs precision.
        QVERIFY2(qAbs(half.alpha() - 128) <= 1, qPrintable(half.name(QColor::HexArgb)));
        QVERIFY2(qAbs(half.red() - 10) <= 2 && qAbs(half.green() - 20) <= 2 && qAbs(half.blue() - 30) <= 2,
                 qPrintable(half.name(QColor::HexArgb)));
        QCOMPARE(out.pixelColor(30, 30).alpha(), 0);

        // Needs no second wait: once loaded, the file can be painted in either colour.
        QCOMPARE(paint(two, true).pixelColor(5, 30), QColor(200, 100, 50));

        // An empty path draws nothing and reads nothing.
        out = paint(QString(), false);
        // The two results must match, so an empty path does not show the selection colour either.
        QCOMPARE(out, paint(QString(), true));
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QCOMPARE(qAlpha(out.pixel(x, y)), 0);
    }

    void margin()
    {
        ShapePageRig rig;
        auto *slider = rig.control<CoSlider>("marginSlider");
        // Slider and margin run in opposite directions: the margin is 100 minus the slider's
        // value, so 100 gives 0 and 0 gives 100.
        slider->setValue(100);
        QCOMPARE(rig.item.shapeMargin(), 0);
        slider->setValue(0);
        QCOMPARE(rig.item.shapeMargin(), 100);

        rig.item.setShapeMargin(30);
        // Created after the calls above so that it counts only what updateFromItem causes. The
        // slider moves to 100 - 30 = 70 without emitting valueChanged, so loading a value does not
        // look like an edit.
        QSignalSpy written(slider, &CoSlider::valueChanged);
        rig.page.updateFromItem();
        QCOMPARE(slider->value(), 70);
        QCOMPARE(written.count(), 0);
        QCOMPARE(rig.item.shapeMargin(), 30);

        // Held sliders repaint the canvas in fast mode.
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, slider->rect().center());
        QVERIFY(rig.view.isFastMode());
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, slider->rect().center());
        QVERIFY(!rig.view.isFastMode());
        // The opacity slider sits inside the brush button, yet it has to switch fast mode on and
        // off in the same way.
        CoSlider *opacity = rig.control<CoBrushButton>("brushButton")->opacitySlider();
        QTest::mousePress(opacity, Qt::LeftButton, Qt::NoModifier, opacity->rect().center());
        QVERIFY(rig.view.isFastMode());
        QTest::mouseRelease(opacity, Qt::LeftButton, Qt::NoModifier, opacity->rect().center());
        QVERIFY(!rig.view.isFastMode());
        QCOMPARE(rig.item.shapeBrush().opacity(), opacity->value());
        // Rules out that item and slider agree merely because both are still at full opacity.
        QVERIFY(opacity->value() < 255);
    }

    void stretch()
    {
        ShapePageRig rig;
        // None of the three buttons stands for 5. The page falls back to showing no stretch but
        // must leave the item's value alone until a button is clicked.
        rig.item.setShapeStretch(5);
        rig.page.updateFromItem();
        QVERIFY(rig.control<CoIconButton>("noStretchButton")->isChecked());
        QCOMPARE(rig.item.shapeStretch(), 5);
        rig.click("cropButton");
        QCOMPARE(rig.item.shapeStretch(), 2);
        // The buttons exclude each other, so choosing crop releases the one checked before.
        QVERIFY(!rig.control<CoIconButton>("noStretchButton")->isChecked());
        rig.click("stretchButton");
        QCOMPARE(rig.item.shapeStretch(), 1);
        rig.click("noStretchButton");
        QCOMPARE(rig.item.shapeStretch(), 0);
    }

    void flips()
    {
        ShapePageRig rig;
        // A shape is picked first, so that the flips act on a chosen shape and the later change of
        // shape has something to replace.
        FrameFixture::clickCell(rig.page.shapeList(), rig.heart);
        QCOMPARE(rig.item.shapeFile(), rig.heart);
        rig.click("flipHorizontalButton");
        QCOMPARE(rig.item.shapeTransform(), QTransform::fromScale(-1, 1));
        rig.click("flipHorizontalButton");
        // The second flip undoes the first, since -1 times -1 is 1, and the transform is back at
        // identity.
        QCOMPARE(rig.item.shapeTransform(), QTransform());
        rig.click("flipVerticalButton");
        QCOMPARE(rig.item.shapeTransform(), QTransform::fromScale(1, -1));
        // The vertical flip is still set at this point; picking another shape must drop it.
        FrameFixture::clickCell(rig.page.shapeList(), rig.star);
        QCOMPARE(rig.item.shapeFile(), rig.star);
        QCOMPARE(rig.item.shapeTransform(), QTransform());
    }

    void clicks()
    {
        ShapePageRig rig;
        QSignalSpy accepted(&rig.page, &EditorShapePropWidget::accepted);
        FrameFixture::clickCell(rig.page.shapeList(), rig.star);
        QCOMPARE(rig.item.shapeFile(), rig.star);
        QCOMPARE(rig.item.shapeSelectedFile(), rig.star);
        QVERIFY(rig.item.isShapeValid());
        // A plain click applies the shape to the item but does not close the choice.
        QCOMPARE(accepted.count(), 0);
        // With true as the last argument the cell is applied as before, and accepted is emitted
        // once in addition.
        FrameFixture::clickCell(rig.page.shapeList(), rig.heart, true);
        QCOMPARE(rig.item.shapeFile(), rig.heart);
        QCOMPARE(rig.item.shapeSelectedFile(), rig.heart);
        QCOMPARE(accepted.count(), 1);
    }

    void background()
    {
        ShapePageRig rig;
        auto *transparent = rig.control<CoIconButton>("transparentButton");
        auto *brush = rig.control<CoBrushButton>("brushButton");
        // The second round clicks a button that is already checked: it must stay checked and not
        // toggle back.
        for (int i = 0; i < 2; ++i) {
            rig.click("transparentButton");
            QCOMPARE(rig.item.shapeBackgroundMode(), 1);
            QVERIFY(transparent->isChecked());
            QVERIFY(!brush->opacitySliderEnabled());
        }
        // Clicking the colour button is enough to leave transparent mode, even though the picker
        // closes without a choice.
        rig.clickBrushColour();
        QCOMPARE(rig.item.shapeBackgroundMode(), 0);
        QVERIFY(!transparent->isChecked());
        QVERIFY(brush->opacitySliderEnabled());

        // The item's own values come back into the controls.
        rig.item.setShapeBackgroundMode(1);
        rig.item.setShapeBrush(CoBrush(QColor(1, 2, 3), QString(), 77));
        rig.page.updateFromItem();
        QVERIFY(transparent->isChecked());
        // Mode and brush are loaded independently: the slider is disabled for the transparent
        // mode, while colour and opacity 77 still reach the brush button.
        QVERIFY(!brush->opacitySliderEnabled());
        QCOMPARE(brush->brush().color(), QColor(1, 2, 3));
        QCOMPARE(brush->brush().opacity(), 77);
    }

    void unknownPathSelectsFirst()
    {
        ShapePageRig rig;
        // Selects the second cell beforehand, so that heart being selected later is the work of
        // updateFromItem and not the initial state.
        FrameFixture::clickCell(rig.page.shapeList(), rig.star);
        // The first path ends in star.svg but lies elsewhere, so a match by file name alone would
        // wrongly select star. The null string must lead to the first cell as well.
        for (const QString &path : {QStringLiteral("/elsewhere/star.svg"), QString()}) {
            rig.item.setShapeFile(path);
            rig.page.updateFromItem();
            QCOMPARE(rig.page.shapeList()->selectedFilePath(), rig.heart);
        }
    }
};

LV_TEST_CLASS(TstShapePage)
#include "tst_shapepage.moc"
