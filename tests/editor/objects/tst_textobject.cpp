// The text object in "DejaVu Sans": tag expansion and the title, the setters' limits,
// alignment, the rectangle and text height kept in step (with and without the kept
// aspect ratio, around the distortion switch), the drop shadow's direction, painting
// with an outline over a translucent fill, outline only, the silhouettes the shadows
// are made from, text without ink, gradient fills, the layer handing its tags to
// texts, and the saved-template popup previewing on a text object.
#include "LvTest.h"

#include "EditorGradient.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"
#include "ObjectLayerFixture.h"
#include "UserSetDatabase.h"
#include "UserSetListPopup.h"
#include "UserSetListView.h"
#include "UserSetTextPreview.h"
#include "JsonConverter.h"

#include <QCheckBox>
#include <QSignalSpy>

#include <cmath>

using namespace ObjectLayerTest;

namespace
{

const QString kTextObjectFont = QStringLiteral("DejaVu Sans");

// The object has no parent, so the caller owns it until it goes into a layer. The tests keep it in
// a unique_ptr otherwise.
EditorObjectTextItem *newTextObject(const QString &text, double height = 30)
{
    auto *item = new EditorObjectTextItem(nullptr);
    item->setFontFamily(kTextObjectFont);
    item->setText(text);
    item->setTextHeight(height);
    return item;
}

// The scene over transparency, one unit to a pixel, around the origin.
QImage renderTextScene(GraphicsScene &scene, const QRectF &area)
{
    // Pixel (0, 0) is the upper left corner of the area, so with the default area of
    // renderTextObject() the origin of the object is at pixel (200, 100). The pixel positions in
    // the tests rest on that.
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    painter.end();
    return image;
}

QImage renderTextObject(EditorObjectTextItem *item, const QRectF &area = QRectF(-200, -100, 400, 200))
{
    GraphicsScene scene;
    scene.addItem(item);
    const QImage shot = renderTextScene(scene, area);
    // A scene deletes the items it still holds when it goes, so the object is taken out again
    // before the caller's own pointer would be left dangling.
    scene.removeItem(item);
    return shot;
}

int inkPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

// The columns in which some pixel of the image is more than half opaque.
std::pair<int, int> opaqueColumns(const QImage &image)
{
    // The starting values lie outside any real range: without an opaque pixel an image 10 wide
    // gives { 10, -1 }, which ends before it begins.
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return { first, last };
}

CoBrush textColourFill(const QColor &colour, int opacity)
{
    return CoBrush(colour, QString(), opacity);
}

} // namespace

