// The image page on real image objects over a 1000 x 800 visible area: how new
// objects are sized and placed from files, images, the clipboard and the file
// dialog, the scale menu, the decoration controls, the sticker picker closed
// without a choice, and the remembered style across a new page of the same name.
#include "LvTest.h"

#include "CoBrush.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSlider.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectImagePropFrame.h"
#include "EditorObjectStickerListPopup.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "TestModal.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QMimeData>
#include <QSpinBox>

using ImagePage = EditorObjectImagePropFrame;
using PageImageItem = EditorObjectImageItem;

namespace {

// A layer whose view shows exactly a 1000 x 800 scene, and a shown page.
struct ImagePageFixture
{
    // At zoom 1 the 1300 x 1100 widget is larger than the scene, so the scene rectangle, not the
    // window, sets the 1000 x 800 visible area. That rectangle is centred on the origin, which is
    // why the expected positions below are symmetric about (0, 0). Events are processed last,
    // after both windows are shown, so that layout and visibility have settled before a test looks
    // at them.
    explicit ImagePageFixture(const QString &category = QString())
    {
        view.resize(1300, 1100);
        view.setZoomRange(0.01, 32);
        view.setZoom(1);
        view.graphicsScene()->setSceneRect(QRectF(-500, -400, 1000, 800));
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        // The photo's rectangle is much smaller than the visible area. Expected sizes such as 800
        // x 600 can therefore come from the visible area alone.
        layer->setImageRect(QRectF(-200, -150, 400, 300));
        layer->enter();
        view.show();
        page = new ImagePage(category);
        page->resize(360, 900);
        page->show();
        QApplication::processEvents();
    }
    // The page has no parent widget, so it is deleted by hand, and this happens before the view
    // member is destroyed. The loop then closes popups one at a time, because another may become
    // the active one when the first goes, and a popup left open would take the input of the next
    // test.
    ~ImagePageFixture()
    {
        delete page;
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    int count() const { return layer->activeItemList(false).size(); }
    // Enters a value the way a user does, so the box's own editing signals fire. Ctrl+A selects
    // the old text first, otherwise the digits would be added to it, and Return commits the value.
    void type(QSpinBox *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    GraphicsView view;
    EditorObjectControlItem *layer;
    ImagePage *page;
};

// A failed write ends the program through qFatal, because QVERIFY expands to a bare return and
// cannot be used in a function that returns a string.
QString writeImagePng(const QString &path, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    if (!image.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Width, height and viewBox carry the same numbers, so one SVG unit is one pixel and the natural
// size is exactly the size passed in. Each arg() call replaces every occurrence of its marker.
QString writeImageSvg(const QString &path, const QSize &size)
{
    const QByteArray text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                           "viewBox=\"0 0 %1 %2\"><rect width=\"%1\" height=\"%2\" fill=\"#d33\"/>"
                                           "</svg>")
                                .arg(size.width())
                                .arg(size.height())
                                .toUtf8();
    if (!LvTest::writeFile(path, text))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TstImagePropFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The sticker tests need the resource bundle. A failure here makes the test framework skip the
    // whole class instead of reporting each sticker test by itself.
    void initTestCase() { QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath())); }

    void newObjectsFitTheirBox_data()
    {
        QTest::addColumn<bool>("svg");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QRectF>("rect");
        // Bitmaps into 800 x 640, never enlarged; vector content into 250 x 200.
        QTest::newRow("small bitmap kept") << false << QSize(100, 100) << QRectF(-50, -50, 100, 100);
        // The smaller ratio wins: 800 / 4000 = 0.2 against 640 / 3000 = 0.213, so the factor is
        // 0.2 and the result 800 x 600. The height stays below its limit of 640.
        QTest::newRow("large bitmap reduced") << false << QSize(4000, 3000) << QRectF(-400, -300, 800, 600);
        // The left edge is minus the integer half of the width, 101 / 2 = 50, and not -50.5. An
        // object with an odd size thus keeps whole coordinates.
        QTest::newRow("odd width, integer half") << false << QSize(101, 60) << QRectF(-50, -30, 101, 60);
        // Here the height limits: 200 / 40 = 5 is below 250 / 40 = 6.25, so the 40 units grow to
        // 200 on both sides.
        QTest::newRow("small svg enlarged") << true << QSize(40, 40) << QRectF(-100, -100, 200, 200);
        QTest::newRow("wide svg") << true << QSize(1000, 200) << QRectF(-125, -25, 250, 50);
        QTest::newRow("large svg") << true << QSize(3000, 2400) << QRectF(-125, -100, 250, 200);
    }
    void newObjectsFitTheirBox()
    {
        QFETCH(bool, svg);
        QFETCH(QSize, source);
        QFETCH(QRectF, rect);
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString path = svg ? writeImageSvg(dir + "/a.svg", source) : writeImagePng(dir + "/a.png", source);
        ImagePageFixture f;
        PageImageItem *item = f.page->createNewItem(f.layer, path);
        QVERIFY(item);
        QCOMPARE(item->imageMode(), svg ? int(PageImageItem::VectorMode) : int(PageImageItem::BitmapMode));
        // The object keeps its rectangle centred on its position: compare where it lies.
        QCOMPARE(item->rect().translated(item->pos()), rect);
        // The new object must be the whole selection, not an addition to an earlier one.
        QCOMPARE(f.layer->selectedItemList(), QList<EditorObjectItem *>({ item }));
        QCOMPARE(item->alpha(), 100);
    }

    void filesShareOneCentreAndUnreadableOnesAreSkipped()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString a = writeImagePng(dir + "/a.png", QSize(120, 80));
        const QString b = writeImagePng(dir + "/b.png", QSize(60, 90));
        const QString c = writeImageSvg(dir + "/c.svg", QSize(50, 50));
        ImagePageFixture f;
        // Shift the view so that the centre is not the scene origin.
        f.view.graphicsScene()->setSceneRect(QRectF(0, 0, 1000, 800));
        QApplication::processEvents();
        const QList<PageImageItem *> made = f.page->createNewItems(f.layer, { a, b, c });
        QCOMPARE(made.size(), 3);
        for (PageImageItem *item : made)
            QCOMPARE(item->pos(), QPointF(500, 400));

        // The name passes a *.png filter while the content cannot be decoded, so the skipping has
        // to happen on loading and not on the file's suffix.
        QVERIFY(LvTest::writeFile(dir + "/broken.png", QByteArray("not a picture")));
        // The dialog starts in the remembered folder, where the names are typed.
        CoConfig::setValue(ImagePage::imagePathKey(), dir);
        // The handler is set up before the call below, because that call does not return until the
        // dialog is closed. Several files are typed as quoted names separated by spaces, the form
        // in which QFileDialog accepts a multiple selection. The cast is needed because accept()
        // is protected in QFileDialog but public in QDialog.
        whenModal<QFileDialog>([](QFileDialog *dialog) {
            LvTest::child<QLineEdit>(dialog, "fileNameEdit")->setText("\"a.png\" \"broken.png\" \"b.png\"");
            static_cast<QDialog *>(dialog)->accept();
        });
        const int before = f.count();
        const QList<PageImageItem *> chosen = f.page->createNewItems(f.layer);
        // Two of the three chosen files make objects. The sizes checked below also show that the
        // order of the typed names survives the gap left by the broken file.
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(f.count(), before + 2);
        QCOMPARE(chosen.at(0)->bitmapImage().size(), QSize(120, 80));
        QCOMPARE(chosen.at(1)->bitmapImage().size(), QSize(60, 90));
        QCOMPARE(CoConfig::stringValue(ImagePage::imagePathKey(), QString()), QFileInfo(dir).absoluteFilePath());
    }

