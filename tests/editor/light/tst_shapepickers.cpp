// The bokeh-shape and light-shape pickers: their starting shapes and companion
// files, thumbnails and painting, display names, and choices made with the
// mouse on the popup's list (hover previews with tracking, restore on leaving).
#include "LvTest.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "EditorFilmShapePicker.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the shape pickers against a small temporary resource tree, using mouse input and watching
// which files they report. The setup writes the images and category files and sets the resource
// path before any button is made, because the starting shapes are expected to come from that tree.
// In the choice tests a click opens the popup, a helper waits for its cells, and moves or clicks
// at cell centres then drive the list. Results are read in two places, the button's fileSelected
// signal and its current file, since a preview or a choice has to show in both.
bool shapeWriteImage(const QString &path, QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image.save(path);
}

// Looks through the application's top-level windows after the click. The visibility test matters
// when a picker is opened twice, as a closed popup may not be destroyed yet and must not be
// returned. Gives null when none is showing.
EditorFilmShapeListPopup *shapeOpenPopup(EditorFilmShapeButton &button)
{
    QTest::mouseClick(&button, Qt::LeftButton);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *popup = qobject_cast<EditorFilmShapeListPopup *>(w))
            if (popup->isVisible())
                return popup;
    return nullptr;
}

// Cells may arrive some time after the popup opens, so this runs the event loop for up to five
// seconds. Three is the number of images in each shape set, so callers may use indexes 0 to 2.
CoImageListWidgetPrivate::ListWidget *shapeCells(EditorFilmShapeListPopup *popup)
{
    CoImageListWidgetPrivate::ListWidget *list = popup->list()->listWidget();
    // None when the popup's cells never come.
    return QTest::qWaitFor([list] { return list->cells.size() >= 3; }, 5000) ? list : nullptr;
}

// The event goes straight to the list with no button held, so it counts as a hover wherever the
// real pointer is. sendEvent returns once it has been handled, so callers can check the result at
// once.
void shapeMove(QWidget *list, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &move);
}

} // namespace