// Each test builds its own objects; what they share is the bundle that initTestCase() loads before
// any of them and the UserSetDatabase instance, which the popup test clears of text templates
// before it adds its own. Qt Test skips all the tests if initTestCase() fails.
class TstTextObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadBundle()); }

    void expandsTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // A tag is replaced only when the text between the brackets is exactly a key of the map,
        // case and blanks included. Otherwise it stays in the text with its brackets, as [MAKE]
        // does.
        QTest::newRow("mapped") << "On [DATE]!" << QStringList { "On 1 May 2024!" };
        QTest::newRow("lower case") << "[date]" << QStringList { "[date]" };
        QTest::newRow("blanks inside") << "[ DATE ]" << QStringList { "[ DATE ]" };
        QTest::newRow("not in the map") << "[MAKE]" << QStringList { "[MAKE]" };
        QTest::newRow("doubled brackets") << "[[DATE]]" << QStringList { "[1 May 2024]" };
        // The value is put in before the text is cut into lines, so a line feed in it breaks the
        // line: a and Hill end up on the first line, Town and b on the second.
        QTest::newRow("mapped line feed") << "a[PLACE]b" << QStringList { "aHill", "Townb" };
        QTest::newRow("two tags") << "[F/NUMBER] [DATE]" << QStringList { "f/2.8 1 May 2024" };
    }
    void expandsTags()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        std::unique_ptr<EditorObjectTextItem> item(newTextObject(text));
        item->setExifTagMap({ { "DATE", "1 May 2024" }, { "PLACE", "Hill\nTown" }, { "F/NUMBER", "f/2.8" } });
        QCOMPARE(item->lines(), lines);
        // The title keeps the tags as typed.
        QCOMPARE(item->titleText(), text.left(30));
    }

    void paintsTheTagText()
    {
        std::unique_ptr<EditorObjectTextItem> tagged(newTextObject("[DATE]"));
        tagged->setExifTagMap({ { "DATE", "1 May" } });
        std::unique_ptr<EditorObjectTextItem> typed(newTextObject("1 May"));
        QCOMPARE(tagged->rect(), typed->rect());
        QCOMPARE(renderTextObject(tagged.get()), renderTextObject(typed.get()));
    }

    void title_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Each run of white space becomes one space. A run at the start is dropped altogether,
        // while one at the end leaves its single space, so the result has a trailing blank.
        QTest::newRow("runs of white space") << "  Hello\n\n  World  " << "Hello World ";
        QTest::newRow("40 letters") << QString(40, QLatin1Char('x')) << QString(30, QLatin1Char('x'));
        QTest::newRow("tabs and no-break space") << "a\t\u00a0b" << "a b";
        QTest::newRow("only blanks") << " \n " << "";
    }
    void title()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        std::unique_ptr<EditorObjectTextItem> item(newTextObject(QString()));
        QSignalSpy changed(item.get(), &EditorObjectItem::titleTextChanged);
        item->setText(text);
        // The same text again changes nothing and must not signal. Blanks alone keep the title
        // empty, so for them no signal comes at all.
        item->setText(text);
        QCOMPARE(item->titleText(), title);
        QCOMPARE(changed.count(), title.isEmpty() ? 0 : 1);
    }

    void settersHoldTheirRanges_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("kept");
        QTest::newRow("letter spacing up") << "letter" << 80.0 << 50.0;
        QTest::newRow("letter spacing down") << "letter" << -51.0 << -50.0;
        QTest::newRow("line spacing down") << "line" << -70.0 << -50.0;
        QTest::newRow("line spacing inside") << "line" << 20.0 << 20.0;
        QTest::newRow("outline width 0") << "outline" << 0.0 << 1.0;
        QTest::newRow("outline width negative") << "outline" << -5.0 << 1.0;
        QTest::newRow("text height half") << "height" << 0.5 << 1.0;
        // A comparison with a value that is not a number is false, so a plain check for less than
        // 1 would let it through.
        QTest::newRow("text height not a number") << "height" << qQNaN() << 1.0;
    }
    void settersHoldTheirRanges()
    {
        QFETCH(QString, setting);
        QFETCH(double, given);
        QFETCH(double, kept);
        std::unique_ptr<EditorObjectTextItem> item(newTextObject("Range"));
        double value = 0;
        if (setting == "letter") {
            item->setLetterSpacing(int(given));
            value = item->letterSpacing();
        } else if (setting == "line") {
            item->setLineSpacing(int(given));
            value = item->lineSpacing();
        } else if (setting == "outline") {
            item->setOutlineWidth(int(given));
            value = item->outlineWidth();
        } else {
            item->setTextHeight(given);
            value = item->textHeight();
        }
        // The text height may come back with a rounding error, hence the tolerance. A result that
        // is not a number fails here as well, since the comparison is false.
        QVERIFY2(std::abs(value - kept) < 1e-6, qPrintable(QString::number(value)));
        QVERIFY(std::isfinite(item->rect().width()) && std::isfinite(item->rect().height()));
    }

    void rightAndCentreAlignsCentred()
    {
        std::unique_ptr<EditorObjectTextItem> both(newTextObject("Hi\nHello World"));
        std::unique_ptr<EditorObjectTextItem> centre(newTextObject("Hi\nHello World"));
        std::unique_ptr<EditorObjectTextItem> left(newTextObject("Hi\nHello World"));
        both->setAlignment(Qt::AlignRight | Qt::AlignHCenter);
        centre->setAlignment(Qt::AlignHCenter);
        const QImage shot = renderTextObject(both.get());
        QCOMPARE(shot, renderTextObject(centre.get()));
        QVERIFY(shot != renderTextObject(left.get()));
        QCOMPARE(both->state(EditorObjectItem::StateType::Full).value("alignment").toString(), QStringLiteral("left"));
    }

    void trailingLineFeedAddsALine()
    {
        std::unique_ptr<EditorObjectTextItem> one(newTextObject("Hello"));
        std::unique_ptr<EditorObjectTextItem> two(newTextObject("Hello\n"));
        QCOMPARE(two->lines().size(), 2);
        // One more line of the text height, no descender below either baseline.
        QVERIFY2(std::abs(two->rect().height() - one->rect().height() - 30) < 1.0,
            qPrintable(QStringLiteral("%1 %2").arg(one->rect().height()).arg(two->rect().height())));
    }

    void textHeightScalesTheRectangle_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("aspect kept") << true;
        QTest::newRow("aspect free") << false;
    }
    void textHeightScalesTheRectangle()
    {
        QFETCH(bool, keep);
        std::unique_ptr<EditorObjectTextItem> item(newTextObject("Scale me"));
        item->setKeepAspectRatio(keep);
        const QRectF before = item->rect();
        QSignalSpy heights(item.get(), &EditorObjectTextItem::textHeightChanged);
        item->setTextHeight(60);
        // From 30 to 60 is a factor of 2, and both sides follow it, with the aspect ratio kept or
        // not.
        QVERIFY(std::abs(item->rect().width() - 2 * before.width()) < 1e-6);
        QVERIFY(std::abs(item->rect().height() - 2 * before.height()) < 1e-6);
        QVERIFY(std::abs(item->textHeight() - 60) < 1e-6);
        QVERIFY(!heights.isEmpty());
        QVERIFY(std::abs(heights.last().at(0).toDouble() - 60) < 1e-6);

        // A family change refits a kept rectangle and leaves a free one.
        const QRectF scaled = item->rect();
        // The other family gives the same words another natural width. With the ratio kept, the
        // rectangle has to take on the new proportions; a free one stays exactly as it was.
        item->setFontFamily(QStringLiteral("DejaVu Sans Mono"));
        if (keep)
            QVERIFY(std::abs(item->rect().width() - scaled.width()) > 1);
        else
            QCOMPARE(item->rect(), scaled);
    }

    void resizingTheFrameSetsTheTextHeight()
    {
        std::unique_ptr<EditorObjectTextItem> item(newTextObject("Frame"));
        const QRectF r = item->rect();
        QSignalSpy heights(item.get(), &EditorObjectTextItem::textHeightChanged);
        // The band drags the right edge: the kept aspect ratio brings the height along.
        item->setRect(QRectF(r.x(), r.y(), r.width() * 3, r.height()), Qt::AlignRight);
        // Only the width was tripled in the call. Qt::AlignRight names the dragged edge, so the
        // width leads and the height follows: 30 becomes 90 for the text height.
        QVERIFY(std::abs(item->rect().height() - 3 * r.height()) < 1e-6);
        QVERIFY(std::abs(item->textHeight() - 90) < 1e-6);
        QVERIFY(std::abs(heights.last().at(0).toDouble() - 90) < 1e-6);
    }

    void distortionSwitchedOffChecksTheAspect_data()
    {
        QTest::addColumn<double>("stretch");
        QTest::addColumn<bool>("keeps");
        // The second value says whether the aspect ratio is kept after the switch. The rows place
        // the limit between 5 and 15 percent off the natural shape.
        QTest::newRow("20 % wider") << 1.2 << false;
        QTest::newRow("15 % narrower") << 0.85 << false;
        QTest::newRow("5 % wider") << 1.05 << true;
    }
    void distortionSwitchedOffChecksTheAspect()
    {
        QFETCH(double, stretch);
        QFETCH(bool, keeps);
        std::unique_ptr<EditorObjectTextItem> item(newTextObject("Aspect"));
        const QRectF natural = item->rect();
        item->setDistortionEnabled(true);
        QVERIFY(item->sizeGuideEnabled());
        const QRectF stretched(natural.x(), natural.y(), natural.width() * stretch, natural.height());
        item->setRect(stretched);
        QCOMPARE(item->rect(), stretched);
        // Switching off looks at how far the rectangle is from its natural proportions. Close to
        // them, the ratio is kept again and the size goes back to the natural one; further away,
        // the stretched width stays and the ratio is left free. For a natural width of 100, 105
        // returns to 100 but 120 stays 120.
        item->setDistortionEnabled(false);
        QCOMPARE(item->keepAspectRatio(), keeps);
        const QRectF now = item->rect();
        if (keeps) {
            QVERIFY(std::abs(now.width() - natural.width()) < 1e-6);
            QVERIFY(std::abs(now.height() - natural.height()) < 1e-6);
        } else {
            QVERIFY(std::abs(now.width() - stretched.width()) < 1e-6);
        }
    }

    void dropShadowDirection_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QPointF>("onPhoto");
        // The angle starts straight down and turns towards the right: with a length of 3 the
        // offset is (3 sin a, 3 cos a), y growing downwards. The setting of 25 comes out as 3
        // units at a text height of 30.
        QTest::newRow("0, below") << 0 << 0 << false << QPointF(0, 3) << QPointF(0, 3);
        QTest::newRow("90, right") << 90 << 0 << false << QPointF(3, 0) << QPointF(3, 0);
        QTest::newRow("180, above") << 180 << 0 << false << QPointF(0, -3) << QPointF(0, -3);
        // The offset is in the object's own coordinates, so a rotation is undone in it: (3, 0)
        // turned by 90 degrees becomes (0, 3), below on the photo.
        QTest::newRow("turned 90, still below") << 0 << 90 << false << QPointF(3, 0) << QPointF(0, 3);
        QTest::newRow("mirrored, x negated") << 90 << 0 << true << QPointF(-3, 0) << QPointF(3, 0);
    }
    void dropShadowDirection()
    {
        QFETCH(int, angle);
        QFETCH(int, rotation);
        QFETCH(bool, mirrored);
        QFETCH(QPointF, offset);
        QFETCH(QPointF, onPhoto);
        std::unique_ptr<EditorObjectTextItem> item(newTextObject("Shadow"));
        item->setShadowMode(EditorObjectItem::DropShadow);
        item->setDropShadowLength(25);
        item->setDropShadowAngle(angle);
        item->setAngle(rotation);
        if (mirrored) {
            // Free of the aspect ratio, so that only the width turns over.
            item->setKeepAspectRatio(false);
            const QRectF r = item->rect();
            // A negative width, measured from the right edge, covers the same area as before and
            // marks the content as mirrored.
            item->setRect(QRectF(r.right(), r.top(), -r.width(), r.height()));
        }
        QVERIFY(std::abs(item->textHeight() - 30) < 1e-6);
        const QPointF got = item->shadowOffset(EditorObjectItem::DropShadow);
        QVERIFY2(std::abs(got.x() - offset.x()) < 1e-9 && std::abs(got.y() - offset.y()) < 1e-9,
            qPrintable(QStringLiteral("%1, %2").arg(got.x()).arg(got.y())));
        // Where it falls on the photo: the base paints the offset mirrored with the
        // content, then the item's rotation turns it.
        const QPointF painted(mirrored ? -got.x() : got.x(), got.y());
        const QPointF scene = QTransform().rotate(rotation).map(painted);
        QVERIFY(std::abs(scene.x() - onPhoto.x()) < 1e-9 && std::abs(scene.y() - onPhoto.y()) < 1e-9);
    }

    void outlineDoesNotShowThroughATranslucentFill()
    {
        const QColor red(255, 0, 0);
        std::unique_ptr<EditorObjectTextItem> plain(newTextObject("Ob", 120));
        plain->setTextBrush(textColourFill(red, 128));
        std::unique_ptr<EditorObjectTextItem> outlined(newTextObject("Ob", 120));
        outlined->setTextBrush(textColourFill(red, 128));
        outlined->setOutlineEnabled(true);
        outlined->setOutlineWidth(50);
        QCOMPARE(outlined->rect(), plain->rect());
        const QImage fill = renderTextObject(plain.get());
        const QImage both = renderTextObject(outlined.get());
        // Pixels wholly inside the glyphs carry the fill's full half opacity.
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < fill.height(); ++y) {
            for (int x = 0; x < fill.width(); ++x) {
                const QRgb f = fill.pixel(x, y);
                // Edge pixels of the glyphs are smoothed and stay below 128, so exactly 128 picks
                // out the pixels that a glyph covers entirely. There the outlined text has to
                // match the plain one: a stroke under the half fill would darken the red and raise
                // the alpha.
                if (qAlpha(f) == 128) {
                    ++inside;
                    QCOMPARE(both.pixel(x, y), f);
                } else if (qAlpha(f) == 0 && qAlpha(both.pixel(x, y)) == 255) {
                    ++outside;
                    QVERIFY(qRed(both.pixel(x, y)) < 10);
                }
            }
        }
        // Without these least counts the test would also pass on empty pictures, where neither
        // branch is entered.
        QVERIFY2(inside > 1000 && outside > 200, qPrintable(QStringLiteral("%1 %2").arg(inside).arg(outside)));
    }

    void outlineOnlyPaintsAndCastsTheStroke()
    {
        // U+2588 is a full block, a glyph without holes, so its middle is certain to be filled and
        // its edges are straight.
        std::unique_ptr<EditorObjectTextItem> filled(newTextObject(QString(QChar(0x2588)), 100));
        std::unique_ptr<EditorObjectTextItem> stroke(newTextObject(QString(QChar(0x2588)), 100));
        for (EditorObjectTextItem *item : { filled.get(), stroke.get() }) {
            item->setOutlineEnabled(true);
            item->setShadowMode(EditorObjectItem::DropShadow);
            // At length 0 the shadow lies right behind the glyph, and in blue it would show in the
            // middle if the hollow text still cast a solid one.
            item->setDropShadowLength(0);
            item->setDropShadowColor(QColor(0, 0, 255));
        }
        stroke->setOutlineOnly(true);
        const QImage a = renderTextObject(filled.get());
        const QImage b = renderTextObject(stroke.get());
        // The block's middle: filled white, or nothing but the shadow of nothing.
        const QPoint middle(200, 100);
        QCOMPARE(a.pixel(middle), qRgba(255, 255, 255, 255));
        QCOMPARE(qAlpha(b.pixel(middle)), 0);
        // The stroke on the block's edge is painted in both.
        const QRectF r = stroke->rect();
        // The top of the rectangle lies above the object's origin, whose row in the picture is
        // 100. With a top of -40 this is row 60.
        const QPoint edge(200, 100 + int(r.top()));
        QCOMPARE(qAlpha(b.pixel(edge)), 255);
        QVERIFY(qRed(b.pixel(edge)) < 10);
        // The silhouettes: solid for the filled block, a ring for the stroke alone.
        const QImage filledShadow = filled->shadowImage();
        const QImage strokeShadow = stroke->shadowImage();
        QVERIFY(!filledShadow.isNull() && !strokeShadow.isNull());
        const QPoint centre(filledShadow.width() / 2, filledShadow.height() / 2);
        QCOMPARE(qAlpha(filledShadow.pixel(centre)), 255);
        QCOMPARE(qAlpha(strokeShadow.pixel(centre)), 0);
        QCOMPARE(opaqueColumns(strokeShadow), opaqueColumns(filledShadow));
    }

    void outerShadowWidensBarsOnlyWithTheOutline()
    {
        // A dot's ink lies inside its underline, so the silhouette's width is the bar's.
        auto shadowWidth = [](bool outline) {
            std::unique_ptr<EditorObjectTextItem> item(newTextObject(QStringLiteral("."), 400));
            item->setUnderline(true);
            item->setOutlineEnabled(outline);
            item->setShadowMode(EditorObjectItem::OuterShadow);
            item->setOuterShadowRadius(0);
            // Painted only for its effect; the silhouette is read afterwards, and the picture is
            // thrown away. The larger area makes room for the text height of 400.
            renderTextObject(item.get(), QRectF(-300, -400, 600, 800));
            const auto columns = opaqueColumns(item->shadowImage());
            // The silhouette has half the resolution of the object, so its columns count double
            // against the rectangle: 100 columns stand for 200 units. The 1 is added because both
            // end columns belong to the range.
            return std::make_pair(2.0 * (columns.second - columns.first + 1), std::abs(item->rect().width()));
        };
        const auto plain = shadowWidth(false);
        const auto outlined = shadowWidth(true);
        QVERIFY2(std::abs(plain.first - plain.second) <= 4, qPrintable(QStringLiteral("%1 %2").arg(plain.first).arg(plain.second)));
        // Widened by the outer length (30) and half the pen (15) on each side.
        QVERIFY2(outlined.first >= outlined.second + 80, qPrintable(QStringLiteral("%1 %2").arg(outlined.first).arg(outlined.second)));
    }

    void paintsTheWholeTextAsOnePath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("letterSpacing");
        QTest::addColumn<int>("lineSpacing");
        QTest::newRow("words") << "Hello brave new world" << 0 << 0;
        // Filled one by one, glyphs that overlap would blend their smoothed edges twice: two half
        // covered pixels of 128 add up to about 192. One path covers such a pixel once, and the
        // negative spacings force these overlaps.
        QTest::newRow("letters overlapping") << "oooo%%WW" << -50 << 0;
        QTest::newRow("lines overlapping") << "Top line\nBottom line\nlast" << 0 << -50;
    }
    void paintsTheWholeTextAsOnePath()
    {
        QFETCH(QString, text);
        QFETCH(int, letterSpacing);
        QFETCH(int, lineSpacing);
        std::unique_ptr<EditorObjectTextItem> item(newTextObject(text, 40));
        item->setLetterSpacing(letterSpacing);
        item->setLineSpacing(lineSpacing);
        const QImage shot = renderTextObject(item.get());
        // The layout box laid over the rectangle, the whole path filled at once.
        const QRectF r = item->rect();
        const QSizeF layout = item->layoutSize();
        QImage expected(shot.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Painter transforms apply to the path in reverse order: the layout box is centred on the
        // origin, scaled to the rectangle, moved to the rectangle's centre and last to the
        // origin's pixel (200, 100).
        painter.translate(200, 100);
        painter.translate(r.center());
        painter.scale(r.width() / layout.width(), r.height() / layout.height());
        painter.translate(-layout.width() / 2, -layout.height() / 2);
        painter.fillPath(item->textPath(), Qt::white);
        painter.end();
        int worst = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(shot.pixel(x, y)) - qAlpha(expected.pixel(x, y))));
        }
        // Two steps of alpha allow for rounding between the two ways of scaling. The ink count
        // after it makes sure that not two empty pictures were compared.
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        QVERIFY(inkPixels(shot) > 500);
    }

    void textWithoutInkPaintsNothing()
    {
        std::unique_ptr<EditorObjectTextItem> item(newTextObject(QString(QChar(0x200B))));
        const QRectF r = item->rect();
        QVERIFY(std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height()));
        QVERIFY(std::isfinite(item->textHeight()));
        // A scale computed from a size of 0 is infinite or not a number; the checks around this
        // one look for such values in the rectangle, the text height and the stored state.
        QCOMPARE(item->naturalWidth(), 0.0);
        QCOMPARE(item->naturalHeight(), 0.0);
        item->setShadowMode(EditorObjectItem::OuterShadow);
        item->setOutlineEnabled(true);
        QCOMPARE(inkPixels(renderTextObject(item.get())), 0);
        const QVariantMap state = item->state(EditorObjectItem::StateType::Project);
        for (const char *key : { "textWidth", "textHeight", "fontSize" })
            QVERIFY2(std::isfinite(state.value(key).toDouble()), key);
        // The text height survives for the next text.
        item->setText(QStringLiteral("Back"));
        QVERIFY(std::abs(item->textHeight() - 30) < 1e-6);
        QVERIFY(item->rect().width() > 10);
    }

    void gradientFillAcrossTheGlyphs()
    {
        EditorGradient gradient;
        gradient.setType(EditorGradient::Duo);
        gradient.setDuoColor0(QColor(255, 0, 0));
        gradient.setDuoColor1(QColor(0, 0, 255));
        // The default curve by name, as the property panel and a stored state give it.
        gradient.setDuoCurve(QString());
        gradient.setEnabled(true);
        // A full block gives an unbroken column of ink from top to bottom, so each sample below
        // hits the fill.
        std::unique_ptr<EditorObjectTextItem> item(newTextObject(QString(QChar(0x2588)), 120));
        item->setTextGradient(gradient);
        const QImage shot = renderTextObject(item.get());
        const QRectF r = item->rect().translated(200, 100);
        const QRgb top = shot.pixel(int(r.center().x()), int(r.top()) + 2);
        const QRgb bottom = shot.pixel(int(r.center().x()), int(r.bottom()) - 2);
        QVERIFY2(qRed(top) > 200 && qBlue(top) < 60, qPrintable(QString::number(top, 16)));
        QVERIFY2(qBlue(bottom) > 200 && qRed(bottom) < 60, qPrintable(QString::number(bottom, 16)));
        // Between them the ramp runs monotonically from red to blue.
        int previous = 256;
        for (int y = int(r.top()) + 2; y < int(r.bottom()) - 2; y += 4) {
            const int red = qRed(shot.pixel(int(r.center().x()), y));
            QVERIFY(red <= previous);
            previous = red;
        }

        auto *copy = new EditorObjectTextItem(nullptr);
        // The copy is made without newTextObject(), so its font, text and size come from the state
        // too, along with the gradient. Equal pictures show that all of them were stored.
        copy->restoreState(item->state(EditorObjectItem::StateType::Project), EditorObjectItem::StateType::Project);
        std::unique_ptr<EditorObjectTextItem> owned(copy);
        QVERIFY(copy->textGradient().enabled());
        QCOMPARE(renderTextObject(copy), shot);
    }

    void layerHandsItsTagsToTexts()
    {
        Layer l;
        l.layer->setExifTagMap({ { "DATE", "May" } });
        EditorObjectTextItem *added = newTextObject("[DATE]");
        // The layer holds the object from here on, so it is not kept in a unique_ptr. Adding it
        // also gives it the map that the layer already has.
        QVERIFY(l.layer->addItem(added));
        QCOMPARE(added->lines(), QStringList { "May" });

        l.layer->setExifTagMap({ { "DATE", "June" } });
        QCOMPARE(added->lines(), QStringList { "June" });

        // A deleted text keeps the old map until it is cloned.
        EditorObjectTextItem *deleted = newTextObject("[DATE]");
        l.layer->addItem(deleted);
        // The deleted object is still read and cloned below: deleteItem() takes it out of use
        // without destroying it.
        l.layer->deleteItem(deleted);
        l.layer->setExifTagMap({ { "DATE", "July" } });
        QCOMPARE(deleted->lines(), QStringList { "June" });
        // The clone is given the layer's map of this moment, July, while the deleted original
        // still showed June.
        auto *copy = qobject_cast<EditorObjectTextItem *>(l.layer->cloneItem(deleted));
        QVERIFY(copy);
        QCOMPARE(copy->lines(), QStringList { "July" });
        QCOMPARE(added->lines(), QStringList { "July" });
    }

    void textsComeBackFromProjects()
    {
        Layer l;
        l.layer->setExifTagMap({ { "DATE", "May" } });
        EditorObjectTextItem *text = newTextObject("Day [DATE]");
        text->setOutlineEnabled(true);
        l.layer->addItem(text);
        const QVariant project = l.layer->saveProject();
        QCOMPARE(project.toList().value(0).toMap().value("objectType").toString(), QStringLiteral("text"));

        Layer other;
        other.layer->setExifTagMap({ { "DATE", "June" } });
        // The map is there before the project is read. The text comes out as June and not May, so
        // a project stores the tag as typed and not its value.
        other.layer->loadProject(project);
        const QList<EditorObjectItem *> items = other.layer->activeItemList(false);
        QCOMPARE(items.size(), 1);
        auto *back = qobject_cast<EditorObjectTextItem *>(items.first());
        QVERIFY(back);
        QVERIFY(back->outlineEnabled());
        QCOMPARE(back->lines(), QStringList { "Day June" });
        QVERIFY(std::abs(back->textHeight() - text->textHeight()) < 1e-6);
        // The layer list shows the title with the tags as typed and the kind's picture.
        QCOMPARE(back->titleText(), QStringLiteral("Day [DATE]"));
        QCOMPARE(back->titleImage(QSize(24, 18)).size(), QSize(24, 18));
    }

    void savedTemplatePopupPreviewsOnATextObject()
    {
        // The database outlives the single test, so templates left in it could be the one
        // previewed. After this, "first" is the only one.
        for (const UserSetItem &item : UserSetDatabase::instance()->list(UserSetDatabase::TextTemplate))
            UserSetDatabase::instance()->removeItem(item.id);
        std::unique_ptr<EditorObjectTextItem> stored(newTextObject("Stored [DATE]"));
        stored->setOutlineEnabled(true);
        // A template is the object's project state under the key "object", written as JSON; the
        // popup reads it back from the database.
        const QString value = JsonConverter::mapToJsonString(
            { { "object", stored->state(EditorObjectItem::StateType::Project) } }, true, nullptr);
        UserSetDatabase::instance()->addItem(UserSetDatabase::TextTemplate, "first", value);

        UserSetListPopup popup(UserSetDatabase::TextTemplate, nullptr);
        auto *view = LvTest::child<GraphicsView>(&popup, "preview");
        // The first map is the text in use now, the second the tags to expand in the preview.
        popup.setTextData({ { "text", "Current" } }, { { "DATE", "Today" } });
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QList<QGraphicsItem *> items = view->scene()->items();
        QCOMPARE(items.size(), 1);
        // A QGraphicsItem is not a QObject, so qobject_cast needs the static_cast before it. That
        // first cast is not checked at run time and rests on the scene holding only editor
        // objects.
        auto *preview = qobject_cast<EditorObjectTextItem *>(static_cast<EditorObjectItem *>(items.first()));
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->lines(), QStringList { "Stored Today" });
        QVERIFY(preview->outlineEnabled());

        // Without the text part the current text goes on the template's style.
        LvTest::child<QCheckBox>(&popup, "textCheck")->click();
        // The same preview object is changed in place: its text is now the current one, while the
        // outline still comes from the template.
        QCOMPARE(preview->lines(), QStringList { "Current" });
        QVERIFY(preview->outlineEnabled());
    }
};

LV_TEST_CLASS(TstTextObject)
#include "tst_textobject.moc"
