/*
 * Plays a user choosing frames: simulated clicks on the list of the EditorFramePropWidget lead to
 * requests to its generator, and the finished frame ends up on the EditorImageItem. FramePageRig
 * ties page, item and view together over a small frames folder, while the list test builds its own
 * page without a view. What a click does at once is compared directly, and what depends on a
 * finished frame is waited for. The background test also goes the other way, from the state of the
 * item back into the controls.
 */
#include "LvTest.h"

#include "CoBrushButton.h"
#include "CoColorButton.h"
#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoSlider.h"
#include "EditorFrameEngine.h"
#include "EditorFrameGenerator.h"
#include "EditorFramePropWidget.h"
#include "EditorImageItem.h"
#include "FrameFixture.h"
#include "GraphicsView.h"

#include <QApplication>
#include <QStackedWidget>

namespace {

using FrameFixture::Root;

// A stretch template with its drawing and the given further lines.
QString framePageTemplate(const Root &root, const QString &relative, const QByteArray &lines = QByteArray())
{
    // The drawing takes the path of the template up to its last dot, so "free/plain-01.frt" gets
    // "free/plain-01.svg". The further lines follow type=stretch in the template file.
    const QString stem = relative.left(relative.lastIndexOf(QLatin1Char('.')));
    root.write(stem + QStringLiteral(".svg"),
               FrameFixture::svg("0 0 200 100", "<rect width='200' height='100' fill='#0000ff'/>"));
    return root.write(relative, "type=stretch\n" + lines);
}

// Sets the program-wide testing flag for one scope. The destructor puts the old value back even
// when a failed QCOMPARE returns early, so one data row cannot change the next.
class FramePageTestingFlag
{
public:
    // The member initialiser runs before the body, so mWas holds the value from before the change.
    explicit FramePageTestingFlag(bool on) : mWas(CoSettings::isTesting()) { CoSettings::setTesting(on); }
    ~FramePageTestingFlag() { CoSettings::setTesting(mWas); }

private:
    bool mWas;
};

// A 320 x 240 photo in frame mode with its view and the page over it, shown, over a
// frames folder with three templates of one category.
struct FramePageRig {
    // The order of the members matters: the files are written before the page exists, and the
    // page, which is given pointers to item and view, is declared last and so destroyed first.
    Root root;
    QString plain = framePageTemplate(root, "free/plain-01.frt", "margin=0 0 0 0\n");
    QString filled = framePageTemplate(root, "free/plain-02.frt", "margin=10 10 10 10\nbackground=fill\n");
    QString drawn = framePageTemplate(root, "free/plain-03.frt", "margin=20 10 20 10\n");
    // This file beside plain-03.frt is what gives that template a background, as its own lines
    // name none. The background test relies on it.
    QString drawnBackground =
        root.write("free/plain-03-b.svg", FrameFixture::svg("0 0 10 10", "<rect width='10' height='10'/>"));
    QString ini = root.write("category.ini", "[p]\ntitle = Plain\nprefix = plain\n");
    GraphicsView view;
    EditorImageItem item;
    EditorFramePropWidget page{&item, &view};

    FramePageRig()
    {
        QImage photo(320, 240, QImage::Format_ARGB32_Premultiplied);
        photo.fill(Qt::red);
        item.setImage(photo);
        item.setDecorationMode(3);
        page.load();
        page.resize(420, 520);
        page.show();
        // Mouse clicks need a window that is really shown. QVERIFY would only return from the
        // constructor and let the test go on with a half-built rig, so a failure ends the run
        // here.
        if (!QTest::qWaitForWindowExposed(&page))
            qFatal("the frames page is not shown");
    }
    template<typename T> T *control(const char *name) { return LvTest::child<T>(&page, name); }
    void click(const QString &file, bool doubleClick = false)
    {
        FrameFixture::clickCell(page.frameList(), file, doubleClick);
    }
};

class TstFramePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void list_data()
    {
        QTest::addColumn<bool>("testing");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("groups");
        // The mix covers several rules: upper case in "pro/Classic-02.FRT" still sorts between
        // classic-01 and classic-03, the .svg gives no entry of its own, and the category Modern,
        // which has no template, must not appear as an empty group.
        const QStringList files{"free/classic-03.frt", "pro/Classic-02.FRT", "free/classic-01.frt",
                                "free/classic-01.svg", "free/wood-01.frt", "test/test-02.frt", "test/test-01.frt"};
        // Templates of one prefix from both folders come out as one sorted run; the
        // test folder shows only while testing, as the first group.
        QTest::newRow("testing off") << false << files
                                     << QStringList{"Classic:classic-01,classic-02,classic-03", "Wood:wood-01"};
        QTest::newRow("testing on") << true << files
                                    << QStringList{"test:test-01,test-02", "Classic:classic-01,classic-02,classic-03",
                                                   "Wood:wood-01"};
    }

    void list()
    {
        QFETCH(bool, testing);
        QFETCH(QStringList, files);
        QFETCH(QStringList, groups);
        // The flag is set before the page is made and loaded, since both the test group and the
        // visible names depend on it.
        const FramePageTestingFlag flag(testing);
        Root root;
        root.write("category.ini", "[c]\ntitle = Classic\nprefix = classic\n[w]\ntitle = Wood\nprefix = wood\n"
                                   "[m]\ntitle = Modern\nprefix = modern\n");
        for (const QString &file : files)
            root.write(file, "type=stretch\n");
        EditorImageItem item;
        EditorFramePropWidget page(&item, nullptr);
        page.load();
        QCOMPARE(FrameFixture::listedGroups(page.frameList()), groups);
        QCOMPARE(page.frameList()->listWidget()->nameVisible, testing);
        QCOMPARE(page.frameList()->listWidget()->groupVisible, testing);
        // The groups above give the name in lower case, but the cell is found under the path as
        // the file is really written.
        QVERIFY(FrameFixture::cellOf(page.frameList(), root.frames() + "/pro/Classic-02.FRT") >= 0);
    }

