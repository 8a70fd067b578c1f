// The overlay list tool opened by its id in an editor tab: rows made by dropped
// files, their controls, reordering, reverse, a fresh start on every entering; and
// its worker's compositing, fitting and skipping.
#include "EditorTabDoubles.h"
#include "FilmFixture.h"
#include "WorkerHarness.h"

#include "BlendModeComboBox.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "ColorUtil.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyOverlayTest.h"
#include "FilterOverlayTestWorker.h"

#include <QCheckBox>
#include <QListView>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using namespace EditorTest;

namespace {

// Runs the worker without a panel. compositing() checks its pixels against fixed colours, and
// panelOpenedById() then uses it as the reference for the panel's preview.
QImage overlaid(const QImage &photo, const QVector<QVariantMap> &list, bool reverse)
{
    FilterWorkerControllerHolder holder(3);
    FilterOverlayTestWorker worker;
    FilterOverlayTestWorker::registerListType();
    return WorkerHarness::process(holder, &worker, photo,
                                  {{"overlayList", QVariant::fromValue(list)}, {"reverse", reverse}})
        .image;
}

// Serves as worker input and as the expected value of a sent row. Maps are compared whole, so
// these four keys must be exactly the ones the panel sends. Apart from the blend, the defaults are
// those of a freshly dropped row.
QVariantMap overlayEntry(const QString &path, const char *blend = "normal", int opacity = 100, bool stretch = true)
{
    return {{"path", path}, {"blend", QString(blend)}, {"opacity", opacity}, {"stretch", stretch}};
}

// Drags the files onto the widget and drops them there; whether the drag was
// taken and whether the drop was.
QPair<bool, bool> dropFiles(QWidget *on, const QStringList &paths)
{
    // The events merely point at this object, so they are sent with sendEvent, which returns after
    // handling; posted events would outlive it.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = on->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    // A widget that refuses the enter event gets no drop in a real drag either, so none is sent
    // and both answers are false.
    if (!enter.isAccepted())
        return {false, false};
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
    return {true, drop.isAccepted()};
}

// Reads the rows from the last action rather than from the list model, so it shows what the worker
// is given.
QVector<QVariantMap> sentList(EditorPropertyWidget *panel)
{
    return FilterOverlayTestWorker::listOf(panel->lastActionProperty().value("overlayList"));
}

// QImage equality also compares the pixel format, so images from different sources are brought to
// one format first. mPhoto is compared unconverted and therefore has to be in this format already.
QImage flatOf(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TstOverlayListPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mRed, mGreen, mBlue, mBands, mText;
    const QImage mPhoto = FilmFixture::filled(600, 400, qRgb(100, 100, 100));

    // Returns an empty path when saving fails, which lets initTestCase check the four pictures in
    // one line.
    QString write(const QString &name, const QImage &image)
    {
        const QString path = mDir.path() + '/' + name;
        return image.save(path) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadTexts());
        QVERIFY(mDir.isValid());
        mRed = write("red.png", FilmFixture::filled(60, 40, qRgb(220, 20, 20)));
        mGreen = write("green.png", FilmFixture::filled(30, 30, qRgb(20, 200, 20)));
        // The upper-case suffix is deliberate input: the panel test drops this file and expects a
        // row named "blue", so the suffix must be recognised whatever its case.
        mBlue = write("blue.PNG", FilmFixture::filled(90, 60, qRgb(20, 20, 230)));
        // Red bands of 50 rows at the top and bottom of a blue square.
        QImage bands = FilmFixture::filled(300, 300, qRgb(20, 20, 230));
        for (int y = 0; y < 300; ++y)
            if (y < 50 || y >= 250)
                for (int x = 0; x < 300; ++x)
                    bands.setPixel(x, y, qRgb(220, 20, 20));
        mBands = write("bands.png", bands);
        mText = mDir.path() + "/notes.txt";
        QVERIFY(LvTest::writeFile(mText, "no picture"));
        QVERIFY(!mRed.isEmpty() && !mGreen.isEmpty() && !mBlue.isEmpty() && !mBands.isEmpty());
    }

