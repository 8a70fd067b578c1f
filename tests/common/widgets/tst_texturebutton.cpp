/*
 * Tests the texture button, its popup and the tile renderer, first on a small library of
 * one-colour pictures in a temporary folder, then on the textures in the resource bundle.
 * initTestCase writes the pictures and sets the default texture path and the fallback texture that
 * later tests count on. The popup is filled by load() before its list, boxes and restore button
 * are examined. Pictures and their thumbnails differ in colour, so a single pixel tells which file
 * was read.
 */
#include "LvTest.h"

#include "CoBrush.h"
#include "CoBrushCache.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "CoTextureButton.h"

using TexturePopup = CoTextureButtonPrivate::Popup;

class TstTextureButton : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Root of the temporary library, set in initTestCase. Relative names are appended directly and
    // therefore begin with a slash.
    QString mRoot;

    void writeImage(const QString &rel, QRgb color)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(color);
        QDir().mkpath(QFileInfo(mRoot + rel).path());
        // QVERIFY returns from this helper alone: a failed save marks the test as failed, but
        // initTestCase carries on with the next picture.
        QVERIFY(img.save(mRoot + rel));
    }

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder) + "/textures";
        writeImage("/free/wood.jpg", qRgb(200, 0, 0));
        // Blue against the red of wood.jpg. PNG keeps the colour exactly, which the later
        // comparisons of pixels need.
        writeImage("/free/wood-t.png", qRgb(0, 0, 255));
        writeImage("/free/stray-t.jpg", qRgb(0, 0, 0)); // a thumbnail by name: not listed
        writeImage("/pro/Zebra.jpg", qRgb(0, 0, 0));
        writeImage("/test/paper-nop.jpg", qRgb(0, 0, 0));
        writeImage("/free/fallback.jpg", qRgb(0, 0, 0));
        writeImage("/free/fallback-t.png", qRgb(0, 255, 0));
        CoBrush::setDefaultTexturePath(mRoot);
        CoBrush::setDefaultTexture(mRoot + "/free/fallback.jpg");
    }

    void listsTexturesSorted()
    {
        TexturePopup popup;
        popup.load(mRoot);
        auto *list = popup.list();
        // The order goes by file name across the folders: Zebra, fallback, paper-nop, wood.
        // Sorting by path would put the two from /free first.
        QCOMPARE(list->indexOf(mRoot + "/pro/Zebra.jpg"), 0); // capitals sort first
        QCOMPARE(list->indexOf(mRoot + "/free/fallback.jpg"), 1);
        QCOMPARE(list->indexOf(mRoot + "/test/paper-nop.jpg"), 2);
        QCOMPARE(list->indexOf(mRoot + "/free/wood.jpg"), 3);
        QCOMPARE(list->indexOf(mRoot + "/free/stray-t.jpg"), -1);
        auto *painter = qobject_cast<CoImageListFileItemDelegate *>(list->itemDelegate());
        QVERIFY(painter);
        // The list entry is the picture's path, while the delegate draws the "-t.png" thumbnail
        // beside it.
        QCOMPARE(painter->pictureFile(mRoot + "/free/wood.jpg"), mRoot + "/free/wood-t.png");
    }

    void wholeImageTexturesLockPlacement()
    {
        TexturePopup popup;
        popup.load(mRoot);
        popup.setTexture(mRoot + "/free/wood.jpg", 1.5, QPoint(3, 4), 5, 6, 7);
        const QList<CoSliderBox *> boxes = popup.boxes();
        // The first box holds the scale as a percentage: 1.5 becomes 150.
        QCOMPARE(boxes.at(0)->value(), 150.0);
        popup.onFileSelected(mRoot + "/test/paper-nop.jpg", false);
        // For this texture the first three boxes are locked while the last three stay usable;
        // choosing wood.jpg below unlocks the first again.
        QVERIFY(!boxes.at(0)->isEnabled() && !boxes.at(1)->isEnabled() && !boxes.at(2)->isEnabled());
        QVERIFY(boxes.at(3)->isEnabled() && boxes.at(4)->isEnabled() && boxes.at(5)->isEnabled());
        QVERIFY(popup.restoreButton()->isEnabled());
        popup.onRestoreButtonClicked();
        QVERIFY(!popup.restoreButton()->isEnabled());
        QList<double> values;
        for (CoSliderBox *b : boxes)
            values << b->value();
        // The restored state: 100 percent, which is scale 1.0, and zero in the other five boxes.
        // With nothing left to restore, the button is disabled.
        QCOMPARE(values, (QList<double>{100, 0, 0, 0, 0, 0}));
        popup.onFileSelected(mRoot + "/free/wood.jpg", false);
        QVERIFY(boxes.at(0)->isEnabled());
    }

    void listHeightKeepsARow()
    {
        // The height does not follow the argument in proportion: going from 1000 to 700 costs 26
        // pixels, and 300 still leaves 72.
        QCOMPARE(TexturePopup::listHeight(1000), 396);
        QCOMPARE(TexturePopup::listHeight(700), 370);
        QCOMPARE(TexturePopup::listHeight(300), 72);
    }

    void buttonSignals()
    {
        QWidget window;
        auto *b = new CoTextureButton(&window);
        b->resize(50, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The button reports an empty path while it draws the fallback texture, so the thumbnail
        // must not be taken as proof that a texture is set.
        QCOMPARE(b->texture(), QString());
        QVERIFY(!b->thumbnail().isNull());
        QCOMPARE(QColor(b->thumbnail().pixel(1, 1)), QColor(0, 255, 0)); // the fallback's thumbnail
        QSignalSpy spy(b, &CoTextureButton::textureChanged);
        b->setTracking(true);
        b->onButtonClicked(); // tracking and no texture: the empty path is reported at once
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), QString());
        auto *popup = window.findChild<TexturePopup *>();
        popup->reject();
        // Drops the report counted above, along with anything that closing the popup may have
        // sent.
        spy.clear();
        b->setTexture(mRoot + "/free/wood.jpg");
        QCOMPARE(QColor(b->thumbnail().pixel(1, 1)), QColor(0, 0, 255));
        b->onTextureChanged(mRoot + "/free/wood.jpg", 1.0, QPoint(), 0, 0, 0);
        // The spy was not cleared after setTexture(), so zero covers two rules: setting a texture
        // from code is silent, and so is a report whose values match the current ones.
        QCOMPARE(spy.count(), 0);
        // Differs from the call before in the hue alone, 0 to 30, and that is enough for one
        // signal.
        b->onTextureChanged(mRoot + "/free/wood.jpg", 1.0, QPoint(), 0, 30, 0);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(b->textureHue(), 30);
    }

    void shippedLibraryTiles()
    {
        // Paths under ":/res" can be opened only once the bundle is registered, so this comes
        // before any lookup.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        const QString root = ":/res/textures";
        QVERIFY(QFileInfo(root + "/free/gm_101.jpg").isFile());
        TexturePopup popup;
        popup.load(root);
        int listed = 0;
        for (const QString &sub : QStringList{"/free", "/pro", "/test"}) {
            for (const QFileInfo &f : QDir(root + sub).entryInfoList({"*.jpg"}, QDir::Files)) {
                ++listed;
                QVERIFY2(popup.list()->indexOf(f.filePath()) >= 0, qPrintable(f.filePath()));
                QVERIFY2(QFileInfo(CoTextureButton::thumbnailPath(f.filePath())).isFile(), qPrintable(f.filePath()));
            }
        }
        // Without a minimum, the loops would pass on empty folders having checked nothing.
        QVERIFY(listed >= 6);
        // An ordinary texture repeats every 1000 pixels, so its tile joins without a seam.
        const QImage tile = CoBrushCache::renderTexture(root + "/free/gm_101.jpg", 0, 0);
        QCOMPARE(tile.size(), QSize(1000, 1000));
        QImage whole(root + "/free/gm_101.jpg");
        int worst = 0;
        // Compares column 100 with column 1100, one period of 1000 further on, in 28 rows from 100
        // to 1099. The picture has to be more than 1100 pixels wide for this.
        for (int y = 100; y < 1100; y += 37)
            worst = qMax(worst, qAbs(qGray(whole.pixel(100, y)) - qGray(whole.pixel(1100, y))));
        // The limit is 24 grey levels out of 255 rather than 0, since JPEG coding alters pixels a
        // little.
        QVERIFY2(worst < 24, qPrintable(QString::number(worst)));
    }
};

LV_TEST_CLASS(TstTextureButton)
#include "tst_texturebutton.moc"