    void clicks()
    {
        FramePageRig rig;
        QSignalSpy requested(rig.page.generator(), &EditorFrameGenerator::processRequested);
        QSignalSpy accepted(&rig.page, &EditorFramePropWidget::accepted);
        rig.click(rig.drawn);
        // The request is counted right after the click, without waiting: one click asks once, for
        // the whole image rectangle, and does not accept the page. Only the frame itself arrives
        // later.
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), rig.drawn);
        QCOMPARE(requested.at(0).at(1).toRectF(), rig.item.imageRect());
        QCOMPARE(accepted.count(), 0);
        QVERIFY(LvTest::waitFor([&] { return rig.item.frameFile() == rig.drawn; }));
        QCOMPARE(rig.item.frameSelectedFile(), rig.drawn);
        QVERIFY(!rig.item.frameImage().isNull());

        rig.click(rig.plain, true);
        QCOMPARE(accepted.count(), 1);
        // Only the last request is compared, so the test leaves open how many requests a double
        // click makes.
        QCOMPARE(requested.last().at(0).toString(), rig.plain);
        QVERIFY(LvTest::waitFor([&] { return rig.item.frameFile() == rig.plain; }));
    }

    // While A's frame is made, B waits and C replaces it: the item ends with C.
    void quickChoices()
    {
        FramePageRig rig;
        QSignalSpy generated(rig.page.generator(), &EditorFrameGenerator::generated);
        rig.click(rig.plain);
        rig.click(rig.filled);
        rig.click(rig.drawn);
        QVERIFY(LvTest::waitFor([&] { return generated.count() >= 2; }));
        // Gives a third result time to arrive, so that the count of two means the waiting choice
        // was really dropped.
        QTest::qWait(100);
        QCOMPARE(generated.count(), 2);
        QCOMPARE(generated.at(1).at(0).toString(), rig.drawn);
        QCOMPARE(rig.item.frameFile(), rig.drawn);
        QVariantMap expected;
        // With rendering off the engine fills in the geometry alone, which serves as the reference
        // for what the item took over.
        EditorFrameEngine::instance()->image(rig.drawn, rig.item.imageRect(), false, expected);
        QCOMPARE(rig.item.frameRect(), expected.value("frameRect").toRectF());
        // The photo spans -160, -120 to 160, 120. Margins of 20 and 10 leave a window of 160 x 80
        // in the 200 x 100 drawing, so the scale is 2 across and 3 down; the frame then reaches
        // out by 40 and 30 on each side.
        QCOMPARE(rig.item.frameRect(), QRectF(-200, -150, 400, 300));
        QCOMPARE(rig.item.backgroundFile(), expected.value("backgroundFile").toString());
    }

    void background()
    {
        FramePageRig rig;
        // Tells which page of the stack is in front. It is read straight after each click, so the
        // choice must not depend on the frame being finished.
        const auto shown = [&] { return rig.control<QStackedWidget>("frameStack")->currentWidget()->objectName(); };
        rig.click(rig.plain);
        QCOMPARE(shown(), QStringLiteral("emptyPage"));
        rig.click(rig.filled);
        QCOMPARE(shown(), QStringLiteral("backgroundPage"));
        rig.click(rig.drawn);
        QCOMPARE(shown(), QStringLiteral("backgroundPage"));

        auto *transparent = rig.control<CoIconButton>("transparentButton");
        auto *brush = rig.control<CoBrushButton>("brushButton");
        // The second click must leave the button checked: it selects the transparent mode and does
        // not toggle it.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(transparent, Qt::LeftButton);
            QCOMPARE(rig.item.frameBackgroundMode(), 1);
            QVERIFY(transparent->isChecked());
            QVERIFY(!brush->opacitySliderEnabled());
        }
        // A click on the colour button leaves the transparent mode even when no colour is picked.
        // A popup that it opens is closed, as it would take the mouse events that follow.
        QTest::mouseClick(brush->colorButton(), Qt::LeftButton);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QCOMPARE(rig.item.frameBackgroundMode(), 0);
        QVERIFY(!transparent->isChecked());
        QVERIFY(brush->opacitySliderEnabled());

        // The opacity slider writes the brush and holds the canvas in fast mode.
        CoSlider *opacity = brush->opacitySlider();
        QTest::mousePress(opacity, Qt::LeftButton, Qt::NoModifier, opacity->rect().center());
        QVERIFY(rig.view.isFastMode());
        QTest::mouseRelease(opacity, Qt::LeftButton, Qt::NoModifier, opacity->rect().center());
        QVERIFY(!rig.view.isFastMode());
        // The value at the centre of the slider is not fixed here, so the brush is compared with
        // what the slider itself reports.
        QCOMPARE(rig.item.frameBackgroundBrush().opacity(), opacity->value());

        // The item's own state comes back into the controls.
        rig.item.setFrameBackgroundMode(1);
        rig.item.setFrameBackgroundBrush(CoBrush(QColor(4, 5, 6), QString(), 90));
        rig.item.setFrameFile(rig.plain);
        rig.page.updateFromItem();
        QVERIFY(transparent->isChecked());
        QCOMPARE(brush->brush().color(), QColor(4, 5, 6));
        QCOMPARE(rig.page.frameList()->selectedFilePath(), rig.plain);
        QCOMPARE(shown(), QStringLiteral("emptyPage"));
    }
};

} // namespace

LV_TEST_CLASS(TstFramePage)
#include "tst_framepage.moc"
