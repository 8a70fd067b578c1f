// The pattern fill tool: its worker's tiling (size with the photo, turn about the
// centre, gaps that keep the photo, paths outside the libraries) and the panel
// opened from the property box: the scale slider and the pattern button kept in
// step, and the values of an action edited in sub mode.
#include "FrameToolEditor.h"
#include "../kernels/KernelHarness.h"

#include "BlendModeComboBox.h"
#include "CoBrush.h"
#include "CoPatternButton.h"
#include "CoSliderBox.h"
#include "EditorPropertyFillPattern.h"
#include "FilterFillPatternWorker.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>

using namespace FrameToolTest;

namespace {

const QRgb kPatternPhoto = qRgb(200, 40, 90);

// A pattern of 72 x 72 whose left half is black and whose right half is empty:
// on a photo whose shorter side is 360 its tile is 36 wide, a black stripe of 18
// and a gap of 18.
const char kStripeSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\" "
                          "viewBox=\"0 0 72 72\"><rect x=\"0\" y=\"0\" width=\"36\" height=\"72\" "
                          "fill=\"#000000\"/></svg>\n";
const char kSolidSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\" "
                         "viewBox=\"0 0 72 72\"><rect width=\"72\" height=\"72\" fill=\"#0000ff\"/></svg>\n";

bool writeSvg(const QString &path, const char *text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) > 0;
}

QString patternText(const QString &path, int angle = 0, double scale = 1.0, const QPoint &offset = QPoint())
{
    CoBrush fill;
    fill.setType(CoBrush::Pattern);
    fill.setPattern(path);
    fill.setPatternAngle(angle);
    fill.setPatternScale(scale);
    fill.setPatternOffset(offset);
    return fill.save();
}

QImage patternFilled(const QSize &size, const QVariantMap &parameters)
{
    QImage photo(size, QImage::Format_ARGB32_Premultiplied);
    photo.fill(kPatternPhoto);
    FilterFillPatternWorker worker;
    return KernelHarness::runWorker(worker, photo, parameters);
}

bool black(const QImage &image, int x, int y)
{
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

// How many black pixels follow the centre along its row.
int stripeFromCentre(const QImage &image)
{
    const int y = image.height() / 2;
    int x = image.width() / 2;
    while (x < image.width() && black(image, x, y))
        ++x;
    return x - image.width() / 2;
}

} // namespace