    void folderIsRememberedEvenWhenTheFileDoesNotLoad()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        QVERIFY(QDir(dir).mkpath("sub"));
        QVERIFY(LvTest::writeFile(dir + "/sub/broken.png", QByteArray("not a picture")));
        // An empty value clears what an earlier test stored, so the folder found at the end must
        // come from this dialog.
        CoConfig::setValue(ImagePage::imagePathKey(), QString());
        ImagePageFixture f;
        whenModal<QFileDialog>([dir](QFileDialog *dialog) {
            QVERIFY(dialog->nameFilters().join(" ").contains("*.png"));
            QVERIFY(!dialog->nameFilters().join(" ").contains("*.cr2"));
            chooseFile(dialog, dir + "/sub/broken.png");
            static_cast<QDialog *>(dialog)->accept();
        });
        // With no path given, the page asks through the dialog. An undecodable file yields null
        // and leaves the layer empty, yet the folder is stored, so storing it must not depend on a
        // successful load.
        QVERIFY(!f.page->createNewItem(f.layer));
        QCOMPARE(f.count(), 0);
        QCOMPARE(CoConfig::stringValue(ImagePage::imagePathKey(), QString()), QFileInfo(dir + "/sub").absoluteFilePath());
    }

    void scaleMenuResizesBitmapsAndIsHiddenForStickers()
    {
        ImagePageFixture f;
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        PageImageItem *item = f.page->createNewItem(f.layer, image);
        QVERIFY(item);
        f.page->setItem(item);
        QVERIFY(f.page->scaleButton()->isVisible());
        // The entry is found by its visible text and clicked at the centre of its rectangle, so
        // the menu handles a real mouse click. The handler has to be in place before the button is
        // pressed.
        whenPopup([](QMenu *menu) {
            for (QAction *action : menu->actions())
                if (action->text() == QLatin1String("200%"))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        QTest::mouseClick(f.page->scaleButton(), Qt::LeftButton);
        // The 300 x 200 image fits the 800 x 640 box and starts at its own size, so 200% gives 600
        // x 400.
        QCOMPARE(item->rect().size(), QSizeF(600, 400));

        PageImageItem sticker;
        QVERIFY(!sticker.loadSticker(QStringLiteral(":/res/stickers/love/heart-01.svg")).isEmpty());
        f.page->setItem(&sticker);
        QVERIFY(!f.page->scaleButton()->isVisible());
        QVERIFY(!f.page->antiAliasCheckBox()->isVisible());
    }

    // The margin box shows 100 minus the object's shape margin: a margin of 30 reads as 70, typing
    // 100 stores 0, and typing 75 stores 25. Both directions are checked, as reading and writing
    // each need the conversion.
    void decorationControlsWriteTheObject()
    {
        ImagePageFixture f;
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::gray);
        PageImageItem *item = f.page->createNewItem(f.layer, image);
        item->setShapeMargin(30);
        f.page->setItem(item);
        QCOMPARE(f.page->marginSpinBox()->value(), 70);
        f.type(f.page->marginSpinBox(), "100");
        QCOMPARE(item->shapeMargin(), 0);
        f.type(f.page->marginSpinBox(), "75");
        QCOMPARE(item->shapeMargin(), 25);

        // A new object starts with the round clip. The clip boxes exclude one another, so choosing
        // the circle unchecks this one, and the roundness controls are enabled just while the
        // round clip is the chosen one.
        QCheckBox *round = f.page->clipCheckBox(PageImageItem::RoundClip);
        QVERIFY(round->isChecked());
        QVERIFY(f.page->roundSpinBox()->isEnabled());
        QTest::mouseClick(f.page->clipCheckBox(PageImageItem::CircleClip), Qt::LeftButton);
        QCOMPARE(item->clipType(), int(PageImageItem::CircleClip));
        QVERIFY(!round->isChecked());
        QVERIFY(!f.page->roundSpinBox()->isEnabled());
        QVERIFY(!f.page->roundSlider()->isEnabled());

        QTest::mouseClick(f.page->shapeTabButton(), Qt::LeftButton);
        QCOMPARE(item->decorationMode(), int(PageImageItem::ShapeDecoration));
        QVERIFY(!f.page->shapePage()->isHidden());
        QVERIFY(f.page->clipPage()->isHidden());
        // Switching to the shape tab must also give the object a shape, since shape decoration
        // without a file would have nothing to draw.
        QVERIFY(!item->shapeFile().isEmpty());
    }

    void clipboardImageBecomesAnObject()
    {
        ImagePageFixture f;
        QImage image(90, 70, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QGuiApplication::clipboard()->setImage(image);
        PageImageItem *item = f.page->createNewItemFromClipboard(f.layer);
        QVERIFY(item);
        QCOMPARE(item->bitmapImage().size(), QSize(90, 70));
        // A 90 x 70 image is below the bitmap limits and keeps its size, so centring on the origin
        // puts its corner at (-45, -35).
        QCOMPARE(item->rect().translated(item->pos()), QRectF(-45, -35, 90, 70));

        // An empty QMimeData, which the clipboard takes over, offers no image. The call then
        // returns null and the count stays at the one object made before.
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        QVERIFY(!f.page->createNewItemFromClipboard(f.layer));
        QCOMPARE(f.count(), 1);
    }

    void stickerPickerClosedWithoutChoiceMakesNothing_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("ok without highlight") << "ok";
    }
    void stickerPickerClosedWithoutChoiceMakesNothing()
    {
        QFETCH(QString, ending);
        ImagePageFixture f;
        auto *anchor = new QWidget(f.page);
        // The picker call further down returns when the popup closes, so the closing action is
        // arranged beforehand. The first function reports the popup once it exists and is visible,
        // and null until then; the second acts on it and tolerates a null widget.
        whenShown(
            [page = f.page]() -> QWidget * {
                EditorObjectStickerListPopup *popup = page->stickerPopup();
                return popup && popup->isVisible() ? popup : nullptr;
            },
            [ending](QWidget *widget) {
                if (!widget)
                    return;
                if (ending == QLatin1String("escape"))
                    QTest::keyClick(widget, Qt::Key_Escape);
                else
                    QTest::mouseClick(LvTest::child<CoIconButton>(widget, ending == "ok" ? "okButton" : "cancelButton"),
                        Qt::LeftButton);
            },
            5000);
        QVERIFY(!f.page->createNewStickerItem(f.layer, anchor, Qt::AlignBottom, Qt::AlignTop));
        QCOMPARE(f.count(), 0);
        QVERIFY(!f.page->stickerPopup()->isVisible());
    }

    void rememberedStyleCarriesToNewObjectsAndNewPages()
    {
        const QString category = QStringLiteral("ImagePageTest");
        // Clearing the stored style first keeps values from an earlier run out of the result.
        CoConfig::setValue(ImagePage::settingsKey(category), QString());
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QColor blue(20, 40, 230);
        const QColor red(220, 20, 30);
        // What carries over is the colours, not the switches: the fill is blue but off, the shadow
        // is red but its mode is none, and the opacity of 40 set below does not pass to new
        // objects, which start at 100.
        auto check = [&](PageImageItem *item) {
            QVERIFY(item);
            QCOMPARE(item->fillBrush().color(), blue);
            QVERIFY(!item->fillBrushEnabled());
            QCOMPARE(item->dropShadowColor(), red);
            QCOMPARE(item->shadowMode(), EditorObjectItem::NoShadow);
            QCOMPARE(item->alpha(), 100);
        };
        {
            // This fixture lives in its own block, so its page is gone before the next one is
            // built. The second page can then know the style just through the settings stored
            // under the shared category.
            ImagePageFixture f(category);
            PageImageItem *shown = f.page->createNewItem(f.layer, image);
            shown->setFillBrushEnabled(true);
            shown->setFillBrush(CoBrush(blue, QString(), 255));
            shown->setShadowMode(EditorObjectItem::DropShadow);
            shown->setDropShadowColor(red);
            shown->setAlpha(40);
            f.page->setItem(shown);
            check(f.page->createNewItem(f.layer, image));
        }
        ImagePageFixture restarted(category);
        check(restarted.page->createNewItem(restarted.layer, image));
    }
};

LV_TEST_CLASS(TstImagePropFrame)
#include "tst_imagepropframe.moc"
