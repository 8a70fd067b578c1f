// The text object's state map in "DejaVu Sans": a round trip of every setting, the
// style-only form, the older keys (a QFont, plain colours, the gradient's single
// keys), a state without a size measured against the tags' sample texts, values
// restored as stored, numbers from outside that are not finite, and copies.
#include "LvTest.h"

#include "EditorLayerRegistry.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"

#include <QFont>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <memory>

namespace
{

using TextState = EditorObjectItem::StateType;

std::unique_ptr<EditorObjectTextItem> stateTextObject(const QString &text)
{
    std::unique_ptr<EditorObjectTextItem> item(new EditorObjectTextItem(nullptr));
    item->setFontFamily(QStringLiteral("DejaVu Sans"));
    item->setText(text);
    return item;
}

// A map as a project keeps it: a rectangle and the family, and whatever is given.
QVariantMap textStateMap(const QVariantMap &extra)
{
    QVariantMap map { { "rect", QRectF(-60, -20, 120, 40) }, { "fontFamily", "DejaVu Sans" } };
    // insert() replaces an existing key, so a test can override the rectangle or the family too.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

std::unique_ptr<EditorObjectTextItem> restoredTextObject(const QVariantMap &map)
{
    // The object is new and is given nothing but the map, so two objects restored from equal maps
    // must agree.
    std::unique_ptr<EditorObjectTextItem> item(new EditorObjectTextItem(nullptr));
    item->restoreState(map, TextState::Project);
    return item;
}

QImage renderStateText(EditorObjectTextItem *item)
{
    GraphicsScene scene;
    scene.addItem(item);
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage of a given size holds undefined pixels, so without the fill two equal drawings
    // could differ.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Source and target have the same size, so nothing is scaled, and the scene's origin lands at
    // (200, 100) in the image.
    scene.render(&painter, QRectF(0, 0, 400, 200), QRectF(-200, -100, 400, 200));
    painter.end();
    // addItem() hands the item to the scene, which would delete it at the end of this function.
    // Taking it out again leaves it to the caller's unique_ptr.
    scene.removeItem(item);
    return image;
}

} // namespace

class TstTextState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The mapper is global to the registry and would otherwise change how later tests measure
    // tagged text.
    void cleanup() { EditorLayerRegistry::setTagMapper(nullptr); }

