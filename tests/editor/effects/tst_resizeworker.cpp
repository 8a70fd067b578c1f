/*
 * Checks the resize worker from two sides: the sizes its presets offer for an announced image
 * size, and the scaling itself. A worker built with true offers lengths for the longer side, one
 * built with false offers fractions of both sides. The preset tests announce a size, choose a
 * level or keep the default, and read the resulting size from the action property, the menu
 * actions or a worker made by the registry. The scaling test hands a size straight to
 * processImage() and expects either an image of exactly that size or a null one.
 */
#include "LvTest.h"

#include "FilterResizeWorker.h"
#include "FilterWorkerController.h"
#include "FilterWorkerPreset.h"
#include "FilterWorkerRegistry.h"

#include <memory>

namespace {

// The index of the level with this name; -1 when there is none.
int levelNamed(const FilterWorker &worker, const QString &name)
{
    for (int i = 0; i < worker.preset()->count(); ++i) {
        if (worker.preset()->levelName(i, false) == name)
            return i;
    }
    // No valid index is negative, so a caller can tell a missing level from the first one.
    return -1;
}

} // namespace

// The table tests write their expected sizes out as numbers instead of computing them, so a change
// in the worker's rounding shows up here.
class TstResizeWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presetSizes_data()
    {
        QTest::addColumn<bool>("longerSide");
        QTest::addColumn<QSize>("image"); // invalid: no size announced
        QTest::addColumn<QString>("level"); // empty: the default level
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("enabled");
        // The longer side becomes 1024 and the other follows: 3000 * 1024 / 4000 = 768.
        QTest::newRow("default on landscape") << true << QSize(4000, 3000) << QString() << QSize(1024, 768) << true;
        QTest::newRow("default on portrait") << true << QSize(3000, 4000) << QString() << QSize(768, 1024) << true;
        // A level equal to the longer side is disabled but still yields its size; only a level
        // above it, as in the 1024 row, yields none.
        QTest::newRow("1000 on 1000 x 1000") << true << QSize(1000, 1000) << "1000" << QSize(1000, 1000) << false;
        QTest::newRow("900 on 1000 x 1000") << true << QSize(1000, 1000) << "900" << QSize(900, 900) << true;
        QTest::newRow("1024 on 1000 x 1000") << true << QSize(1000, 1000) << "1024" << QSize(-1, -1) << false;
        QTest::newRow("8000 on 4000 x 3000") << true << QSize(4000, 3000) << "8000" << QSize(-1, -1) << false;
        // 3 * 100 / 800 is 0.375, which would round to 0; the shorter side is kept at 1 pixel at
        // least.
        QTest::newRow("100 on 800 x 3") << true << QSize(800, 3) << "100" << QSize(100, 1) << true;
        QTest::newRow("100 on 3 x 800") << true << QSize(3, 800) << "100" << QSize(1, 100) << true;
        // 501 * 640 / 1001 is about 320.3, rounded to 320.
        QTest::newRow("640 on 1001 x 501") << true << QSize(1001, 501) << "640" << QSize(640, 320) << true;
        QTest::newRow("longer side, no size") << true << QSize() << QString() << QSize(-1, -1) << false;
        QTest::newRow("1/2 on 1000 x 600") << false << QSize(1000, 600) << "1/2" << QSize(500, 300) << true;
        QTest::newRow("1/3 on 1000 x 600") << false << QSize(1000, 600) << "1/3" << QSize(333, 200) << true;
        // The default fraction is two thirds: 666.7 rounds to 667, and 600 becomes 400.
        QTest::newRow("default on 1000 x 600") << false << QSize(1000, 600) << QString() << QSize(667, 400) << true;
        QTest::newRow("3/4 on 1000 x 600") << false << QSize(1000, 600) << "3/4" << QSize(750, 450) << true;
        // Fractions have no minimum of 1 pixel: 2 / 5 = 0.4 rounds to 0 and the level stays
        // enabled. The resize test shows that processImage() gives no image for a side of 0.
        QTest::newRow("1/5 on 2 x 2") << false << QSize(2, 2) << "1/5" << QSize(0, 0) << true;
        QTest::newRow("1/4 on 1 x 1") << false << QSize(1, 1) << "1/4" << QSize(0, 0) << true;
        QTest::newRow("fraction, no size") << false << QSize() << "1/2" << QSize(-1, -1) << true;
    }
    void presetSizes()
    {
        QFETCH(bool, longerSide);
        QFETCH(QSize, image);
        QFETCH(QString, level);
        QFETCH(QSize, size);
        QFETCH(bool, enabled);
        FilterResizeWorker worker(longerSide);
        if (image.isValid())
            worker.setPresetImageSize(image);
        // Kept as the default's index when the row names no level, so the enabled check below
        // covers the default too.
        int index = worker.preset()->level();
        if (!level.isEmpty()) {
            index = levelNamed(worker, level);
            QVERIFY(index >= 0);
            // Rows such as "1024 on 1000 x 1000" select a disabled level on purpose, to see which
            // size it reports.
            worker.preset()->setLevel(index);
        }
        // Rows without an image size skip this check, so their last column has no effect.
        if (image.isValid())
            QCOMPARE(worker.preset()->levelEnabled(index), enabled);
        // A missing "size" entry also reads as QSize(-1, -1), so such rows accept either an
        // invalid size or none.
        QCOMPARE(worker.presetActionProperty().value("size").toSize(), size);
    }

    // The longer-side levels follow the announced size both ways; fractions never
    // disable.
    void enabledLevelsFollowTheSize()
    {
        FilterResizeWorker sizes(true);
        sizes.setPresetImageSize(QSize(1024, 768));
        QVERIFY(sizes.preset()->levelEnabled(levelNamed(sizes, "1000")));
        QVERIFY(!sizes.preset()->levelEnabled(levelNamed(sizes, "1024")));
        QVERIFY(!sizes.preset()->levelEnabled(levelNamed(sizes, "1080")));
        // The longer side is now the height. 4000 lies below 5000 and must be enabled, though it
        // was beyond the 1024 announced before.
        sizes.setPresetImageSize(QSize(600, 5000));
        QVERIFY(sizes.preset()->levelEnabled(levelNamed(sizes, "4000")));
        QVERIFY(!sizes.preset()->levelEnabled(levelNamed(sizes, "8000")));
        sizes.setPresetImageSize(QSize(100, 100));
        QVERIFY(!sizes.preset()->levelEnabled(levelNamed(sizes, "100")));

        FilterResizeWorker fractions(false);
        fractions.setPresetImageSize(QSize(1, 1));
        // Even a 1 x 1 image, where a quarter rounds to 0, disables no fraction.
        for (int i = 0; i < fractions.preset()->count(); ++i)
            QVERIFY(fractions.preset()->levelEnabled(i));
    }

    // The preset menu carries each level's size and leaves disabled levels disabled.
    void presetActions()
    {
        FilterResizeWorker worker(true);
        worker.setPresetImageSize(QSize(1024, 768));
        QObject parent;
        const QList<QAction *> actions = worker.createPresetQActionList(&parent, QString(), QString(), 0);
        // Without this flag the test would pass on a list that lacks the 800 entry.
        bool found800 = false;
        for (QAction *action : actions) {
            if (action->text() == QLatin1String("800")) {
                found800 = true;
                QVERIFY(action->isEnabled());
                // 768 * 800 / 1024 = 600. The size is read back from the action alone, without
                // asking the worker.
                QCOMPARE(FilterWorker::presetActionPropertyFromQAction(action).value("size").toSize(), QSize(800, 600));
            }
            if (action->text() == QLatin1String("1024"))
                QVERIFY(!action->isEnabled());
        }
        QVERIFY(found800);
    }

    // Reached by class name; the argument picks the kind of presets.
    void createdByClassName_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QSize>("size");
        QTest::newRow("longer side") << QVariant(true) << QSize(1024, 768);
        QTest::newRow("no argument") << QVariant() << QSize(1024, 768);
        // Two thirds of 4000 is 2666.7, rounded to 2667; two thirds of 3000 is 2000.
        QTest::newRow("fractions") << QVariant(false) << QSize(2667, 2000);
    }
    void createdByClassName()
    {
        QFETCH(QVariant, argument);
        QFETCH(QSize, size);
        std::unique_ptr<FilterWorker> worker(FilterWorkerRegistry::create(QStringLiteral("FilterResizeWorker"), argument));
        // The cast gives null both for no worker and for one of another class, so this must come
        // before the worker is used.
        QVERIFY(dynamic_cast<FilterResizeWorker *>(worker.get()));
        worker->setPresetImageSize(QSize(4000, 3000));
        QCOMPARE(worker->presetActionProperty().value("size").toSize(), size);
    }

    void resize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("interpolation");
        QTest::addColumn<bool>("produced");
        QTest::newRow("smooth down") << QSize(20, 15) << QString() << true;
        QTest::newRow("sharper") << QSize(20, 15) << "sharper" << true;
        // The source is 40 x 30, so 90 x 30 changes its shape; the "stretch" mode passed below
        // allows that.
        QTest::newRow("fast up, other shape") << QSize(90, 30) << "fast" << true;
        QTest::newRow("side 0") << QSize(0, 15) << QString() << false;
        QTest::newRow("unset") << QSize(-1, -1) << QString() << false;
        // Beyond what the size editor allows: refused like a failed allocation.
        QTest::newRow("side above 20000") << QSize(20001, 10) << QString() << false;
        // Only one side is too long and the area is small, so the limit holds for each side, not
        // for the number of pixels.
        QTest::newRow("height above 20000") << QSize(10, 30000) << "fast" << false;
    }
    void resize()
    {
        QFETCH(QSize, size);
        QFETCH(QString, interpolation);
        QFETCH(bool, produced);
        QImage src(40, 30, QImage::Format_ARGB32_Premultiplied);
        // With one opaque colour everywhere, any blend of neighbours gives that colour again, so
        // the centre pixel can be compared exactly for every interpolation.
        src.fill(0xff336699u);
        FilterWorkerController controller(2);
        FilterResizeWorker worker(true);
        worker.setController(&controller);
        const QImage out = worker.processImage(
            src, {{"size", size}, {"interpolation", interpolation}, {"scaleMode", "stretch"}}, 0, 100);
        // Detached before the checks, since a failing QCOMPARE returns from the function at once.
        worker.setController(nullptr);
        QCOMPARE(!out.isNull(), produced);
        if (produced) {
            QCOMPARE(out.size(), size);
            QCOMPARE(out.pixel(out.width() / 2, out.height() / 2), 0xff336699u);
        }
    }
};

// The class is declared with Q_OBJECT in a source file, so its generated moc code is included
// below, after the full definition it needs.
LV_TEST_CLASS(TstResizeWorker)
#include "tst_resizeworker.moc"
