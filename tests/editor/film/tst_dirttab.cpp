// The dirt-and-scratches tab: titles of its files, the amounts that white and gray
// share and black keeps apart, thumbnails that follow the chosen colour, the keys
// of its action by colour and shadow, and the restore of a black step.
#include "ContentFixture.h"

#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorFilmDirtItemDelegate.h"
#include "EditorFilmDirtWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPainter>

using ContentFixture::Driven;

namespace DirtTabTest {

// Each channel has a different value, so a mix-up of channels, a missed lightening or a missed
// inversion changes the result.
const QRgb kDirtPixel = qRgb(0, 255, 100);

// The colour the tab's painter gives the middle of a cell, once its picture is loaded.
QRgb paintedCell(EditorFilmDirtWidget &tab, int index)
{
    // Works on the tab's own delegate, so the result depends on the colour chosen in the tab at
    // the time of the call. The cast is unchecked: the list must carry an
    // EditorFilmDirtItemDelegate.
    const auto &cell = tab.list()->listWidget()->cells.at(index);
    auto *painter = static_cast<EditorFilmDirtItemDelegate *>(tab.list()->itemDelegate());
    const QSize size(40, 30);
    // The picture may not be there on the first request, so loadImage is asked again until it
    // returns one. On a timeout the result is 0, fully transparent, which equals none of the
    // opaque colours the tests expect.
    if (!LvTest::waitFor([&] { return !painter->loadImage(cell.filePath, size).isNull(); }, 10000))
        return 0;
    QImage canvas(size, QImage::Format_ARGB32);
    // A cell the delegate leaves unpainted stays at alpha 0 and so fails against a qRgb value,
    // whose alpha is 255.
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    painter->drawImage(&p, cell.filePath, cell.userData, size, canvas.rect(), false);
    p.end();
    return canvas.pixel(20, 15);
}

// Goes through a real click rather than setChecked, so the tab reacts as it does for a user. The
// id must belong to a button of the group.
void clickType(EditorFilmDirtWidget &tab, int id)
{
    QTest::mouseClick(tab.typeGroup()->button(id), Qt::LeftButton);
}

} // namespace DirtTabTest

using namespace DirtTabTest;

