// Effects that draw random numbers, applied, undone and redone through the editor
// tab: the redo runs the recorded step again and must give the applied pixels.
#include "BasicModeDoubles.h"

#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"

namespace RepeatableTest {

// A photo whose every pixel differs from its neighbours, so that any cell, stroke
// or grain placed elsewhere changes pixels.
QImage variedPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 11 + y * 3) & 0xff, (y * 7) & 0xff, ((x ^ y) * 5) & 0xff));
    return image;
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            count += p[col] != q[col];
    }
    return count;
}

} // namespace RepeatableTest

using namespace RepeatableTest;

class TstRepeatable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    void redoGivesTheAppliedPixels_data()
    {
        QTest::addColumn<QString>("tool");
        for (const char *tool : {"StainedGlass", "FrostedGlass", "Jitter", "Crystallize", "Noise", "Despeckle",
                                 "Stipple", "Strokes", "GlassTile", "Vignette", "FilmGrain"})
            QTest::newRow(tool) << QString::fromLatin1(tool);
    }
    void redoGivesTheAppliedPixels()
    {
        QFETCH(QString, tool);
        BasicTest::Basic b;
        const QImage photo = variedPhoto(QSize(240, 180));
        b.open(photo);
        QVERIFY(b.settle());
        b.select(tool);
        EditorPropertyWidget *widget = b.area()->propertyBox()->currentWidget();
        QVERIFY(widget);
        QVERIFY(LvTest::waitFor([&] { return !widget->currentImage().isNull() && !widget->isTaskRunning(); }, 20000));
        const int steps = b.history()->entryCount();
        QVERIFY(widget->applyButton());
        widget->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == steps + 1; }, 20000));
        QVERIFY(b.settle());
        const QImage applied = b.area()->qImage();
        QVERIFY(differingPixels(applied, photo) > 0);

        b.area()->undo();
        QVERIFY(b.settle());
        QCOMPARE(differingPixels(b.area()->qImage(), photo), 0);
        // The undone step gave up its picture: the redo runs the recorded step again.
        QVERIFY(b.history()->entry(steps).image.isNull());
        b.area()->redo();
        QVERIFY(LvTest::waitFor([&] { return !b.history()->isReplaying(); }, 20000));
        QVERIFY(b.settle());
        QCOMPARE(b.history()->currentIndex(), steps);
        QCOMPARE(differingPixels(b.area()->qImage(), applied), 0);
    }
};

LV_TEST_CLASS(TstRepeatable)
#include "tst_repeatable.moc"
