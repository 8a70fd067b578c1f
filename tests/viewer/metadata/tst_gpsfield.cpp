/*
 * Checks how a typed or copied text becomes a GPS position, and how the frame that edits the
 * position behaves around it. The parser rows go straight to the static parseGpsText, while the
 * widget tests build a frame, choose the single-file or several-file display, load a map made by
 * loaded() and then drive the buttons, the mode box and the clipboard timer. The clipboard, the
 * function set in MapService and the loaded language are shared by the whole process, so tests
 * reset the first two, and the method that loads a language is declared last.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoPopup.h"
#include "MapService.h"
#include "MetaDataEditGpsFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListView>
#include <QMimeData>

namespace {

// Gives a valid tag; a file without a position is written as a plain IMG::ExifGpsTag() in these
// tests.
IMG::ExifGpsTag gps(float latitude, float longitude)
{
    return IMG::ExifGpsTag{true, latitude, longitude};
}

// The loaded-values map of the dialog's loader for positions (an invalid one is a
// file without a position).
QVariantMap loaded(const QList<IMG::ExifGpsTag> &positions)
{
    // The position's text is the key, so two equal positions would share one entry, and the
    // entries are ordered by their texts, not as in the list. The tag itself travels under "data",
    // next to the count.
    QVariantMap map;
    for (const IMG::ExifGpsTag &p : positions)
        map.insert(p.toString(), QVariantMap{{QStringLiteral("count"), 1}, {QStringLiteral("data"), QVariant::fromValue(p)}});
    return map;
}

// Where the map was asked to open, through the map seam.
struct MapSpy
{
    // The function set here keeps a pointer to this object, so it must be taken out before the
    // object dies, which the destructor does with a null function. Declared at the top of a test,
    // the spy is destroyed after the frames below it. A call is only noted down and answered with
    // 0.
    MapSpy()
    {
        MapService::setShowFunction([this](QWidget *, double latitude, double longitude) {
            shown << qMakePair(latitude, longitude);
            return 0;
        });
    }
    ~MapSpy() { MapService::setShowFunction(nullptr); }
    QList<QPair<double, double>> shown;
};

} // namespace

class TestGpsField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected values are degrees + minutes/60 + seconds/3600, negative for S and W: 37 + 19/60 +
    // 55.3/3600 = 37.3320278. Rows that must be refused carry 0.0 twice, which parseText does not
    // look at.
    void parseText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("dms") << QStringLiteral("37°19′55.3″N, 122°1′46.4″W") << true << 37.3320278 << -122.0295556;
        // The letters decide which number is the latitude, not the order, so this row expects the
        // same result as the one before.
        QTest::newRow("dms swapped") << QStringLiteral("122°1′46.4″W 37°19′55.3″N") << true << 37.3320278
                                     << -122.0295556;
        // Blanks can replace the degree, minute and second marks. O counts as east, so the
        // longitude stays positive: 2 + 17/60 + 40.2/3600 = 2.2945.
        QTest::newRow("blanks, O is east") << QStringLiteral("48 51 29.6 N 2 17 40.2 O") << true << 48.8582222
                                           << 2.2945;
        QTest::newRow("ascii marks, no seconds") << QStringLiteral("37°19'N 122°1'W") << true << 37.3166667
                                                 << -122.0166667;
        // Inside the seconds a comma is a decimal mark, whereas in the decimal form it separates
        // the two numbers: 33 + 52/60 + 10.5/3600 = 33.8695833, negative for S.
        QTest::newRow("south, decimal comma") << QStringLiteral("33d52m10,5sS 151d12m30sE") << true << -33.8695833
                                              << 151.2083333;
        QTest::newRow("decimal") << QStringLiteral("37.33204, -122.02956") << true << 37.33204 << -122.02956;
        QTest::newRow("decimal, blanks") << QStringLiteral("  -12.5 ,  130  ") << true << -12.5 << 130.0;
        // The limits themselves are valid positions; 91 and 181 further down are not.
        QTest::newRow("decimal bounds") << QStringLiteral("90, -180") << true << 90.0 << -180.0;
        // The decimal form needs one comma with a number on each side. This row and the next three
        // break that in turn: no comma, a second comma, nothing after the comma, a part that is no
        // number.
        QTest::newRow("decimal without comma") << QStringLiteral("37.33204 -122.02956") << false << 0.0 << 0.0;
        QTest::newRow("decimal, third number") << QStringLiteral("37.33204, -122.02956, 5") << false << 0.0 << 0.0;
        QTest::newRow("decimal, empty part") << QStringLiteral("37.33204, ") << false << 0.0 << 0.0;
        QTest::newRow("decimal, word") << QStringLiteral("37.3x, 12") << false << 0.0 << 0.0;
        QTest::newRow("latitude over 90") << QStringLiteral("91, 10") << false << 0.0 << 0.0;
        QTest::newRow("longitude over 180") << QStringLiteral("10, 181") << false << 0.0 << 0.0;
        // Qt's text-to-number conversion accepts "nan", and a NaN compares false with both limits,
        // so a check that looks for values beyond the limits would let it pass.
        QTest::newRow("not a number") << QStringLiteral("nan, 10") << false << 0.0 << 0.0;
        // Each half is well formed here; the pair is refused because it names the same axis twice
        // and leaves the other one open.
        QTest::newRow("two north-south letters") << QStringLiteral("10°0'0\"N 20°0'0\"S") << false << 0.0 << 0.0;
        QTest::newRow("two east-west letters") << QStringLiteral("10°0'0\"E 20°0'0\"W") << false << 0.0 << 0.0;
        QTest::newRow("lower-case letters") << QStringLiteral("37°19'55\"n 122°1'46\"w") << false << 0.0 << 0.0;
        // Three-digit degrees scaled by 10^7 overflow an int: out of range, no result.
        QTest::newRow("999 degrees") << QStringLiteral("999°0'0\"N 10°0'0\"E") << false << 0.0 << 0.0;
        // Cut to 32 bits, 9,999,999,722 would become 1,410,065,130, or about 141 degrees: a
        // believable longitude. Hence the separate row for east; the largest valid value,
        // 1,800,000,000, still fits an int.
        QTest::newRow("999 degrees east") << QStringLiteral("10°0'0\"N 999°59'59.9\"E") << false << 0.0 << 0.0;
        // The highest minutes and seconds still allowed: 37 + 59/60 + 59.9/3600 = 37.9999722. From
        // 60 on, either part makes the text invalid instead of being carried over, as the next
        // four rows show.
        QTest::newRow("minutes 59, seconds 59.9") << QStringLiteral("37°59'59.9\"N 122°0'0\"W") << true
                                                  << 37.9999722 << -122.0;
        QTest::newRow("minutes 65") << QStringLiteral("37°65'N 122°1'W") << false << 0.0 << 0.0;
        QTest::newRow("minutes 60") << QStringLiteral("37°19'N 122°60'W") << false << 0.0 << 0.0;
        QTest::newRow("seconds 60") << QStringLiteral("37°19'60\"N 122°1'W") << false << 0.0 << 0.0;
        QTest::newRow("seconds 69.5") << QStringLiteral("37°19'N 122°1'69.5\"W") << false << 0.0 << 0.0;
        // A text that long is no position, whatever it ends with.
        QTest::newRow("long text") << (QString(300, QLatin1Char(' ')) + QStringLiteral("37.3, 12.5")) << false
                                   << 0.0 << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0 << 0.0;
    }

    void parseText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        const IMG::ExifGpsTag result = MetaDataEditGpsFrame::parseGpsText(text);
        QCOMPARE(result.valid, valid);
        if (!valid)
            return;
        // The tag holds floats. Between 128 and 256 degrees neighbouring floats lie about 1.5e-5
        // apart, so rounding alone costs up to 7.6e-6; the tolerance of 1e-5 sits just above that.
        QVERIFY2(qAbs(double(result.latitude) - latitude) < 1e-5, qPrintable(QString::number(result.latitude, 'f', 7)));
        QVERIFY2(qAbs(double(result.longitude) - longitude) < 1e-5,
                 qPrintable(QString::number(result.longitude, 'f', 7)));
    }

    // The frame looks at the clipboard again whenever its timer fires. After each new clipboard
    // content the test fires the timer by hand, so it need not wait out the 500 ms.
    void clipboardDecidesThePasteButton()
    {
        QClipboard *clipboard = QApplication::clipboard();
        // Filled before the frame exists: the button has to be right as soon as the frame is
        // loaded, before the first tick.
        clipboard->setText(QStringLiteral("48.8582, 2.2945"));
        MetaDataEditGpsFrame frame(QStringLiteral("GPS"));
        frame.show();
        frame.setDisplayMode(true);
        frame.load(loaded({IMG::ExifGpsTag()}));
        QVERIFY(frame.pasteButton()->isEnabled());
        QVERIFY(frame.clipboardTimer()->isActive());
        QCOMPARE(frame.clipboardTimer()->interval(), 500);

        QTest::mouseClick(frame.pasteButton(), Qt::LeftButton);
        QVERIFY(frame.currentPosition().valid);
        QVERIFY(qAbs(frame.currentPosition().latitude - 48.8582f) < 1e-5f);
        QCOMPARE(frame.locationButton()->text(), frame.currentPosition().toString());
        // The loaded file had no position, so a pasted one is a change.
        QVERIFY(frame.isChanged());

        // Data that is no text, then a text too large to look at.
        auto *image = new QMimeData;
        image->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        clipboard->setMimeData(image);
        QVERIFY(LvTest::fireTimer(frame.clipboardTimer()));
        QVERIFY(!frame.pasteButton()->isEnabled());
        // A valid position between two refused contents enables the button again; without it the
        // next check could pass on a state left over from the previous one.
        clipboard->setText(QStringLiteral("10, 20"));
        QVERIFY(LvTest::fireTimer(frame.clipboardTimer()));
        QVERIFY(frame.pasteButton()->isEnabled());
        // Sixty-five minutes are no position: nothing to paste.
        clipboard->setText(QStringLiteral("37°65'N 122°1'W"));
        QVERIFY(LvTest::fireTimer(frame.clipboardTimer()));
        QVERIFY(!frame.pasteButton()->isEnabled());
        clipboard->setText(QStringLiteral("10, 20"));
        QVERIFY(LvTest::fireTimer(frame.clipboardTimer()));
        QVERIFY(frame.pasteButton()->isEnabled());
        // The text begins with the position accepted a moment ago, so its length of 2006
        // characters is what rules it out.
        clipboard->setText(QStringLiteral("10, 20") + QString(2000, QLatin1Char(' ')));
        QVERIFY(LvTest::fireTimer(frame.clipboardTimer()));
        QVERIFY(!frame.pasteButton()->isEnabled());
        // Reading the clipboard directly must refuse the same text; the disabled button is not the
        // only guard.
        QVERIFY(!MetaDataEditGpsFrame::parseGpsFromClipboard().valid);
        clipboard->clear();
    }

    // Follows one frame through the three entries of its mode box: 0 leaves the files as they are,
    // 1 edits, 2 deletes. The remembered position serves as the place where the map opens and is
    // kept apart from the current one, which is what value() returns.
    void severalFilesPickClearAndMap()
    {
        MapSpy map;
        QApplication::clipboard()->clear();
        const IMG::ExifGpsTag paris = gps(48.8582f, 2.2945f);
        const IMG::ExifGpsTag sydney = gps(-33.8568f, 151.2153f);
        MetaDataEditGpsFrame frame(QStringLiteral("GPS"));
        frame.resize(600, 80);
        frame.show();
        frame.setDisplayMode(false);
        frame.load(loaded({paris, sydney, IMG::ExifGpsTag()}));
        QVERIFY(!frame.isChanged());
        // No language is loaded yet, so the widgets show the bare text keys. That holds for the
        // texts compared in the next test too.
        QCOMPARE(frame.twinButton()->text(), QStringLiteral("(metadata/multiplevalues)"));
        QVERIFY(!frame.clearButton()->isVisible());

        // The files differ, so editing starts with no position at all. That would already clear
        // all three files, and so it counts as a change before anything is picked.
        frame.modeBox()->setCurrentIndex(1);
        QCOMPARE(frame.locationButton()->text(), QStringLiteral("cmd/leaveblanktoclear"));
        QVERIFY(frame.isChanged());
        QVERIFY(!frame.value().value<IMG::ExifGpsTag>().valid);
        // Taken from the frame and not assumed to be Paris or Sydney; the checks below only need
        // it to be valid and to stay the same.
        const IMG::ExifGpsTag remembered = frame.rememberedPosition();
        QVERIFY(remembered.valid);

        // Without a current position the map opens at the remembered one, and
        // nothing changes.
        QTest::mouseClick(frame.locationButton(), Qt::LeftButton);
        QCOMPARE(map.shown.size(), 1);
        QCOMPARE(map.shown.last().first, double(remembered.latitude));
        QCOMPARE(map.shown.last().second, double(remembered.longitude));
        QVERIFY(!frame.value().value<IMG::ExifGpsTag>().valid);

        // Picking the second position: current, not remembered.
        QTest::mouseClick(frame.moreButton(), Qt::LeftButton);
        auto *popup = frame.window()->findChild<CoPopup *>(QStringLiteral("listPopup"));
        QVERIFY(popup);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        auto *list = LvTest::child<QListView>(popup, "list");
        // Three files were loaded, but the one without a position is not offered for picking.
        QCOMPARE(list->model()->rowCount(), 2);
        const QModelIndex second = list->model()->index(1, 0);
        // Read before the click, from the row itself, so that the test does not depend on which of
        // the two places comes second.
        const IMG::ExifGpsTag picked = second.data(Qt::UserRole).value<IMG::ExifGpsTag>();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
        // Closing may need the event loop, so the check is repeated for a while instead of being
        // made once.
        QTRY_VERIFY(!popup->isVisible());
        const IMG::ExifGpsTag value = frame.value().value<IMG::ExifGpsTag>();
        QVERIFY(value.valid);
        QCOMPARE(value.latitude, picked.latitude);
        QCOMPARE(value.longitude, picked.longitude);
        QCOMPARE(frame.locationButton()->text(), picked.toString());
        QCOMPARE(frame.rememberedPosition().latitude, remembered.latitude);

        QTest::mouseClick(frame.locationButton(), Qt::LeftButton);
        // With a current position the map opens there, no longer at the remembered one.
        QCOMPARE(map.shown.last().first, double(picked.latitude));

        // Delete wins over the position picked before: the value becomes invalid again.
        frame.modeBox()->setCurrentIndex(2);
        QVERIFY(frame.isChanged());
        QVERIFY(!frame.value().value<IMG::ExifGpsTag>().valid);
        QCOMPARE(frame.twinButton()->text(), QStringLiteral("(status/deleted)"));
    }

    // With a single file there is no mode to choose: the frame edits from the start, and the clear
    // button takes the part of deleting.
    void singleFileClearAndDefaultMap()
    {
        MapSpy map;
        QApplication::clipboard()->clear();
        const IMG::ExifGpsTag paris = gps(48.8582f, 2.2945f);
        MetaDataEditGpsFrame frame(QStringLiteral("GPS"));
        frame.show();
        frame.setDisplayMode(true);
        frame.load(loaded({paris}));
        QVERIFY(frame.clearButton()->isVisible());
        QCOMPARE(frame.locationButton()->text(), paris.toString());
        QVERIFY(!frame.isChanged());

        QTest::mouseClick(frame.clearButton(), Qt::LeftButton);
        QVERIFY(!frame.value().value<IMG::ExifGpsTag>().valid);
        QVERIFY(frame.isChanged());
        QCOMPARE(frame.locationButton()->text(), QStringLiteral("cmd/leaveblanktoclear"));
        // The map still finds the remembered position.
        QTest::mouseClick(frame.locationButton(), Qt::LeftButton);
        QCOMPARE(map.shown.last().first, double(paris.latitude));

        // A file without a position and nothing pasted: the map's own default place.
        MetaDataEditGpsFrame empty(QStringLiteral("GPS"));
        empty.show();
        empty.setDisplayMode(true);
        empty.load(loaded({IMG::ExifGpsTag()}));
        QVERIFY(!empty.isChanged());
        QTest::mouseClick(empty.locationButton(), Qt::LeftButton);
        // One click on each frame: the spy's function is set for MapService as a whole and so
        // notes the calls of both frames.
        QCOMPARE(map.shown.size(), 2);
        // Written as floats on purpose. 37.33204f differs from the double 37.33204 by up to about
        // 2e-6, more than QCOMPARE tolerates for doubles.
        QCOMPARE(map.shown.last().first, double(37.33204f));
        QCOMPARE(map.shown.last().second, double(-122.02956f));
        // Looking at the default place must not turn it into the file's position.
        QVERIFY(!empty.isChanged());
    }

    // Copied texts that are no position: the disabled Paste button's tool tip says
    // what is wrong; a position clears it. Last: it loads the language's texts.
    void aRefusedPasteSaysWhy_data()
    {
        // The reason is a part of the expected tool tip, compared with contains(), so the wording
        // around it may change freely.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // The second coordinate is missing too, yet the minutes are what gets reported.
        QTest::newRow("minutes 65, one coordinate") << "43d65m6sN" << "minutes must be below 60 (65)";
        QTest::newRow("minutes 65, two coordinates") << "37°65'N 122°1'W" << "minutes must be below 60 (65)";
        QTest::newRow("seconds 60") << "37°19'60\"N 122°1'W" << "seconds must be below 60 (60)";
        // Just the letters that are not understood are quoted: E is valid and stays out of the
        // message. The next row shows that several are put together in their order, n and w giving
        // "nw".
        QTest::newRow("unknown letters") << "43d15m6sX 5d2m3sE" << "unknown letters \"X\"";
        QTest::newRow("lower-case letters") << "37°19'55\"n 122°1'46\"w" << "unknown letters \"nw\"";
        QTest::newRow("two latitudes") << "10°0'0\"N 20°0'0\"S" << "one latitude (N or S) and one longitude";
        QTest::newRow("latitude over 90") << "91, 10" << "latitude must be within 90 degrees";
        // Without a comma and without letters the text fits neither form, so the answer is how to
        // write a position.
        QTest::newRow("neither form") << "37.3 12.5" << "write it as";
        QTest::newRow("blank") << "   " << "The clipboard holds no GPS position.";
    }
    void aRefusedPasteSaysWhy()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        // Qt Test runs the slots in the order of their declaration. A test placed after this one
        // would meet English texts where it expects keys such as "(status/deleted)".
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("48.8582, 2.2945"));
        MetaDataEditGpsFrame frame(QStringLiteral("GPS"));
        frame.show();
        frame.setDisplayMode(true);
        frame.load(loaded({IMG::ExifGpsTag()}));
        QVERIFY(frame.pasteButton()->isEnabled());
        // Starting from an enabled button with no tool tip shows that the reason found below comes
        // from the refused text.
        QVERIFY(frame.pasteButton()->toolTip().isEmpty());

        clipboard->setText(text);
        QVERIFY(LvTest::fireTimer(frame.clipboardTimer()));
        QVERIFY(!frame.pasteButton()->isEnabled());
        QVERIFY2(frame.pasteButton()->toolTip().contains(reason), qPrintable(frame.pasteButton()->toolTip()));

        clipboard->setText(QStringLiteral("10, 20"));
        QVERIFY(LvTest::fireTimer(frame.clipboardTimer()));
        QVERIFY(frame.pasteButton()->isEnabled());
        QVERIFY(frame.pasteButton()->toolTip().isEmpty());
        clipboard->clear();
    }
};

// The class with Q_OBJECT lives in a source file, so the moc output has to be included here, after
// the class is complete.
LV_TEST_CLASS(TestGpsField)
#include "tst_gpsfield.moc"