// Each test builds a tab of its own, so amounts set in one don't carry into the next. They share
// the content folder, which lasts as long as mRoot.
class TstDirtTab : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid());
        const QString folder = mRoot.path() + "/res/overlay/dirt";
        QVERIFY(ContentFixture::writeFolder(folder, "[dust]\ntitle = Dust\nprefix = dust, dst\n",
                                            {"free/dst-01.png"}));
        // One flat colour over the whole picture lets a single sampled pixel stand for the
        // thumbnail, wherever scaling puts it.
        QVERIFY(ContentFixture::writePicture(folder + "/free/Dust-01.png", FilmFixture::filled(20, 20, kDirtPixel)));
        CoResource::setResourcePath(mRoot.path());
    }

    void cleanupTestCase()
    {
        // The path is static state of CoResource and would otherwise still name the temporary
        // folder after mRoot has removed it.
        CoResource::setResourcePath(QString());
    }

    void titles()
    {
        EditorFilmDirtWidget tab(nullptr);
        tab.enter(ActionProperty(), true);
        QStringList names;
        for (const auto &cell : tab.list()->listWidget()->cells)
            names << cell.name;
        // The first cell is "none" and is skipped. The titles are the keys without their first
        // four characters, in the order of the category's prefixes: "dust-01" gives "-01", then
        // "dst-01" gives "01".
        QCOMPARE(names.mid(1), (QStringList{"-01", "01"}));
    }

    // The thumbnails are lightened into the upper tones and opaque, inverted for black.
    void lightenedPixels_data()
    {
        QTest::addColumn<QRgb>("source");
        QTest::addColumn<bool>("black");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("light") << QRgb(qRgb(0, 255, 100)) << false << QRgb(qRgb(128, 255, 177));
        // Inversion comes after lightening: 0, 255, 100 becomes 128, 255, 177, and 255 minus each
        // gives 127, 0, 78.
        QTest::newRow("black") << QRgb(qRgb(0, 255, 100)) << true << QRgb(qRgb(127, 0, 78));
        QTest::newRow("transparent") << QRgb(qRgba(0, 0, 0, 0)) << false << QRgb(qRgb(128, 128, 128));
    }

    void lightenedPixels()
    {
        QFETCH(QRgb, source);
        QFETCH(bool, black);
        QFETCH(QRgb, expected);
        QImage picture(2, 1, QImage::Format_ARGB32);
        picture.fill(source);
        // Reads the second pixel, so converting only the first one would not pass. The expected
        // values have alpha 255, which also checks that a transparent source comes out opaque.
        QCOMPARE(EditorFilmDirtItemDelegate::lighten(picture, black).pixel(1, 0), expected);
    }

    // Black has its own amount: 40 at first, and what the user set comes back on
    // each return; white and gray share the other. The thumbnails follow black.
    void amountsAndThumbnailsByColour()
    {
        Driven<EditorFilmDirtWidget> t;
        t.tab.enter(ActionProperty(), true);
        QVERIFY(t.settle(1));
        const int dust = t.indexOfFile("Dust-01.png");
        QCOMPARE(paintedCell(t.tab, dust), qRgb(128, 255, 177));
        // Read from the tab instead of written as a number, so the test holds whatever amount the
        // tab starts with.
        const double light = t.tab.amountSlider()->value();

        clickType(t.tab, EditorFilmDirtWidget::Black);
        QCOMPARE(t.tab.amountSlider()->value(), 40.0);
        QVERIFY(t.tab.isBlack());
        QCOMPARE(paintedCell(t.tab, dust), qRgb(127, 0, 78));
        t.tab.amountSlider()->setValue(30);
        clickType(t.tab, EditorFilmDirtWidget::Gray);
        QCOMPARE(t.tab.amountSlider()->value(), light);
        QCOMPARE(paintedCell(t.tab, dust), qRgb(128, 255, 177));
        // Set under gray and read back under white below, with a visit to black between them:
        // black must return to its 30 and leave the shared 65 alone.
        t.tab.amountSlider()->setValue(65);
        clickType(t.tab, EditorFilmDirtWidget::Black);
        QCOMPARE(t.tab.amountSlider()->value(), 30.0);
        clickType(t.tab, EditorFilmDirtWidget::White);
        QCOMPARE(t.tab.amountSlider()->value(), 65.0);
        // Entering accounts for the first run; all the colour clicks and amount changes since then
        // add just one more.
        QVERIFY(t.settle(2));
    }

    // The keys of the action by colour and shadow.
    void actionByColour_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<QVariantMap>("expected");
        // "expected" lists only the keys a row cares about, while "passes" tells whether the
        // action has the separate "blendlight" and "blenddark" keys, as it does in the rows with
        // shadow.
        QTest::addColumn<bool>("passes");
        QTest::newRow("gray with shadow")
            << int(EditorFilmDirtWidget::Gray) << true
            << QVariantMap{{"blend", "exclusion"}, {"blendlight", "exclusion"}, {"blenddark", "colorburn"},
                           {"invert", false}, {"type", 2}, {"shadow", true}}
            << true;
        QTest::newRow("gray") << int(EditorFilmDirtWidget::Gray) << false
                              << QVariantMap{{"blend", "exclusion"}, {"invert", false}, {"shadow", false}} << false;
        QTest::newRow("black") << int(EditorFilmDirtWidget::Black) << false
                               << QVariantMap{{"blend", "multiply"}, {"invert", true}, {"type", 3}} << false;
        QTest::newRow("white") << int(EditorFilmDirtWidget::White) << false
                               << QVariantMap{{"blend", "screen"}, {"invert", false}, {"type", 1}} << false;
        QTest::newRow("white with shadow")
            << int(EditorFilmDirtWidget::White) << true
            << QVariantMap{{"blend", "screen"}, {"blendlight", "screen"}, {"blenddark", "multiply"}} << true;
    }

    void actionByColour()
    {
        QFETCH(int, type);
        QFETCH(bool, shadow);
        QFETCH(QVariantMap, expected);
        QFETCH(bool, passes);
        Driven<EditorFilmDirtWidget> t;
        t.tab.enter(ActionProperty(), true);
        QVERIFY(t.settle(1));
        t.click(t.indexOfFile("dst-01.png"));
        clickType(t.tab, type);
        // A click toggles, so this relies on the box being clear after entering; the plain gray
        // row checks that with its "shadow" of false.
        if (shadow)
            QTest::mouseClick(t.tab.shadowBox(), Qt::LeftButton);
        QVERIFY(t.settle(2));
        const ActionProperty action = t.tab.actionProperty();
        QCOMPARE(action.value("mode"), QVariant("Dirt"));
        QCOMPARE(action.value("path").toString(), t.pathOf(t.indexOfFile("dst-01.png")));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(action.value(it.key()), it.value());
        // The loop above sees only the listed keys, so the rows without shadow need this to prove
        // that both keys are absent.
        QCOMPARE(action.contains("blendlight"), passes);
        QCOMPARE(action.contains("blenddark"), passes);
        QCOMPARE(t.last("type"), QVariant(type));
        QVERIFY(t.tab.canHandle(action));
    }

    // A black step checks black and inverts the thumbnails, but the amount is the
    // step's; a type that is no colour leaves the button and clears black.
    void restoreABlackStep()
    {
        Driven<EditorFilmDirtWidget> t;
        t.tab.enter(ActionProperty(), true);
        QVERIFY(t.settle(1));
        const int dust = t.indexOfFile("Dust-01.png");
        // 70 differs from the 40 that a click on black would bring, so the slider shows which of
        // the two won.
        t.tab.enter(ActionProperty("Film", {{"mode", "Dirt"}, {"path", t.pathOf(dust)}, {"type", 3},
                                            {"opacity", 70}, {"shadow", true}, {"stretch", false}}),
                    true);
        QVERIFY(t.tab.typeGroup()->button(EditorFilmDirtWidget::Black)->isChecked());
        QCOMPARE(t.tab.amountSlider()->value(), 70.0);
        QVERIFY(t.tab.shadowBox()->isChecked());
        QCOMPARE(t.tab.list()->selectedIndex(), dust);
        QCOMPARE(paintedCell(t.tab, dust), qRgb(127, 0, 78));
        QVERIFY(t.settle(2));
        QCOMPARE(t.last("invert"), QVariant(true));

        // No button has the id 9, so the group keeps black checked while isBlack() turns false.
        // The thumbnails go by isBlack(), not by the checked button, and return to the plain
        // lightened colour.
        t.tab.enter(ActionProperty("Film", {{"mode", "Dirt"}, {"path", t.pathOf(dust)}, {"type", 9}}), false);
        QVERIFY(!t.tab.isBlack());
        QVERIFY(t.tab.typeGroup()->button(EditorFilmDirtWidget::Black)->isChecked());
        QCOMPARE(paintedCell(t.tab, dust), qRgb(128, 255, 177));
    }
};

LV_TEST_CLASS(TstDirtTab)
#include "tst_dirttab.moc"
