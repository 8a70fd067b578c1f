// The type mask tool: its worker's layout of the text (lines, blank lines,
// alignment, bars), the fit onto the photo, the drop shadow and the result
// around and inside the letters; the panel opened from the property box as a user
// drives it: the remembered style, invert against the drop shadow, the blank
// text, the recorded step; the bounds on values from outside.
#include "FrameToolEditor.h"
#include "../kernels/KernelHarness.h"

#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoConfig.h"
#include "CoFontComboBox.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorPropertyTypemask.h"
#include "FilterThreadWorkerReq.h"
#include "FilterTypemaskWorker.h"
#include "HistoryManager.h"

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QPainterPath>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cmath>

using namespace FrameToolTest;

namespace {

// A packaged family, so that every machine lays out the same outlines.
const QString kTypemaskFamily = QStringLiteral("DejaVu Sans");
const QRgb kTypemaskPhoto = qRgb(30, 160, 220);

QFont typemaskFont()
{
    QFont font(kTypemaskFamily);
    font.setPixelSize(100);
    return font;
}

QRectF typemaskGlyphBox(const QString &text)
{
    QPainterPath path;
    path.addText(0, 0, typemaskFont(), text);
    return path.boundingRect();
}

QVariantMap typemaskParameters(const QString &text, const QVariantMap &more = QVariantMap())
{
    QVariantMap parameters{{"text", text}, {"fontname", kTypemaskFamily}, {"size", 100}, {"alignment", 1}};
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        parameters.insert(it.key(), it.value());
    return parameters;
}

QString typemaskColourFill(QRgb colour, int opacity = 255)
{
    CoBrush fill;
    fill.setType(CoBrush::Color);
    fill.setColor(QColor(colour));
    fill.setOpacity(opacity);
    return fill.save();
}

struct TypemaskLayout
{
    QPainterPath text;
    QPainterPath bars;
    QSizeF block;
    int lines = 0;
};

TypemaskLayout typemaskLaidOut(const QVariantMap &parameters)
{
    FilterTypemaskWorker worker;
    TypemaskLayout layout;
    layout.block = worker.makePath(parameters, layout.text, layout.bars);
    layout.lines = worker.lineCount();
    return layout;
}

// The outline polygons of a path whose points all lie below y.
QRectF typemaskBoxBelow(const QPainterPath &path, double y)
{
    QRectF box;
    for (const QPolygonF &polygon : path.toSubpathPolygons()) {
        const QRectF r = polygon.boundingRect();
        if (r.top() > y)
            box = box.isNull() ? r : box.united(r);
    }
    return box;
}

// Columns and rows of an 8-bit mask (or of the alpha of a 32-bit image) that hold
// anything above level.
QRect typemaskInk(const QImage &image, int level = 0)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = image.format() == QImage::Format_Alpha8 ? image.constScanLine(y)[x] : qAlpha(image.pixel(x, y));
            if (a > level) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The centre of the alpha of an image, weighted by it.
QPointF typemaskAlphaCentre(const QImage &image)
{
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = image.format() == QImage::Format_Alpha8 ? image.constScanLine(y)[x] : qAlpha(image.pixel(x, y));
            sum += a;
            sx += a * x;
            sy += a * y;
        }
    }
    return sum > 0 ? QPointF(sx / sum, sy / sum) : QPointF(-1, -1);
}

int typemaskPartialPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 && qAlpha(image.pixel(x, y)) < 255;
    return count;
}

QImage typemaskPhoto(const QSize &size = QSize(240, 160))
{
    QImage photo(size, QImage::Format_ARGB32_Premultiplied);
    photo.fill(kTypemaskPhoto);
    return photo;
}

// A pattern of 72 x 72, its left half red and its right half white: on a photo
// whose shorter side is 360 its tile is 36 wide, 18 red and 18 white.
const char kTypemaskStripeSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\" "
                                  "viewBox=\"0 0 72 72\"><rect width=\"72\" height=\"72\" fill=\"#ffffff\"/>"
                                  "<rect width=\"36\" height=\"72\" fill=\"#ff0000\"/></svg>\n";

void clickTypemaskBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

} // namespace