    void roundTripKeepsEverySetting()
    {
        auto item = stateTextObject(QStringLiteral("Line one\nLine two"));
        item->setBold(true);
        item->setItalic(true);
        item->setUnderline(true);
        item->setStrikeThrough(true);
        item->setLetterSpacing(12);
        item->setLineSpacing(-20);
        item->setAlignment(Qt::AlignRight);
        CoBrush fill(QColor(10, 200, 30), QString(), 200);
        item->setTextBrush(fill);
        EditorGradient gradient;
        gradient.setType(EditorGradient::Duo);
        gradient.setDuoColor0(QColor(1, 2, 3));
        gradient.setAngle(30);
        // The gradient is set but not enabled; its colour and angle have to survive all the same.
        item->setTextGradient(gradient);
        item->setOutlineEnabled(true);
        item->setOutlineOnly(true);
        item->setOutlineBrush(CoBrush(QColor(200, 0, 200), QString(), 255));
        item->setOutlineWidth(70);
        item->setShadowMode(EditorObjectItem::OuterShadow);
        item->setDropShadowAngle(120);
        item->setDropShadowLength(40);
        item->setDropShadowRadius(10);
        item->setDropShadowColor(QColor(5, 6, 7, 100));
        item->setOuterShadowLength(60);
        item->setOuterShadowRadius(5);
        item->setOuterShadowColor(QColor(9, 8, 7, 200));
        item->setTextHeight(44);
        item->setKeepAspectRatio(false);

        const QVariantMap saved = item->state(TextState::Project);
        QCOMPARE(saved.value("alignment").toString(), QStringLiteral("right"));
        QCOMPARE(saved.value("shadowMode").toString(), QStringLiteral("OuterShadow"));
        // Colours are saved as one ARGB number: alpha 100 is 0x64, followed by 05, 06 and 07.
        QCOMPARE(saved.value("dropShadowColor").toUInt(), 0x64050607u);
        // The keys do not match the setters' names: the height given to setTextHeight() is saved
        // under fontSize, while the textHeight key holds naturalHeight().
        QVERIFY(std::abs(saved.value("fontSize").toDouble() - 44) < 1e-6);
        QVERIFY(std::abs(saved.value("textHeight").toDouble() - item->naturalHeight()) < 1e-9);

        auto back = restoredTextObject(saved);
        const QVariantMap again = back->state(TextState::Project);
        // The key lists are compared first, as the loop walks the saved keys and would not notice
        // an extra one in the second state.
        QCOMPARE(again.keys(), saved.keys());
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            // The gradient's entry is passed over here; its fields are checked after the loop.
            if (it.key() == QLatin1String("textGradient") || it.key() == QLatin1String("distortion"))
                continue;
            // Doubles may differ by rounding after a restore, while the other entries must match
            // exactly.
            if (it->type() == QVariant::Double)
                QVERIFY2(std::abs(again.value(it.key()).toDouble() - it->toDouble()) < 1e-6, qPrintable(it.key()));
            else
                QVERIFY2(again.value(it.key()) == *it, qPrintable(it.key()));
        }
        QCOMPARE(back->textBrush().opacity(), 200);
        QCOMPARE(back->textGradient().duoColor0(), QColor(1, 2, 3));
        QCOMPARE(back->textGradient().angle(), 30);
        QVERIFY(!back->textGradient().enabled());
    }

    void styleStateLeavesTextAndSpacing()
    {
        auto styled = stateTextObject(QStringLiteral("Styled"));
        styled->setLetterSpacing(30);
        styled->setItalic(true);
        styled->setKeepAspectRatio(false);
        const QVariantMap style = styled->state(TextState::Style);
        for (const char *key : { "text", "letterSpacing", "lineSpacing", "keepAspectRatio", "rect", "pos" })
            QVERIFY2(!style.contains(key), key);

        auto item = stateTextObject(QStringLiteral("Mine"));
        item->setLetterSpacing(-20);
        item->setLineSpacing(40);
        item->setKeepAspectRatio(false);
        // Restoring a style does not keep what the map lacks but resets it: the text Mine becomes
        // empty, the spacings -20 and 40 become 0 and the aspect flag goes back to true.
        item->restoreState(style, TextState::Style);
        QCOMPARE(item->text(), QString());
        QCOMPARE(item->letterSpacing(), 0);
        QCOMPARE(item->lineSpacing(), 0);
        QVERIFY(item->keepAspectRatio());
        QVERIFY(item->italic());
    }

    void olderKeys_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QString>("check");
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setWeight(QFont::DemiBold);
        font.setItalic(true);
        font.setUnderline(true);
        // The other keys contradict the font: Sans against Serif, strike-through on against off,
        // bold off against DemiBold. The font has to win all three.
        QTest::newRow("font beats the family") << textStateMap({ { "font", font }, { "fontFamily", "DejaVu Sans" },
            { "strikeThrough", true }, { "bold", false } }) << "font";
        // 0x80FF0000 is red at about half alpha. It has to win over the green brush stored beside
        // it.
        QTest::newRow("text colour") << textStateMap({ { "textColor", 0x80FF0000u },
            { "textBrush", CoBrush(Qt::green, QString(), 10).save() } }) << "textColor";
        // The single keys and the nested map disagree on enabled and type. The single keys win,
        // and a single colour also makes the gradient a Duo one.
        QTest::newRow("gradient colours") << textStateMap({ { "textGradientColor0", 0xFF00FF00u },
            { "textGradientEnabled", true }, { "textGradientAngle", 45 },
            { "textGradient", QVariantMap { { "enabled", false }, { "type", "mono" } } } }) << "gradient";
        QTest::newRow("gradient colour alone") << textStateMap({ { "textGradientColor0", 0xFF0000FFu },
            { "textGradientCurve", "/etc/passwd" } }) << "gradient default";
        QTest::newRow("outline colour") << textStateMap({ { "outlineColor", 0x400000FFu } }) << "outlineColor";
        QTest::newRow("no shadow mode") << textStateMap({}) << "no shadow";
        // Both values come back unchanged, in contrast to the next row, where -300 becomes -99,
        // 1e12 becomes 1000 and -5 becomes 0.
        QTest::newRow("as stored") << textStateMap({ { "letterSpacing", -70 }, { "outlineWidth", 0 } })
                                   << "as stored";
        QTest::newRow("bounded") << textStateMap({ { "text", "two\nlines" }, { "lineSpacing", -300 },
            { "outlineWidth", 1e12 }, { "dropShadowRadius", -5 } }) << "bounded";
    }
    void olderKeys()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QString, check);
        // A previous life the restore overwrites, but for the brush's pattern fields.
        auto item = stateTextObject(QStringLiteral("Before"));
        // The pattern and its scale are what the text colour row looks for later, and the drop
        // shadow is what a map without a shadow mode has to clear.
        CoBrush patterned(QColor(1, 1, 1), QStringLiteral(":/res/patterns/p.svg"), 255);
        patterned.setType(CoBrush::Pattern);
        patterned.setPatternScale(2.5);
        item->setTextBrush(patterned);
        item->setShadowMode(EditorObjectItem::DropShadow);
        item->restoreState(map, TextState::Project);

        if (check == "font") {
            QCOMPARE(item->fontFamily(), QStringLiteral("DejaVu Serif"));
            // DemiBold is lighter than Bold but still reads as bold.
            QVERIFY(item->bold());
            QVERIFY(item->italic());
            QVERIFY(item->underline());
            QVERIFY(!item->strikeThrough());
        } else if (check == "textColor") {
            // A plain colour turns the brush from Pattern to Color and leaves the earlier brush's
            // path and scale in place. The brush's colour carries no alpha: 0x80FF0000 reads as
            // opaque red.
            QCOMPARE(item->textBrush().type(), int(CoBrush::Color));
            QCOMPARE(item->textBrush().color(), QColor(255, 0, 0));
            QCOMPARE(item->textBrush().pattern(), QStringLiteral(":/res/patterns/p.svg"));
            QCOMPARE(item->textBrush().patternScale(), 2.5);
        } else if (check == "gradient") {
            const EditorGradient g = item->textGradient();
            QCOMPARE(g.type(), int(EditorGradient::Duo));
            QCOMPARE(g.duoColor0(), QColor(0, 255, 0));
            // The map gives just the first colour, so the second one is the default.
            QCOMPARE(g.duoColor1(), QColor(255, 153, 0));
            QVERIFY(g.enabled());
            QCOMPARE(g.angle(), 45);
        } else if (check == "gradient default") {
            const EditorGradient g = item->textGradient();
            // Without an enabled key the gradient stays off, though its colour is still taken
            // over.
            QVERIFY(!g.enabled());
            QCOMPARE(g.duoColor0(), QColor(0, 0, 255));
            // A path beyond the resource content reads as none: the default curve.
            EditorGradient fallback;
            fallback.setDuoCurve(QString());
            QCOMPARE(g.duoCurve(), fallback.duoCurve());
        } else if (check == "outlineColor") {
            QCOMPARE(item->outlineBrush().color(), QColor(0, 0, 255));
            QCOMPARE(item->outlineBrush().type(), int(CoBrush::Color));
        } else if (check == "no shadow") {
            // The map holds just the rectangle and the family, so the values after the family are
            // defaults, and the earlier pattern type and drop shadow are gone.
            QCOMPARE(item->shadowMode(), EditorObjectItem::NoShadow);
            QCOMPARE(item->fontFamily(), QStringLiteral("DejaVu Sans"));
            QCOMPARE(item->textBrush().color(), QColor(255, 255, 255));
            QCOMPARE(item->textBrush().type(), int(CoBrush::Color));
            QCOMPARE(item->outlineWidth(), 25);
        } else if (check == "as stored") {
            QCOMPARE(item->letterSpacing(), -70);
            QCOMPARE(item->outlineWidth(), 0);
        } else if (check == "bounded") {
            // Lines stacked at -100 % or closer would divide by zero.
            QCOMPARE(item->lineSpacing(), -99);
            QCOMPARE(item->outlineWidth(), 1000);
            QCOMPARE(item->dropShadowRadius(), 0);
            QVERIFY(std::isfinite(item->textHeight()) && std::isfinite(item->rect().height()));
        } else {
            // Catches a row whose check name matches no branch, which would otherwise pass
            // untested.
            QFAIL("unknown check");
        }
    }

    void withoutSizeTagsMeasureAgainstSampleTexts()
    {
        // The mapper supplies a sample text for each tag. A state without fontSize is measured as
        // if the tag held this sample, not the layer's own value.
        EditorLayerRegistry::setTagMapper([](const IMG::Exif &, const QString &name, const QDateTime &) {
            return QMap<QString, QString> { { "DATE", "2000/01/01 00:00 sample" }, { "FILENAME", name } };
        });
        const QRectF rect(-150, -20, 300, 40);
        // The reference spells the sample out in its text. Its height, fitted to the same
        // rectangle, is the one the tagged text must arrive at.
        auto sample = restoredTextObject(
            textStateMap({ { "rect", rect }, { "text", "Shot 2000/01/01 00:00 sample" } }));
        QCOMPARE(sample->lines(), QStringList { "Shot 2000/01/01 00:00 sample" });

        std::unique_ptr<EditorObjectTextItem> item(new EditorObjectTextItem(nullptr));
        // The layer's own value is set before the restore, so that one call has to work with two
        // texts: the 28 characters with the sample to find the height, then the 8 of "Shot May"
        // for the lines and the rectangle.
        item->setExifTagMap({ { "DATE", "May" } });
        QSignalSpy heights(item.get(), &EditorObjectTextItem::textHeightChanged);
        item->restoreState(textStateMap({ { "rect", rect }, { "text", "Shot [DATE]" } }), TextState::Project);
        QCOMPARE(item->lines(), QStringList { "Shot May" });
        QVERIFY(!heights.isEmpty());
        QVERIFY2(std::abs(item->textHeight() - sample->textHeight()) < 1e-6,
            qPrintable(QStringLiteral("%1 %2").arg(item->textHeight()).arg(sample->textHeight())));
        // The rectangle follows the layer's shorter text at that height.
        QVERIFY(std::abs(item->rect().width()) < std::abs(sample->rect().width()) * 0.5);
    }

    void sizesFromOutside_data()
    {
        QTest::addColumn<QVariantMap>("extra");
        // A height above zero is the expected result; -1 marks the rows whose height is derived
        // from the rectangle.
        QTest::addColumn<double>("textHeight");
        QTest::newRow("stored size") << QVariantMap { { "fontSize", 24.0 } } << 24.0;
        QTest::newRow("size below 1") << QVariantMap { { "fontSize", 0.25 } } << 1.0;
        QTest::newRow("negative size") << QVariantMap { { "fontSize", -8.0 } } << 1.0;
        // Read as missing: the height comes from the rectangle.
        QTest::newRow("size not a number") << QVariantMap { { "fontSize", qQNaN() } } << -1.0;
        QTest::newRow("infinite size") << QVariantMap { { "fontSize", qInf() } } << -1.0;
        QTest::newRow("no size") << QVariantMap {} << -1.0;
        // Infinite natural sizes must not spoil the valid fontSize beside them.
        QTest::newRow("natural size infinite")
            << QVariantMap { { "textWidth", qInf() }, { "textHeight", -qInf() }, { "fontSize", 24.0 } } << 24.0;
    }
    void sizesFromOutside()
    {
        QFETCH(QVariantMap, extra);
        QFETCH(double, textHeight);
        extra.insert("text", "Outside");
        auto item = restoredTextObject(textStateMap(extra));
        const QRectF r = item->rect();
        // Checked for each row, since one NaN or infinity would spread into whatever is computed
        // from it.
        QVERIFY(std::isfinite(r.width()) && std::isfinite(r.height()) && r.height() > 0);
        QVERIFY(std::isfinite(item->naturalWidth()) && std::isfinite(item->naturalHeight()));
        if (textHeight > 0) {
            QVERIFY2(std::abs(item->textHeight() - textHeight) < 1e-6, qPrintable(QString::number(item->textHeight())));
        } else {
            // The stored rectangle's 40 units of ink, measured as the font lays it out.
            auto reference = restoredTextObject(textStateMap({ { "text", "Outside" } }));
            // The reference comes from a map with no fontSize at all, so a NaN or infinite size
            // must give the same height as a missing one.
            QVERIFY(std::abs(item->textHeight() - reference->textHeight()) < 1e-9);
            QVERIFY(std::abs(r.height() - 40) < 1e-6);
        }
    }

    void cloneShowsTheExpandedTextAtOnce()
    {
        auto item = stateTextObject(QStringLiteral("[DATE] at [PLACE]"));
        item->setExifTagMap({ { "DATE", "May" }, { "PLACE", "home" } });
        item->setOutlineEnabled(true);
        std::unique_ptr<EditorObjectItem> copy(item->clone());
        auto *text = qobject_cast<EditorObjectTextItem *>(copy.get());
        QVERIFY(text);
        // No tag map is set on the copy, so the clone has to bring it along and have its text
        // expanded before anything else is called.
        QCOMPARE(text->lines(), QStringList { "May at home" });
        QCOMPARE(text->rect(), item->rect());
        // Equal rectangles do not prove equal drawing, so letters and outline are compared pixel
        // by pixel too.
        QCOMPARE(renderStateText(text), renderStateText(item.get()));
    }
};

LV_TEST_CLASS(TstTextState)
#include "tst_textstate.moc"