class TstFillPattern : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(EditorTest::loadTexts());
        QVERIFY(mLibrary.isValid() && mElsewhere.isValid());
        mStripes = mLibrary.filePath(QStringLiteral("stripes.svg"));
        mOutside = mElsewhere.filePath(QStringLiteral("solid.svg"));
        QVERIFY(writeSvg(mStripes, kStripeSvg));
        QVERIFY(writeSvg(mOutside, kSolidSvg));
        mSavedFolder = CoBrush::defaultPatternPath();
        mSavedPattern = CoBrush::defaultPattern();
        CoBrush::setDefaultPatternPath(mLibrary.path());
        CoBrush::setDefaultPattern(mStripes);
    }
    void cleanupTestCase()
    {
        CoBrush::setDefaultPatternPath(mSavedFolder);
        CoBrush::setDefaultPattern(mSavedPattern);
    }

    // Opacity 0, or no pattern, give the photo itself.
    void nothingToLay()
    {
        QImage photo(40, 30, QImage::Format_ARGB32_Premultiplied);
        photo.fill(kPatternPhoto);
        FilterFillPatternWorker worker;
        for (const QVariantMap &parameters : {QVariantMap{{"alpha", 0}, {"pattern", patternText(mStripes)}},
                                              QVariantMap{{"alpha", 100}}})
            QCOMPARE(KernelHarness::runWorker(worker, photo, parameters).cacheKey(), photo.cacheKey());
    }

    // Normal at 100: the stripes replace the photo, the gaps keep it; the tile
    // grows with the shorter side; an offset of 25 % moves them by a quarter tile;
    // an angle of 90 turns them about the centre.
    void tilingAndTurning()
    {
        const QVariantMap normal{{"alpha", 100}, {"blend", "normal"}, {"pattern", patternText(mStripes)}};
        const QImage small = patternFilled(QSize(360, 480), normal);
        QVERIFY(black(small, 185, 240));
        QCOMPARE(small.pixel(205, 240), kPatternPhoto);
        QVERIFY(black(small, 185 + 36, 10));
        QCOMPARE(small.pixel(205 - 36, 10), kPatternPhoto);
        const QImage large = patternFilled(QSize(720, 960), normal);
        const int narrow = stripeFromCentre(small);
        QVERIFY(narrow > 10);
        QVERIFY(qAbs(stripeFromCentre(large) - 2 * narrow) <= 1);

        QVariantMap shifted = normal;
        shifted.insert("pattern", patternText(mStripes, 0, 1.0, QPoint(25, 0)));
        const QImage moved = patternFilled(QSize(360, 480), shifted);
        QCOMPARE(moved.pixel(185, 240), kPatternPhoto);
        QVERIFY(black(moved, 195, 240));
        QVERIFY(black(moved, 195 - 3 * 36, 400));

        QVariantMap turned = normal;
        turned.insert("pattern", patternText(mStripes, 90));
        const QImage across = patternFilled(QSize(360, 480), turned);
        QVERIFY(black(across, 180 + 25, 240 + 5));
        QCOMPARE(across.pixel(180 + 25, 240 + 25), kPatternPhoto);
        QCOMPARE(small.pixel(180 + 25, 240 + 5), kPatternPhoto);
    }

    // A pattern file outside the libraries is never read: the default pattern is painted.
    void outsidePathPaintsTheDefault()
    {
        const QVariantMap outside{{"alpha", 100}, {"blend", "normal"}, {"pattern", patternText(mOutside)}};
        const QVariantMap library{{"alpha", 100}, {"blend", "normal"}, {"pattern", patternText(mStripes)}};
        QCOMPARE(patternFilled(QSize(90, 90), outside), patternFilled(QSize(90, 90), library));
    }

    // The slider at 200 sets the button's scale 2.0; a scale chosen in the popup
    // moves the slider; each change is one run.
    void scaleKeptInStep()
    {
        FrameToolEditor e(QStringLiteral("PatternFill"), EditorTest::picture(60, QSize(200, 150)));
        auto *panel = e.open<EditorPropertyFillPattern>();
        QVERIFY(panel);
        QCOMPARE(panel->opacityBox()->value(), 50.0);
        QCOMPARE(panel->blendBox()->currentData().toString(), QStringLiteral("normal"));
        QVERIFY(panel->currentImage() != panel->sourceImage());

        panel->scaleBox()->setValue(200);
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->patternButton()->patternScale(), 2.0);
        CoBrush sent;
        sent.restore(e.lastParameters.value("pattern").toString());
        QCOMPARE(sent.patternScale(), 2.0);
        QVERIFY(e.quiet());

        QTest::mouseClick(panel->patternButton(), Qt::LeftButton);
        auto *popup = panel->window()->findChild<CoPatternButtonPrivate::Popup *>();
        QVERIFY(popup);
        QVERIFY(e.settle(panel));
        popup->boxes().first()->setValue(150);
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->scaleBox()->value(), 150.0);
        QCOMPARE(panel->patternButton()->patternScale(), 1.5);
        QVERIFY(e.quiet());
        popup->close();

        const int steps = e.undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(e.undoCount(), steps + 1);
    }

    // As a step of another tool: opacity, pattern, scale, offset, angle and blend
    // mode come from the edited action.
    void subModeRestores()
    {
        FrameToolEditor e(QStringLiteral("PatternFill"), EditorTest::picture(60, QSize(200, 150)));
        e.box()->showPropertyWidget(QStringLiteral("Offset"));
        QVERIFY(e.box()->currentWidget());
        auto *panel = e.panel<EditorPropertyFillPattern>();
        QVERIFY(panel);
        const QVariantMap map{{"alpha", 80}, {"blend", "multiply"},
                              {"pattern", patternText(mStripes, 45, 1.5, QPoint(10, -20))}};
        QVERIFY(e.box()->showSubPropertyWidget(QStringLiteral("PatternFill"), EditorTest::picture(90, QSize(60, 40)),
                                               ActionProperty(QStringLiteral("PatternFill"), map), QVariant()));
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->opacityBox()->value(), 80.0);
        QCOMPARE(panel->scaleBox()->value(), 150.0);
        QCOMPARE(panel->patternButton()->pattern(), mStripes);
        QCOMPARE(panel->patternButton()->patternScale(), 1.5);
        QCOMPARE(panel->patternButton()->patternOffset(), QPoint(10, -20));
        QCOMPARE(panel->patternButton()->patternAngle(), 45);
        QCOMPARE(panel->blendBox()->currentData().toString(), QStringLiteral("multiply"));
        QCOMPARE(e.lastParameters.value("pattern").toString(), map.value("pattern").toString());
    }

private:
    QTemporaryDir mLibrary;
    QTemporaryDir mElsewhere;
    QString mStripes;
    QString mOutside;
    QString mSavedFolder;
    QString mSavedPattern;
};

LV_TEST_CLASS(TstFillPattern)
#include "tst_fillpattern.moc"