class TstTypemask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(EditorTest::loadTexts());
        QVERIFY(QFontDatabase().families().contains(kTypemaskFamily));
    }

    // Lines are split at line feeds keeping the empty ones, and a blank line
    // keeps the height of an "A": the block runs from the top of the first line's
    // box over two line steps to the bottom of the last's.
    void blankLinesKeepTheirHeight()
    {
        const TypemaskLayout three = typemaskLaidOut(typemaskParameters(QStringLiteral("A\n\nB")));
        QCOMPARE(three.lines, 3);
        const double step = QFontMetricsF(typemaskFont()).height();
        QVERIFY(std::abs(three.block.height() - (-typemaskGlyphBox("A").top() + 2 * step + typemaskGlyphBox("B").bottom())) < 0.01);
        // The "B" sits two steps under the "A".
        QVERIFY(std::abs(three.text.boundingRect().bottom() - three.block.height()) < 0.01);

        const TypemaskLayout spaces = typemaskLaidOut(typemaskParameters(QStringLiteral("    ")));
        QCOMPARE(spaces.lines, 1);
        QVERIFY(spaces.text.isEmpty());
        QVERIFY(std::abs(spaces.block.height() - typemaskGlyphBox("A").height()) < 0.01);
        FilterTypemaskWorker worker;
        const QImage mask = worker.makeTextImageMask(spaces.text, spaces.bars, QSize(200, 100), spaces.block,
                                                     typemaskParameters(QStringLiteral("    ")));
        QCOMPARE(mask.format(), QImage::Format_Alpha8);
        QVERIFY(typemaskInk(mask).isNull());
    }

    // The alignment's bits are read centre first, then right, else left: 6 lays
    // out as centred, 0 as left-aligned.
    void alignmentByItsBits()
    {
        const QString text = QStringLiteral("WWWWW\nI");
        const TypemaskLayout centred = typemaskLaidOut(typemaskParameters(text, {{"alignment", 4}}));
        const TypemaskLayout both = typemaskLaidOut(typemaskParameters(text, {{"alignment", 6}}));
        const TypemaskLayout left = typemaskLaidOut(typemaskParameters(text, {{"alignment", 1}}));
        const TypemaskLayout none = typemaskLaidOut(typemaskParameters(text, {{"alignment", 0}}));
        const TypemaskLayout right = typemaskLaidOut(typemaskParameters(text, {{"alignment", 2}}));
        QCOMPARE(both.text, centred.text);
        QCOMPARE(none.text, left.text);
        const double below = -typemaskGlyphBox("W").top() + 1;
        const QRectF iCentred = typemaskBoxBelow(centred.text, below);
        const QRectF iLeft = typemaskBoxBelow(left.text, below);
        const QRectF iRight = typemaskBoxBelow(right.text, below);
        QVERIFY(!iCentred.isNull() && !iLeft.isNull() && !iRight.isNull());
        QVERIFY2(std::abs(iCentred.center().x() - centred.block.width() / 2) <= 1.0, qPrintable(QString::number(iCentred.center().x())));
        QVERIFY(iLeft.left() < 15);
        QVERIFY(iRight.right() > right.block.width() - 15);
        QVERIFY(iRight.left() > iCentred.left() + 100);
    }

    // Underline and strikethrough bars run over the whole advance of each line,
    // trailing spaces included.
    void barsSpanTrailingSpaces_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("underline") << "underline";
        QTest::newRow("strikethrough") << "strikethrough";
    }
    void barsSpanTrailingSpaces()
    {
        QFETCH(QString, key);
        const TypemaskLayout layout = typemaskLaidOut(typemaskParameters(QStringLiteral("AB   "), {{key, true}}));
        const QFontMetricsF metrics(typemaskFont());
        const QRectF bars = layout.bars.boundingRect();
        QVERIFY(std::abs(bars.width() - metrics.horizontalAdvance(QStringLiteral("AB   "))) < 0.01);
        QVERIFY(bars.right() > layout.text.boundingRect().right() + 2 * metrics.horizontalAdvance(QLatin1Char(' ')));
        QVERIFY(std::abs(bars.height() - metrics.lineWidth()) < 0.01);
        QVERIFY(std::abs(layout.block.width() - bars.width()) < 1.0);
    }

    // Kept aspect: a wide text fills the image from the first column to the last
    // and is centred vertically; stretched it fills both ways.
    void fitOntoTheImage()
    {
        FilterTypemaskWorker worker;
        const QSize size(400, 400);
        for (bool stretch : {false, true}) {
            const QVariantMap parameters = typemaskParameters(QStringLiteral("HHHHHH"), {{"stretch", stretch}});
            QPainterPath text;
            QPainterPath bars;
            const QSizeF block = worker.makePath(parameters, text, bars);
            const QRect ink = typemaskInk(worker.makeTextImageMask(text, bars, size, block, parameters));
            QVERIFY(ink.left() <= 1);
            QVERIFY(ink.right() >= 398);
            if (stretch) {
                QVERIFY(ink.top() <= 1);
                QVERIFY(ink.bottom() >= 398);
            } else {
                QVERIFY(ink.height() < 150);
                QVERIFY(std::abs((ink.top() + ink.bottom()) / 2.0 - 199.5) <= 1.0);
            }
        }
        // "size", "xpos" and "angle" move the block: half as wide, its centre a
        // quarter of the width to the right; turned by 90 it stands upright.
        const QVariantMap moved = typemaskParameters(QStringLiteral("HHHHHH"), {{"size", 50}, {"xpos", 25}});
        QPainterPath text;
        QPainterPath bars;
        const QSizeF block = worker.makePath(moved, text, bars);
        const QRect half = typemaskInk(worker.makeTextImageMask(text, bars, size, block, moved));
        QVERIFY(std::abs(half.width() - 200) <= 2);
        QVERIFY(std::abs(half.center().x() - 300) <= 2);
        QVariantMap turned = typemaskParameters(QStringLiteral("HHHHHH"), {{"angle", 90}});
        const QRect upright = typemaskInk(worker.makeTextImageMask(text, bars, size, block, turned));
        QVERIFY(upright.height() >= 397);
        QVERIFY(upright.width() < 150);
    }

    // The shadow falls down at 0 degrees and to the right at 90, by the distance
    // in percent of four tenths of the rendered line; radius 0 keeps its edge hard.
    void dropShadowDirection_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<QPointF>("direction");
        QTest::newRow("0: down") << 0 << QPointF(0, 1);
        QTest::newRow("90: right") << 90 << QPointF(1, 0);
        QTest::newRow("180: up") << 180 << QPointF(0, -1);
    }
    void dropShadowDirection()
    {
        QFETCH(int, angle);
        QFETCH(QPointF, direction);
        FilterTypemaskWorker worker;
        const QSize size(300, 300);
        const QVariantMap parameters = typemaskParameters(
            QStringLiteral("HH"), {{"dropshadowangle", angle}, {"dropshadowlength", 50}, {"dropshadowradius", 0},
                                   {"dropshadowcolor", QColor(Qt::black)}, {"size", 60}});
        QPainterPath text;
        QPainterPath bars;
        const QSizeF block = worker.makePath(parameters, text, bars);
        const QImage mask = worker.makeTextImageMask(text, bars, size, block, parameters);
        const QImage shadow = worker.makeDropShadowImage(text, bars, size, block, parameters);
        QCOMPARE(shadow.format(), QImage::Format_ARGB32_Premultiplied);
        const double scale = std::min(300 / block.width(), 300 / block.height()) * 0.6;
        const double distance = 50 * (0.4 * block.height() * scale) / 100;
        const QPointF shift = typemaskAlphaCentre(shadow) - typemaskAlphaCentre(mask);
        QVERIFY2(std::abs(shift.x() - direction.x() * distance) < 0.5 && std::abs(shift.y() - direction.y() * distance) < 0.5,
                 qPrintable(QStringLiteral("%1, %2 for %3").arg(shift.x()).arg(shift.y()).arg(distance)));
        // Hard: only the antialiased rim lies between clear and opaque.
        QVERIFY(typemaskPartialPixels(shadow) < typemaskInk(mask).width() * 4 + typemaskInk(mask).height() * 8);
        QVariantMap soft = parameters;
        soft.insert("dropshadowradius", 30);
        QVERIFY(typemaskPartialPixels(worker.makeDropShadowImage(text, bars, size, block, soft)) > 4 * typemaskPartialPixels(shadow));
    }

    // Transparent without shadow: the photo inside the letters, nothing around
    // them; with invert the reverse. The caller's mask image gets the mask.
    void transparentAndInverted()
    {
        for (bool invert : {false, true}) {
            QImage mask;
            const QVariantMap parameters = typemaskParameters(
                QStringLiteral("HI"), {{"transparent", true}, {"invert", invert}, {"mask", bandAddress(&mask)},
                                       {"backgroundBrush", typemaskColourFill(qRgb(255, 0, 0))}});
            FilterTypemaskWorker worker;
            const QImage out = KernelHarness::runWorker(worker, typemaskPhoto(), parameters);
            QCOMPARE(out.size(), QSize(240, 160));
            QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(mask.size(), out.size());
            QCOMPARE(mask.format(), QImage::Format_Alpha8);
            int inside = 0, outside = 0;
            for (int y = 0; y < out.height(); ++y) {
                for (int x = 0; x < out.width(); ++x) {
                    const int m = mask.constScanLine(y)[x];
                    if (m != 0 && m != 255)
                        continue;
                    const bool photo = (m == 255) != invert;
                    if (photo)
                        QCOMPARE(out.pixel(x, y), kTypemaskPhoto);
                    else
                        QCOMPARE(qAlpha(out.pixel(x, y)), 0);
                    ++(m == 255 ? inside : outside);
                }
            }
            QVERIFY(inside > 2000 && outside > 2000);
        }
    }

    // Mask, shadow and blur painted in bands over several threads give the pixels
    // of one thread: turned and underlined letters of two lines with a soft
    // shadow, inverted and plain, and letters larger than the photo.
    void bandsGiveOneThreadsPixels()
    {
        const QImage photo = KernelHarness::randomPremultiplied(331, 217, 8);
        const QVariantMap shadow{{"dropshadow", true},      {"dropshadowcolor", QColor(0, 0, 0, 200)},
                                 {"dropshadowlength", 40}, {"dropshadowradius", 60},
                                 {"dropshadowangle", 120}, {"backgroundBrush", typemaskColourFill(qRgb(255, 0, 0))}};
        QVariantMap turned = shadow;
        turned.insert("angle", 23.5);
        turned.insert("underline", true);
        QVariantMap inverted = turned;
        inverted.insert("invert", true);
        QVariantMap large = shadow;
        large.insert("size", 150);
        large.insert("dropshadowradius", 4);
        for (const QVariantMap &more : {turned, inverted, large}) {
            const QVariantMap parameters = typemaskParameters(QStringLiteral("Ag\nbands"), more);
            FilterTypemaskWorker one, several;
            const QImage expected = KernelHarness::runWorker(one, photo, parameters, 1);
            QVERIFY(!expected.isNull());
            for (int threads : {3, 8}) {
                const QImage banded = KernelHarness::runWorker(several, photo, parameters, threads);
                QVERIFY2(banded == expected, qPrintable(KernelHarness::firstDifference(banded, expected)));
            }
        }
    }

    // A colour fill at its opacity around the letters; an empty text gives the
    // fill everywhere.
    void fillAroundTheLetters()
    {
        FilterTypemaskWorker worker;
        const QImage empty = KernelHarness::runWorker(
            worker, typemaskPhoto(), typemaskParameters(QString(), {{"backgroundBrush", typemaskColourFill(qRgb(255, 0, 0))}}));
        QCOMPARE(empty.size(), QSize(240, 160));
        for (int y = 0; y < empty.height(); y += 7)
            for (int x = 0; x < empty.width(); x += 5)
                QCOMPARE(empty.pixel(x, y), qRgb(255, 0, 0));
        const QImage half = KernelHarness::runWorker(
            worker, typemaskPhoto(),
            typemaskParameters(QString(), {{"backgroundBrush", typemaskColourFill(qRgb(255, 0, 0), 128)}}));
        const QRgb p = half.pixel(10, 10);
        QVERIFY(std::abs(qRed(p) - (30 + (255 - 30) * 128 / 255)) <= 1);
        QVERIFY(std::abs(qBlue(p) - (220 - 220 * 128 / 255)) <= 1);
        QCOMPARE(qAlpha(p), 255);
    }

    // A pattern is centred on the image: a red stripe begins at the centre column.
    void patternCentred()
    {
        QTemporaryDir library;
        QVERIFY(library.isValid());
        const QString path = library.filePath(QStringLiteral("halves.svg"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kTypemaskStripeSvg) > 0);
        }
        const QString savedFolder = CoBrush::defaultPatternPath();
        CoBrush::setDefaultPatternPath(library.path());
        CoBrush fill;
        fill.setType(CoBrush::Pattern);
        fill.setPattern(path);
        fill.setOpacity(255);
        FilterTypemaskWorker worker;
        const QImage out = KernelHarness::runWorker(worker, typemaskPhoto(QSize(480, 360)),
                                                    typemaskParameters(QString(), {{"backgroundBrush", fill.save()}}));
        CoBrush::setDefaultPatternPath(savedFolder);
        const int y = 180;
        for (int x = 240; x < 240 + 18; ++x)
            QCOMPARE(out.pixel(x, y), qRgb(255, 0, 0));
        QCOMPARE(out.pixel(240 + 18, y), qRgb(255, 255, 255));
        QCOMPARE(out.pixel(239, y), qRgb(255, 255, 255));
        QCOMPARE(out.pixel(240 - 19, y), qRgb(255, 0, 0));
    }

    // A family that is not installed draws in the font system's stand-in; no
    // photo gives no result.
    void missingFamilyAndPhoto()
    {
        FilterTypemaskWorker worker;
        QVariantMap parameters = typemaskParameters(QStringLiteral("HI"));
        parameters.insert("fontname", QStringLiteral("No Such Family Here"));
        QPainterPath text;
        QPainterPath bars;
        const QSizeF block = worker.makePath(parameters, text, bars);
        QVERIFY(!text.isEmpty());
        QVERIFY(!typemaskInk(worker.makeTextImageMask(text, bars, QSize(200, 100), block, parameters)).isNull());
        QVERIFY(KernelHarness::runWorker(worker, QImage(), parameters).isNull());
        // A text of no ink and no width (a zero-width space) fits nothing: the fill
        // covers the photo.
        const QImage none = KernelHarness::runWorker(
            worker, typemaskPhoto(),
            typemaskParameters(QStringLiteral("\u200b"), {{"backgroundBrush", typemaskColourFill(qRgb(0, 0, 255))},
                                                         {"dropshadow", true}, {"dropshadowradius", 50},
                                                         {"dropshadowcolor", QColor(Qt::black)}}));
        QCOMPARE(none.size(), QSize(240, 160));
        QCOMPARE(none.pixel(120, 80), qRgb(0, 0, 255));
    }

    // Values from presets, the history or files are held to the panel's ranges;
    // a "mask" that is no address is dropped.
    void boundsFromOutside_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QVariant>("out"); // invalid: the key is gone
        QTest::newRow("letter spacing low") << "letterspacing" << QVariant(-400) << QVariant(-50.0);
        QTest::newRow("line spacing -150") << "linespacing" << QVariant(-150) << QVariant(-50.0);
        QTest::newRow("line spacing high") << "linespacing" << QVariant(1e9) << QVariant(50.0);
        QTest::newRow("size huge") << "size" << QVariant(1e12) << QVariant(150.0);
        QTest::newRow("size 0") << "size" << QVariant(0) << QVariant(50.0);
        QTest::newRow("xpos far") << "xpos" << QVariant(-5000) << QVariant(-90.0);
        QTest::newRow("ypos far") << "ypos" << QVariant(1e300) << QVariant(90.0);
        QTest::newRow("angle") << "angle" << QVariant(720) << QVariant(180.0);
        QTest::newRow("shadow length 0") << "dropshadowlength" << QVariant(0) << QVariant(1);
        QTest::newRow("shadow length high") << "dropshadowlength" << QVariant(5000) << QVariant(100);
        QTest::newRow("shadow radius") << "dropshadowradius" << QVariant(-3) << QVariant(0);
        QTest::newRow("shadow angle") << "dropshadowangle" << QVariant(400) << QVariant(360);
        QTest::newRow("text") << "text" << QVariant(QString(20000, QLatin1Char('x')))
                              << QVariant(QString(FilterTypemaskWorker::kMaxTextLength, QLatin1Char('x')));
        QTest::newRow("mask from a file") << "mask" << QVariant(qulonglong(0x1000)) << QVariant();
    }
    void boundsFromOutside()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, in);
        QFETCH(QVariant, out);
        const QVariantMap bounded = FilterTypemaskWorker().parameterSpec().bounded({{key, in}});
        if (!out.isValid()) {
            QVERIFY(!bounded.contains(key));
            return;
        }
        QCOMPARE(bounded.value(key), out);
    }

    // Three lines at a line spacing of -150 from outside come out bounded and
    // give a finite shadow.
    void boundedShadowOfThreeLines()
    {
        FilterTypemaskWorker worker;
        const QVariantMap parameters = worker.parameterSpec().bounded(typemaskParameters(
            QStringLiteral("A\nB\nC"),
            {{"linespacing", -150}, {"dropshadow", true}, {"dropshadowcolor", QColor(Qt::black)},
             {"dropshadowlength", 100}, {"dropshadowradius", 100}, {"dropshadowangle", 0}, {"transparent", true}}));
        const QImage out = KernelHarness::runWorker(worker, typemaskPhoto(), parameters);
        QCOMPARE(out.size(), QSize(240, 160));
        QVERIFY(typemaskPartialPixels(out) > 100);
    }

    // Opening twice keeps the font, bold, italic, underline and alignment; the
    // rest starts over, the text as "Text".
    void rememberedStyle()
    {
        QVariantMap stored{{"fontFamily", kTypemaskFamily}};
        CoConfig::setValue(QStringLiteral("Editor/Filter.TextLastState"), stored);
        FrameToolEditor e(QStringLiteral("TypeMask"), EditorTest::picture(60, QSize(400, 300)));
        auto *panel = e.open<EditorPropertyTypemask>();
        QVERIFY(panel);
        QCOMPARE(panel->textEdit()->toPlainText(), QStringLiteral("Text"));
        QCOMPARE(e.lastParameters.value("fontname").toString(), kTypemaskFamily);
        QVERIFY(!panel->lastActionProperty().contains("mask"));
        QVERIFY(!panel->maskImage().isNull());
        QCOMPARE(panel->maskImage().size(), QSize(400, 300));
        QVERIFY(panel->applyButton()->isEnabled());

        const int serif = panel->fontComboBox()->findData(QStringLiteral("DejaVu Serif"), Qt::UserRole);
        QVERIFY(serif >= 0);
        panel->fontComboBox()->setCurrentIndex(serif);
        QVERIFY(e.finished(panel));
        for (auto button : {EditorPropertyTypemask::Bold, EditorPropertyTypemask::Italic,
                            EditorPropertyTypemask::Underline, EditorPropertyTypemask::StrikeThrough,
                            EditorPropertyTypemask::AlignCenter})
            QTest::mouseClick(panel->styleButton(button), Qt::LeftButton);
        panel->letterSpacingBox()->setValue(20);
        panel->lineSpacingBox()->setValue(-10);
        panel->scaleBox()->setValue(120);
        panel->xBox()->setValue(10);
        panel->yBox()->setValue(-10);
        panel->angleBox()->setValue(30);
        clickTypemaskBox(panel->stretchBox());
        clickTypemaskBox(panel->dropShadowBox());
        clickTypemaskBox(panel->invertBox());
        QVERIFY(e.settle(panel));
        QCOMPARE(e.lastParameters.value("fontname").toString(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(e.lastParameters.value("alignment").toInt(), 4);
        QCOMPARE(e.lastParameters.value("strikethrough").toBool(), true);
        QCOMPARE(e.lastParameters.value("stretch").toBool(), true);
        QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));

        QVERIFY(e.open<EditorPropertyTypemask>());
        QCOMPARE(panel->textEdit()->toPlainText(), QStringLiteral("Text"));
        QCOMPARE(e.lastParameters.value("fontname").toString(), QStringLiteral("DejaVu Serif"));
        QVERIFY(panel->styleButton(EditorPropertyTypemask::Bold)->isChecked());
        QVERIFY(panel->styleButton(EditorPropertyTypemask::Italic)->isChecked());
        QVERIFY(panel->styleButton(EditorPropertyTypemask::Underline)->isChecked());
        QVERIFY(!panel->styleButton(EditorPropertyTypemask::StrikeThrough)->isChecked());
        QVERIFY(panel->styleButton(EditorPropertyTypemask::AlignCenter)->isChecked());
        QCOMPARE(e.lastParameters.value("alignment").toInt(), 4);
        QCOMPARE(panel->letterSpacingBox()->value(), 0);
        QCOMPARE(panel->lineSpacingBox()->value(), 0);
        QCOMPARE(panel->scaleBox()->value(), 100.0);
        QCOMPARE(panel->xBox()->value(), 0.0);
        QCOMPARE(panel->yBox()->value(), 0.0);
        QCOMPARE(panel->angleBox()->value(), 0.0);
        QVERIFY(!panel->stretchBox()->isChecked());
        QVERIFY(!panel->invertBox()->isChecked());
        QVERIFY(!panel->dropShadowBox()->isChecked());
        QVERIFY(panel->dropShadowBox()->isEnabled());
        QVERIFY(panel->shadowFrame()->isHidden());
        QCOMPARE(e.lastParameters.value("strikethrough").toBool(), false);
        QVERIFY(!e.lastParameters.contains("dropshadowlength"));
    }

    // Invert turns the shadow off and disables its controls; a checked box still
    // sends its four values. A blank text disables Apply; the applied step holds
    // the parameters without the mask's address.
    void invertBlankAndApply()
    {
        CoConfig::setValue(QStringLiteral("Editor/Filter.TextLastState"), QVariantMap{{"fontFamily", kTypemaskFamily}});
        FrameToolEditor e(QStringLiteral("TypeMask"), EditorTest::picture(60, QSize(400, 300)));
        auto *panel = e.open<EditorPropertyTypemask>();
        QVERIFY(panel);
        clickTypemaskBox(panel->dropShadowBox());
        QVERIFY(e.finished(panel));
        QVERIFY(panel->shadowFrame()->isVisible());
        QCOMPARE(e.lastParameters.value("dropshadow").toBool(), true);
        QCOMPARE(e.lastParameters.value("dropshadowlength").toInt(), 25);
        QCOMPARE(e.lastParameters.value("dropshadowradius").toInt(), 50);
        QCOMPARE(e.lastParameters.value("dropshadowangle").toInt(), 45);
        QCOMPARE(e.lastParameters.value("dropshadowcolor").value<QColor>(), QColor(Qt::black));

        clickTypemaskBox(panel->invertBox());
        QVERIFY(e.finished(panel));
        QVERIFY(!panel->dropShadowBox()->isEnabled());
        QVERIFY(!panel->shadowFrame()->isEnabled());
        QCOMPARE(e.lastParameters.value("dropshadow").toBool(), false);
        QCOMPARE(e.lastParameters.value("invert").toBool(), true);
        for (const char *key : {"dropshadowcolor", "dropshadowlength", "dropshadowradius", "dropshadowangle"})
            QVERIFY2(e.lastParameters.contains(key), key);
        clickTypemaskBox(panel->invertBox());
        QVERIFY(e.finished(panel));
        QVERIFY(panel->dropShadowBox()->isEnabled());

        panel->textEdit()->setFocus();
        QTest::keyClick(panel->textEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(panel->textEdit(), QStringLiteral("   "));
        QVERIFY(e.settle(panel));
        QCOMPARE(panel->textEdit()->toPlainText(), QStringLiteral("   "));
        QVERIFY(!panel->applyButton()->isEnabled());
        QTest::keyClicks(panel->textEdit(), QStringLiteral("Hi"));
        QVERIFY(panel->applyButton()->isEnabled());
        QVERIFY(e.settle(panel));

        const int steps = e.undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(e.undoCount(), steps + 1);
        ActionProperty applied;
        e.window.area()->historyManager()->undo(&applied);
        QCOMPARE(applied.value("text").toString(), QStringLiteral("   Hi"));
        QVERIFY(!applied.parameters().contains("mask"));
    }
};

LV_TEST_CLASS(TstTypemask)
#include "tst_typemask.moc"