    // Normal blends of opaque pictures: the last row wins; reverse lays only the
    // first row under the photo; opacity 0 leaves the result, and on a reversed
    // first row gives that picture; a square with stretch off on a 3:2 photo loses
    // 50 rows at top and bottom; a picture that cannot be read is skipped.
    void compositing_data()
    {
        QTest::addColumn<QVector<QVariantMap>>("list");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QRgb>("top");    // the result at (300, 10)
        QTest::addColumn<QRgb>("middle"); // at (300, 200)
        const QRgb grey = qRgb(100, 100, 100), red = qRgb(220, 20, 20), green = qRgb(20, 200, 20),
                   blue = qRgb(20, 20, 230);
        QTest::newRow("empty") << QVector<QVariantMap>{} << false << grey << grey;
        QTest::newRow("last wins") << QVector<QVariantMap>{overlayEntry(mRed), overlayEntry(mGreen)} << false << green
                                   << green;
        QTest::newRow("reversed first under the photo")
            << QVector<QVariantMap>{overlayEntry(mRed)} << true << grey << grey;
        QTest::newRow("reversed, later rows over")
            << QVector<QVariantMap>{overlayEntry(mRed), overlayEntry(mBlue)} << true << blue << blue;
        // If the opacity were ignored, multiplying red by green would give about (17, 16, 2)
        // instead of plain red.
        QTest::newRow("opacity 0") << QVector<QVariantMap>{overlayEntry(mRed), overlayEntry(mGreen, "multiply", 0)}
                                   << false << red << red;
        // On a reversed first row the opacity belongs to the photo lying over the picture: at 0
        // the photo vanishes and green remains.
        QTest::newRow("opacity 0 reversed first")
            << QVector<QVariantMap>{overlayEntry(mGreen, "normal", 0)} << true << green << green;
        // Stretching 300 rows to 400 puts result row 10 at source row 7, inside the red band, and
        // row 200 at source row 150, in the blue.
        QTest::newRow("stretched") << QVector<QVariantMap>{overlayEntry(mBands)} << false << red << blue;
        // The cut leaves source rows 50 to 249, doubled to 400, so result row 10 comes from source
        // row 55, which is blue.
        QTest::newRow("cut to shape") << QVector<QVariantMap>{overlayEntry(mBands, "normal", 100, false)} << false
                                      << blue << blue;
        // Covers two failures, a file that is no picture and one that does not exist; the blue
        // laid before them must survive both.
        QTest::newRow("unreadable skipped")
            << QVector<QVariantMap>{overlayEntry(mBlue), overlayEntry(mText), overlayEntry(mDir.path() + "/gone.png")}
            << false << blue << blue;
    }
    void compositing()
    {
        QFETCH(QVector<QVariantMap>, list);
        QFETCH(bool, reverse);
        QFETCH(QRgb, top);
        QFETCH(QRgb, middle);
        const QImage result = overlaid(mPhoto, list, reverse);
        QCOMPARE(result.size(), mPhoto.size());
        QCOMPARE(result.pixel(300, 10), top);
        QCOMPARE(result.pixel(300, 200), middle);
    }

