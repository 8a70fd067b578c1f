// The frame painter of the animated GIF: the time and effect texts, each
// transition painted into images at chosen factors, the cover scaling of a
// picture, the caption's lines, place and size, a frame painted anywhere under
// the caller's transform, and the strip cell's text.
#include "AniGifFixture.h"

#include "AniGifListItem.h"
#include "AniGifListItemDelegate.h"
#include "AniGifListModel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStyleOptionViewItem>

using namespace AniGifFixture;

namespace {

QImage paintAniGifFrame(const QSize &size, const QImage &current, const QImage &next, int effect, float factor,
                  const QVariantMap &textInfo = QVariantMap())
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(qRgba(9, 9, 9, 9));
    QPainter painter(&out);
    AniGifListItem::drawFrame(&painter, QRect(QPoint(0, 0), size), current, next, AniGifListItem::Effect(effect),
                              factor, textInfo);
    painter.end();
    return out;
}

// Left to right from dark to light in one colour, top to bottom in another.
QImage rampImage(const QSize &size, int red)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(red, x * 255 / size.width(), y * 255 / size.height()));
    return image;
}

QString secondsUnit()
{
    return QCoreApplication::translate("QObject", "date/seconds.short");
}

QString effectKeyText(const char *key)
{
    return QCoreApplication::translate("QObject", key);
}

QVariantMap captionInfo(const QString &text, const QPoint &position, int scale, bool outline)
{
    QVariantMap info;
    info.insert(QStringLiteral("text"), text);
    info.insert(QStringLiteral("position"), position);
    info.insert(QStringLiteral("font"), QApplication::font());
    info.insert(QStringLiteral("fontScale"), scale);
    info.insert(QStringLiteral("outline"), outline);
    return info;
}

} // namespace

class TstFrameRendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<QString>("number");
        QTest::newRow("half a second") << 500 << "0.50";
        QTest::newRow("rounded hundredths") << 1234 << "1.23";
        QTest::newRow("shortest") << 10 << "0.01";
        QTest::newRow("long") << 30000 << "30.00";
    }

    void texts()
    {
        QFETCH(int, milliseconds);
        QFETCH(QString, number);
        QCOMPARE(AniGifListItem::timeToString(milliseconds), number + QLatin1Char(' ') + secondsUnit());
    }

    void effectNamesAndFlags()
    {
        const char *const keys[] = {"transitioneffect/none",      "transitioneffect/slideup",
                                    "transitioneffect/slidedown", "transitioneffect/slideleft",
                                    "transitioneffect/slideright", "transitioneffect/fade",
                                    "transitioneffect/zoom"};
        for (int e = 0; e < 7; ++e)
            QCOMPARE(AniGifListItem::effectToString(AniGifListItem::Effect(e)), effectKeyText(keys[e]));
        QCOMPARE(AniGifListItem::effectToString(AniGifListItem::Effect(7)), effectKeyText("transitioneffect/none"));
        QCOMPARE(AniGifListItem::effectToString(AniGifListItem::Effect(-1)), effectKeyText("transitioneffect/none"));
        AniGifListItem item;
        for (int e = -1; e <= 6; ++e) {
            item.effect = e;
            QCOMPARE(item.hasEffect(), e > 0);
        }
    }

    // Factor 0 shows current only, 1 next only, anything else both (next on top),
    // eased from the factor held to 0..1.
    void factorChoosesPictures_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<float>("factor");
        QTest::addColumn<bool>("nullNext");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        QTest::newRow("0: current, null next") << 0 << 0.0f << true << QColor(Qt::red) << QColor(Qt::red);
        QTest::newRow("1: next") << 0 << 1.0f << false << QColor(Qt::blue) << QColor(Qt::blue);
        QTest::newRow("-0.5 without effect: both") << 0 << -0.5f << false << QColor(Qt::blue) << QColor(Qt::blue);
        QTest::newRow("-0.5 slide: eased from 0") << 3 << -0.5f << false << QColor(Qt::red) << QColor(Qt::red);
        QTest::newRow("1 slide: next in place") << 3 << 1.0f << false << QColor(Qt::blue) << QColor(Qt::blue);
        QTest::newRow("1.5 slide: held to 1") << 3 << 1.5f << false << QColor(Qt::blue) << QColor(Qt::blue);
    }

    void factorChoosesPictures()
    {
        QFETCH(int, effect);
        QFETCH(float, factor);
        QFETCH(bool, nullNext);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        const QImage out = paintAniGifFrame(QSize(100, 80), solid(QSize(50, 40), Qt::red),
                                      nullNext ? QImage() : solid(QSize(50, 40), Qt::blue), effect, factor);
        QCOMPARE(QColor(out.pixel(1, 40)), left);
        QCOMPARE(QColor(out.pixel(98, 40)), right);
    }

    // A 400 x 300 picture covers 200 x 200 at 266 x 200, from x 33 of the scaled
    // picture: a red band at source x 40..59 lands at target x 0..6.
    void coverScalingCrops()
    {
        QImage picture = solid(QSize(400, 300), Qt::green);
        QPainter(&picture).fillRect(40, 0, 20, 300, Qt::red);
        const QImage out = paintAniGifFrame(QSize(200, 200), picture, QImage(), 0, 0.0f);
        QCOMPARE(QColor(out.pixel(2, 100)), QColor(Qt::red));
        QCOMPARE(QColor(out.pixel(10, 100)), QColor(Qt::green));
        QCOMPARE(QColor(out.pixel(100, 0)), QColor(Qt::green));
        QCOMPARE(QColor(out.pixel(100, 199)), QColor(Qt::green));
        QCOMPARE(QColor(out.pixel(199, 100)), QColor(Qt::green));
    }

    // Slides at factor 0.5 (OutQuad: 0.75) move current by 0.75 of the side and
    // bring next in from the other edge.
    void slidesAtHalf_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<QPoint>("currentAt");
        QTest::addColumn<QPoint>("nextAt");
        // 100 x 100: the seam lies at 25 (left, up) or 75 (right, down).
        QTest::newRow("up") << 1 << QPoint(50, 23) << QPoint(50, 27);
        QTest::newRow("down") << 2 << QPoint(50, 77) << QPoint(50, 73);
        QTest::newRow("left") << 3 << QPoint(23, 50) << QPoint(27, 50);
        QTest::newRow("right") << 4 << QPoint(77, 50) << QPoint(73, 50);
    }

    void slidesAtHalf()
    {
        QFETCH(int, effect);
        QFETCH(QPoint, currentAt);
        QFETCH(QPoint, nextAt);
        // Current: green in its far quarter, so that the shift shows which part stays.
        QImage current = solid(QSize(100, 100), Qt::red);
        const QRect farQuarter = effect == 1 ? QRect(0, 75, 100, 25)
                                 : effect == 2 ? QRect(0, 0, 100, 25)
                                 : effect == 3 ? QRect(75, 0, 25, 100)
                                               : QRect(0, 0, 25, 100);
        QPainter(&current).fillRect(farQuarter, Qt::green);
        const QImage out = paintAniGifFrame(QSize(100, 100), current, solid(QSize(100, 100), Qt::blue), effect, 0.5f);
        QCOMPARE(QColor(out.pixel(currentAt)), QColor(Qt::green));
        QCOMPARE(QColor(out.pixel(nextAt)), QColor(Qt::blue));
    }

    // Zoom at e 0.5 on 100 x 100 (centre 49): next spans 36.75 .. 86.75 on both axes.
    void zoomAtHalf()
    {
        const double t = 1.0 - std::cbrt(0.5); // OutCubic gives 0.5
        const QImage out = paintAniGifFrame(QSize(100, 100), solid(QSize(100, 100), Qt::red),
                                      solid(QSize(100, 100), Qt::blue), 6, float(t));
        for (int i : {35, 88}) {
            QCOMPARE(QColor(out.pixel(i, 60)), QColor(Qt::red));
            QCOMPARE(QColor(out.pixel(60, i)), QColor(Qt::red));
        }
        for (int i : {38, 85}) {
            QCOMPARE(QColor(out.pixel(i, 60)), QColor(Qt::blue));
            QCOMPARE(QColor(out.pixel(60, i)), QColor(Qt::blue));
        }
    }

    // Fade at 0.5 (OutCubic: 0.875): red into blue is 255 * 0.125 and 255 * 0.875,
    // truncated; transparent pixels blend their alpha too.
    void fadeAtHalf()
    {
        const QImage out = paintAniGifFrame(QSize(40, 40), solid(QSize(40, 40), Qt::red), solid(QSize(40, 40), Qt::blue),
                                      5, 0.5f);
        const QRgb p = out.pixel(20, 20);
        QCOMPARE(qRed(p), 31);
        QCOMPARE(qGreen(p), 0);
        QCOMPARE(qBlue(p), 223);
        QCOMPARE(qAlpha(p), 255);
        const QImage half = paintAniGifFrame(QSize(40, 40), solid(QSize(40, 40), Qt::transparent),
                                       solid(QSize(40, 40), Qt::white), 5, 0.5f);
        const QRgb q = half.pixel(20, 20); // premultiplied storage
        QCOMPARE(qAlpha(q), 223);
        QVERIFY(qRed(q) <= qAlpha(q));
    }

    // A frame painted into a rectangle away from the origin of a painter that the
    // caller has moved is the frame painted at the origin, moved there; around it
    // nothing changes.
    void anyRectangleUnderTheCallersTransform_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<float>("factor");
        QTest::newRow("none with a caption") << 0 << 0.0f;
        QTest::newRow("slide left") << 3 << 0.5f;
        QTest::newRow("slide down") << 2 << 0.3f;
        QTest::newRow("fade") << 5 << 0.5f;
        QTest::newRow("zoom") << 6 << 0.4f;
    }
    void anyRectangleUnderTheCallersTransform()
    {
        QFETCH(int, effect);
        QFETCH(float, factor);
        const QSize size(90, 60);
        const QImage current = rampImage(QSize(120, 70), 40);
        const QImage next = rampImage(QSize(80, 80), 220);
        const QVariantMap caption = captionInfo(QStringLiteral("Hi"), QPoint(2, 2), 60, true);
        const QImage alone = paintAniGifFrame(size, current, next, effect, factor, caption);

        const QColor around(30, 160, 90);
        QImage page(220, 160, QImage::Format_ARGB32_Premultiplied);
        page.fill(around);
        const QPoint moved(13, 7);
        const QRect rect(QPoint(40, 50), size);
        {
            QPainter painter(&page);
            painter.translate(moved);
            AniGifListItem::drawFrame(&painter, rect, current, next, AniGifListItem::Effect(effect), factor,
                                      caption);
        }
        const QRect area = rect.translated(moved);
        QCOMPARE(page.copy(area), alone);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (!area.contains(x, y) && QColor(page.pixel(x, y)) != around)
                    QFAIL(qPrintable(QStringLiteral("changed outside at %1, %2").arg(x).arg(y)));
    }

    // An empty middle line keeps its pitch: "a\n\nb" is one line pitch taller than "a\nb".
    void captionLines()
    {
        QFont font = QApplication::font();
        font.setPixelSize(40);
        const qreal pitch = QFontMetricsF(font).height();
        QRectF three;
        QRectF two;
        const QPainterPath threeLines = AniGifListItem::createTextPath(QStringLiteral("a\n\nb"), font, 4, &three);
        const QPainterPath twoLines = AniGifListItem::createTextPath(QStringLiteral("a\nb"), font, 4, &two);
        QVERIFY(qAbs((three.height() - two.height()) - pitch) < 0.01);
        QVERIFY(qAbs((threeLines.boundingRect().height() - twoLines.boundingRect().height()) - pitch) < 0.01);
        QCOMPARE(threeLines.fillRule(), Qt::WindingFill);
        // The letters lie inside the box.
        const QRectF ink = threeLines.boundingRect();
        QVERIFY(ink.top() >= three.top() - 0.5 && ink.bottom() <= three.bottom() + 0.5);
        QVERIFY(ink.left() >= three.left() - 1 && ink.right() <= three.right() + 1);
    }

    // Position (1, 2): centred, the box's bottom (the last line's descent) M (5 % of
    // the shorter side) above the bottom edge; (0, 0): M from the top and the left.
    void captionPlacement()
    {
        QFont font = QApplication::font();
        font.setPixelSize(20); // 10 % of 200
        const QFontMetricsF fm(font);
        const QImage out = paintAniGifFrame(QSize(400, 200), QImage(), QImage(), 0, 0.0f,
                                      captionInfo(QStringLiteral("a\n\nb"), QPoint(1, 2), 100, false));
        const QRect ink = inkRect(out, 100);
        QVERIFY(!ink.isNull());
        const double baseline = 190 - fm.descent();
        QVERIFY2(qAbs(ink.bottom() + 1 - baseline) <= 1.5, qPrintable(QString::number(ink.bottom())));
        QVERIFY2(qAbs(ink.center().x() - 200) <= 3, qPrintable(QString::number(ink.center().x())));
        // Three lines: the first letter's top two pitches above the last baseline.
        const double aTop = baseline - 2 * fm.height() + fm.tightBoundingRect(QStringLiteral("a")).top();
        QVERIFY2(qAbs(ink.top() - aTop) <= 1.5, qPrintable(QString::number(ink.top())));

        const QRect topLeft = inkRect(paintAniGifFrame(QSize(400, 200), QImage(), QImage(), 0, 0.0f,
                                                 captionInfo(QStringLiteral("H"), QPoint(0, 0), 100, false)),
                                      100);
        const double hTop = 10 + fm.ascent() + fm.tightBoundingRect(QStringLiteral("H")).top();
        QVERIFY2(qAbs(topLeft.top() - hTop) <= 1.5, qPrintable(QString::number(topLeft.top())));
        QVERIFY2(qAbs(topLeft.left() - 10) <= 3, qPrintable(QString::number(topLeft.left())));
    }

    // fontScale 100 on 640 x 480: pixel size 48 (10 % of 480), an outline 6 wide,
    // black around the white letters.
    void captionSizeAndOutline()
    {
        QFont font = QApplication::font();
        font.setPixelSize(48);
        const qreal capHeight = QFontMetricsF(font).tightBoundingRect(QStringLiteral("H")).height();
        const QImage plain = paintAniGifFrame(QSize(640, 480), QImage(), QImage(), 0, 0.0f,
                                        captionInfo(QStringLiteral("H"), QPoint(1, 1), 100, false));
        const QImage outlined = paintAniGifFrame(QSize(640, 480), QImage(), QImage(), 0, 0.0f,
                                           captionInfo(QStringLiteral("H"), QPoint(1, 1), 100, true));
        const QRect a = inkRect(plain, 100);
        const QRect b = inkRect(outlined, 100);
        QVERIFY2(qAbs(a.height() - capHeight) <= 2, qPrintable(QStringLiteral("%1 %2").arg(a.height()).arg(capHeight)));
        QVERIFY2(qAbs((b.height() - a.height()) - 6) <= 1, qPrintable(QStringLiteral("%1 %2").arg(b.height()).arg(a.height())));
        QCOMPARE(QColor(plain.pixel(a.center())), QColor(Qt::white));
        const QRgb edge = outlined.pixel(b.left() + 1, b.center().y());
        QVERIFY(qRed(edge) < 60 && qAlpha(edge) > 200);
    }

    // The strip cell: time on the first line and the effect on the second, which
    // stays empty without an effect.
    void cellShowsEffectLine_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<bool>("secondLine");
        QTest::newRow("fade") << 5 << true;
        QTest::newRow("none") << 0 << false;
    }

    void cellShowsEffectLine()
    {
        QFETCH(int, effect);
        QFETCH(bool, secondLine);
        AniGifListItemDelegate delegate;
        const QFontMetrics fm(QApplication::font());
        const int textHeight = int((fm.leading() + fm.height()) * 2.5);
        QCOMPARE(delegate.cellSize(), QSize(120, 98 + textHeight));
        QCOMPARE(delegate.cellMenuRect(), QRect(0, 98, 120, textHeight));

        AniGifListModel model;
        model.loadImages({qMakePair(solid(QSize(60, 40), Qt::darkGreen), QStringLiteral("a.png"))}, -1, nullptr,
                         nullptr);
        model.setData(model.index(0, 0), effect, AniGifListModel::EffectRole);
        QImage cell(delegate.cellSize(), QImage::Format_ARGB32_Premultiplied);
        cell.fill(0);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), delegate.cellSize());
        option.palette.setColor(QPalette::Window, Qt::white);
        option.palette.setColor(QPalette::Text, Qt::black);
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        {
            QPainter painter(&cell);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        // Dark text pixels in the upper and the lower half of the text area.
        auto darkIn = [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                for (int x = 4; x < cell.width() - 4; ++x)
                    if (qGray(cell.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        const int areaTop = cell.height() - 1 - textHeight;
        const int middle = areaTop + textHeight / 2;
        QVERIFY(darkIn(areaTop, middle));
        QCOMPARE(darkIn(middle, cell.height() - 2), secondLine);
        // The thumbnail sits in the 98-pixel area above.
        QCOMPARE(QColor(cell.pixel(60, 50)), QColor(Qt::darkGreen));
    }
};

LV_TEST_CLASS(TstFrameRendering)
#include "tst_framerendering.moc"