class TstShapePickers : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mBshape, mLight;

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        const QString root = mDir.path() + QStringLiteral("/root");
        mBshape = root + QStringLiteral("/res/filter/bshape");
        mLight = root + QStringLiteral("/res/filter/lightshape");
        for (const QString &f : {mBshape + "/free", mLight + "/free", mLight + "/pro"})
            QVERIFY(QDir().mkpath(f));
        QVERIFY(LvTest::writeFile(mBshape + "/category.ini", "[shapes]\ntitle = Shapes\nprefix = bshape_t\n"));
        QVERIFY(LvTest::writeFile(mLight + "/category.ini", "[shapes]\ntitle = Shapes\nprefix = shape\n"));
        // The sizes serve the thumbnail test: one already 48 square, one twice as wide as that,
        // and one so flat that scaling could lose it.
        QVERIFY(shapeWriteImage(mBshape + "/free/bshape_t-001-circle.png", QSize(48, 48), Qt::white));
        QVERIFY(shapeWriteImage(mBshape + "/free/bshape_t-002-star.png", QSize(96, 64), Qt::yellow));
        QVERIFY(shapeWriteImage(mBshape + "/free/bshape_t-003-line.png", QSize(1000, 2), Qt::red));
        QVERIFY(shapeWriteImage(mLight + "/free/shape-101.png", QSize(40, 40), Qt::white));
        QVERIFY(shapeWriteImage(mLight + "/free/shape-102.png", QSize(40, 40), Qt::cyan));
        // The only image in pro/ and the only .jpg, so the light shape tests cover both a second
        // folder and a second format.
        QVERIFY(shapeWriteImage(mLight + "/pro/shape-103.jpg", QSize(40, 40), Qt::magenta));
        CoResource::setResourcePath(root);
    }

    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    void startingShapes()
    {
        EditorFilmBokehShapeButton bokeh;
        QCOMPARE(bokeh.filePath(), mBshape + QStringLiteral("/free/bshape_t-001-circle.png"));
        // The list holds the file itself and three companions. For those "_t" is dropped and a
        // number added before the extension: bshape_t-001-circle.png gives
        // bshape-001-circle-001.png. No companion is written by the setup, so the names are
        // derived, not found on disk.
        QCOMPARE(bokeh.bokehFilePath(),
                 (QStringList{mBshape + "/free/bshape_t-001-circle.png", mBshape + "/free/bshape-001-circle-001.png",
                              mBshape + "/free/bshape-001-circle-002.png", mBshape + "/free/bshape-001-circle-003.png"}));
        QCOMPARE(bokeh.color(), QColor(102, 102, 102));
        QCOMPARE(bokeh.sizeHint(), QSize(66, 24));
        EditorFilmLightShapeButton light;
        QCOMPARE(light.filePath(), mLight + QStringLiteral("/free/shape-101.png"));
        QCOMPARE(light.color(), QColor(0, 0, 0));
        // Without "_t" in the name only the number is added, so round.png gives round-001.png.
        bokeh.setFilePath(QStringLiteral("/x/round.png"));
        QCOMPARE(bokeh.bokehFilePath().at(1), QStringLiteral("/x/round-001.png"));
    }

    void thumbnails()
    {
        QCOMPARE(EditorFilmShapeButton::makeThumb(mBshape + "/free/bshape_t-001-circle.png").size(), QSize(48, 48));
        // 96 x 64 is halved to 48 x 32, keeping its proportions.
        QCOMPARE(EditorFilmShapeButton::makeThumb(mBshape + "/free/bshape_t-002-star.png").size(), QSize(48, 32));
        QVERIFY(EditorFilmShapeButton::makeThumb(mBshape + "/free/missing.png").isNull());
        // A thin line still shows at least one pixel high.
        EditorFilmBokehShapeButton button;
        // The size equals the button's hint, which puts the middle row of the 24 at y = 12, where
        // the line is looked for.
        button.resize(66, 24);
        button.setFilePath(mBshape + "/free/bshape_t-003-line.png");
        // Fitting 1000 x 2 into a width of 48 would leave a height of about 0.1 pixel. At 500 x 1
        // the ratio is kept and the height is still a whole pixel.
        QCOMPARE(button.thumbnail().size(), QSize(500, 1));
        const QImage shown = button.grab().toImage();
        // Counts reddish pixels over the 60 columns from 3 to 62. The loose colour limits and the
        // demand for more than 50, not all 60, leave room for blending and for the ends of the
        // line.
        int red = 0;
        for (int x = 3; x < 63; ++x)
            red += qRed(shown.pixel(x, 12)) > 150 && qGreen(shown.pixel(x, 12)) < 90;
        QVERIFY2(red > 50, qPrintable(QString::number(red)));
        // Seven rows above the line the button's own grey must show. The mask drops alpha, so only
        // the colour is compared.
        QCOMPARE(shown.pixel(33, 5) & 0xffffff, QColor(102, 102, 102).rgb() & 0xffffff);
    }

    void displayNames()
    {
        // The prefix is cut off and the remaining dash becomes a space: "001-circle" reads "001
        // circle".
        QCOMPARE(EditorFilmShapeListPopup::displayName(QStringLiteral("bshape_t-001-circle"), QStringLiteral("bshape_t-")),
                 QStringLiteral("001 circle"));
        QCOMPARE(EditorFilmShapeListPopup::displayName(QStringLiteral("shape-101"), QStringLiteral("shape-")),
                 QStringLiteral("101"));
        const QList<CoImageListGroup> groups = EditorFilmShapeListPopup::loadGroups(mLight, QStringLiteral("shape-"));
        QCOMPARE(groups.size(), 1);
        // Two images from free/ and one from pro/ come back in a single group, so index 2 is
        // shape-103, whose colour must be dark grey.
        QCOMPARE(groups[0].items.size(), 3);
        QCOMPARE(groups[0].items[2].name, QStringLiteral("103"));
        QCOMPARE(groups[0].items[2].color, QColor(Qt::darkGray));
    }

    void choosingTheCurrentShapeStillReports()
    {
        QWidget window;
        auto *button = new EditorFilmBokehShapeButton(&window);
        window.show();
        // Attached after construction, so setting the starting shape is not counted.
        QSignalSpy chosen(button, &EditorFilmShapeButton::fileSelected);
        EditorFilmShapeListPopup *popup = shapeOpenPopup(*button);
        QVERIFY(popup);
        QCOMPARE(popup->file(), button->filePath());
        // Nothing has been picked in the list, yet accepting must still report the file the popup
        // opened with.
        popup->accept();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), mBshape + "/free/bshape_t-001-circle.png");
        // Hovering sends nothing in the bokeh picker; a click chooses and closes.
        popup = shapeOpenPopup(*button);
        QVERIFY(popup);
        CoImageListWidgetPrivate::ListWidget *list = shapeCells(popup);
        QVERIFY(list);
        shapeMove(list, list->cells.at(1).hitRect.center());
        // The count stays at 1, the report from accept() above.
        QCOMPARE(chosen.size(), 1);
        // Watches the popup, which has to be destroyed after the choice. That need not happen
        // within the click, so the last check keeps the event loop running until the pointer is
        // null.
        QPointer<EditorFilmShapeListPopup> guard(popup);
        QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center());
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(1).at(0).toString(), mBshape + "/free/bshape_t-002-star.png");
        QCOMPARE(button->filePath(), mBshape + "/free/bshape_t-002-star.png");
        QTRY_VERIFY(guard.isNull());
    }

    void lightShapeTracking()
    {
        QWidget window;
        auto *button = new EditorFilmLightShapeButton(&window);
        button->setTracking(true);
        window.show();
        QSignalSpy sent(button, &EditorFilmShapeButton::fileSelected);
        EditorFilmShapeListPopup *popup = shapeOpenPopup(*button);
        QVERIFY(popup);
        QVERIFY(popup->hasTracking());
        CoImageListWidgetPrivate::ListWidget *list = shapeCells(popup);
        QVERIFY(list);
        // Each hovered shape reaches the button; leaving brings back the selected one.
        shapeMove(list, list->cells.at(1).hitRect.center());
        shapeMove(list, list->cells.at(2).hitRect.center());
        // One report for each hovered cell, and none from opening the popup.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).at(0).toString(), mLight + "/free/shape-102.png");
        QCOMPARE(sent.at(1).at(0).toString(), mLight + "/pro/shape-103.jpg");
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(list, &leave);
        // Cell 0 was never hovered, so shape-101 can only be reported here as the selection being
        // restored after the previews.
        QCOMPARE(sent.last().at(0).toString(), mLight + "/free/shape-101.png");
        QCOMPARE(button->filePath(), mLight + "/free/shape-101.png");
        popup->close();

        // Tracking off: hovering sends nothing, a double click chooses.
        button->setTracking(false);
        // Drops the preview reports so that the next count can be compared with zero.
        sent.clear();
        popup = shapeOpenPopup(*button);
        QVERIFY(popup && !popup->hasTracking());
        list = shapeCells(popup);
        QVERIFY(list);
        shapeMove(list, list->cells.at(1).hitRect.center());
        QCOMPARE(sent.size(), 0);
        QTest::mouseDClick(list, Qt::LeftButton, {}, list->cells.at(2).hitRect.center());
        // A double click is made of several mouse events and may report more than once. The exact
        // count is therefore left open, and only the last report and the button's final file are
        // fixed.
        QVERIFY(sent.size() >= 1);
        QCOMPARE(sent.last().at(0).toString(), mLight + "/pro/shape-103.jpg");
        QCOMPARE(button->filePath(), mLight + "/pro/shape-103.jpg");
    }
};

LV_TEST_CLASS(TstShapePickers)
#include "tst_shapepickers.moc"