    // Dropped pictures become rows with opacity 100, stretch on and the box's mode,
    // sent in row order; a text file among them is left out and a drag that starts
    // with one is refused; moving the last row up reorders the preview; leaving and
    // entering again shows an empty list and the photo; apply adds one step.
    void panelOpenedById()
    {
        Window window(QSize(1200, 800));
        window.open(mPhoto);
        EditorPropertyBox *box = window.area()->propertyBox();
        box->showPropertyWidget("Overlaytest");
        auto *panel = qobject_cast<EditorPropertyOverlayTest *>(box->currentWidget());
        QVERIFY(panel);
        QCOMPARE(panel->title(), QString("Overlay List"));
        // The first preview arrives asynchronously, and the image is null until then.
        QVERIFY(LvTest::waitFor([&] { return !panel->currentImage().isNull(); }));
        QCOMPARE(flatOf(panel->currentImage()), mPhoto);
        QVERIFY(!panel->deleteButton()->isEnabled());
        QVERIFY(!panel->blendBox()->isEnabled());

        // The same text file decides differently by position: in front it refuses the whole drag,
        // although a picture follows; in second place it is just dropped from the rows.
        QCOMPARE(dropFiles(panel, {mText, mRed}), qMakePair(false, false));
        QCOMPARE(dropFiles(panel, {mRed, mText, mGreen}), qMakePair(true, true));
        QCOMPARE(dropFiles(panel, {mBlue}), qMakePair(true, true));
        QCOMPARE(panel->listView()->model()->rowCount(), 3);
        QCOMPARE(panel->listView()->model()->index(2, 0).data().toString(), QString("blue"));
        const QString overlayId = ColorUtil::idOfBlendMode(ColorUtil::BlendOverlay);
        // Polls, because the action may go out after the change that caused it. Waiting for the
        // task to end as well keeps a later image check from reading a half-finished state.
        const auto sentWith = [&](const QVector<QVariantMap> &expected) {
            return LvTest::waitFor([&] { return sentList(panel) == expected && !panel->isTaskRunning(); });
        };
        QVERIFY(sentWith({overlayEntry(mRed, qPrintable(overlayId)), overlayEntry(mGreen, qPrintable(overlayId)),
                          overlayEntry(mBlue, qPrintable(overlayId))}));
        QCOMPARE(panel->lastActionProperty().value("reverse").toBool(), false);

        // The last row becomes normal: it covers everything under it.
        const QRect third = panel->listView()->visualRect(panel->listView()->model()->index(2, 0));
        // visualRect() is in viewport coordinates and the viewport receives the mouse events, so
        // the click goes there and not to the view.
        QTest::mouseClick(panel->listView()->viewport(), Qt::LeftButton, {}, third.center());
        QVERIFY(panel->blendBox()->isEnabled() && panel->upButton()->isEnabled());
        QVERIFY(!panel->downButton()->isEnabled());
        QCOMPARE(panel->opacitySlider()->value(), 100.0);
        QVERIFY(panel->stretchBox()->isChecked());
        panel->blendBox()->setBlendMode(ColorUtil::BlendNormal);
        QVERIFY(sentWith({overlayEntry(mRed, qPrintable(overlayId)), overlayEntry(mGreen, qPrintable(overlayId)),
                          overlayEntry(mBlue)}));
        QVERIFY(LvTest::waitFor([&] { return panel->currentImage().pixel(300, 200) == qRgb(20, 20, 230); }));

        panel->upButton()->click();
        // The selection moves along with the row. The delete below relies on this: it removes blue
        // and leaves red and green.
        QCOMPARE(panel->listView()->currentIndex().row(), 1);
        QCOMPARE(panel->listView()->model()->index(1, 0).data().toString(), QString("blue"));
        QVERIFY(sentWith({overlayEntry(mRed, qPrintable(overlayId)), overlayEntry(mBlue),
                          overlayEntry(mGreen, qPrintable(overlayId))}));
        // Green now lies over blue with the overlay blend, so a pixel that is no longer pure blue
        // tells that the new preview has arrived; the exact result is then compared with the
        // worker's own.
        QVERIFY(LvTest::waitFor([&] { return panel->currentImage().pixel(300, 200) != qRgb(20, 20, 230); }));
        QCOMPARE(flatOf(panel->currentImage()),
                 flatOf(overlaid(mPhoto, sentList(panel), false)));

        panel->deleteButton()->click();
        QCOMPARE(panel->listView()->model()->rowCount(), 2);
        QVERIFY(sentWith({overlayEntry(mRed, qPrintable(overlayId)), overlayEntry(mGreen, qPrintable(overlayId))}));

        // Taken before cancelling, as the base for both later checks: cancel must leave the count
        // alone, and apply must raise it by one.
        const int steps = window.area()->historyManager()->undoCount();
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(window.area()->historyManager()->undoCount(), steps);
        box->showPropertyWidget("Overlaytest");
        // The box hands back the same widget, so the empty list has to come from entering again
        // and not from a new object.
        QCOMPARE(box->currentWidget(), panel);
        QCOMPARE(panel->listView()->model()->rowCount(), 0);
        QVERIFY(sentWith({}));
        QCOMPARE(flatOf(panel->currentImage()), mPhoto);

        QCOMPARE(dropFiles(panel, {mRed}), qMakePair(true, true));
        QTest::mouseClick(panel->listView()->viewport(), Qt::LeftButton, {},
                          panel->listView()->visualRect(panel->listView()->model()->index(0, 0)).center());
        QVERIFY(panel->reverseBox()->isEnabled());
        // A check box reacts to its indicator and label, not to the empty space beside them, so
        // the click goes near the left edge; the centre of a wide box could miss.
        QTest::mouseClick(panel->reverseBox(), Qt::LeftButton, {}, QPoint(5, panel->reverseBox()->height() / 2));
        QVERIFY(LvTest::waitFor([&] {
            return panel->lastActionProperty().value("reverse").toBool() && !panel->isTaskRunning();
        }));
        // Kept before applying, because the panel closes; the picture in the editor must then
        // equal what was previewed.
        const QImage preview = panel->currentImage();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
        QCOMPARE(window.area()->historyManager()->undoCount(), steps + 1);
        QCOMPARE(flatOf(window.area()->qImage()), flatOf(preview));
    }
};

LV_TEST_CLASS(TstOverlayListPanel)
#include "tst_overlaylistpanel.moc"
