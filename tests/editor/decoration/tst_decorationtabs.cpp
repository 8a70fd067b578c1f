// The decoration's tabs over one image item: which tab an item opens on, the
// decoration mode each tab puts in force, choices that come back when a tab is
// used again, double clicks that finish, and lists loaded once.
#include "LvTest.h"

#include "CoImageListWidget.h"
#include "EditorBorderPropWidget.h"
#include "EditorDecorationPropWidget.h"
#include "EditorFramePropWidget.h"
#include "EditorImageItem.h"
#include "EditorShapeListWidget.h"
#include "EditorShapePropWidget.h"
#include "FrameFixture.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QStackedWidget>

namespace {

using FrameFixture::Root;

// Every shape file gets this same square, so the tests tell shapes apart by their path and never
// by their look.
const QByteArray kTabsSquare = FrameFixture::svg("0 0 10 10", "<rect width='10' height='10' fill='#000'/>");

// Writes a frame as a pair with one stem: "free/plain-01.frt" also yields "free/plain-01.svg". The
// returned path is that of the .frt, which is what the item and the list report as the chosen
// frame.
QString tabsTemplate(const Root &root, const QString &relative)
{
    const QString stem = relative.left(relative.lastIndexOf(QLatin1Char('.')));
    root.write(stem + QStringLiteral(".svg"),
               FrameFixture::svg("0 0 200 100", "<rect width='200' height='100' fill='#0000ff'/>"));
    return root.write(relative, "type=stretch\nmargin=10 10 10 10\n");
}

// A photo with its view and the tabs over it, shown and loaded, over two frame
// templates and two shapes.
struct TabsRig {
    // Members are built in this order: the folder, then the files in it, then the widgets that
    // list them. The tabs hold pointers to the item and the view, so they stay last and are
    // destroyed first.
    Root root;
    QString firstFrame = tabsTemplate(root, "free/plain-01.frt");
    QString secondFrame = tabsTemplate(root, "free/plain-02.frt");
    QString frameIni = root.write("category.ini", "[p]\ntitle = Plain\nprefix = plain\n");
    QString heart = root.writeShape("free/heart.svg", kTabsSquare);
    QString star = root.writeShape("free/star.svg", kTabsSquare);
    // Prefixes decide what is listed: "heart" also takes in the heart-02.svg that listsLoadOnce
    // adds later, as "plain" does for plain-03.
    QString shapeIni = root.writeShape("category.ini", "[a]\ntitle = A\nprefix = heart, star\n");
    GraphicsView view;
    EditorImageItem item;
    EditorDecorationPropWidget tabs{&item, &view};

    TabsRig()
    {
        // The size matters to bordersChangesOnlyTheMode: 5 % of the shorter side, 240, is 12
        // pixels.
        QImage photo(320, 240, QImage::Format_ARGB32_Premultiplied);
        photo.fill(Qt::red);
        item.setImage(photo);
        tabs.resize(420, 700);
        tabs.show();
        // A QVERIFY here would only leave the constructor and let the test run on with a
        // half-built rig, so the run is aborted instead.
        if (!QTest::qWaitForWindowExposed(&tabs))
            qFatal("the decoration tabs are not shown");
        tabs.load();
    }
    void clickTab(int tab) { QTest::mouseClick(tabs.tabButton(tab), Qt::LeftButton); }
    CoImageListWidget *frames() const { return tabs.framePage()->frameList(); }
    CoImageListWidget *shapes() const { return tabs.shapePage()->shapeList(); }
    // Polls for the image as well as the path, since the path can match before the picture is
    // there. False means the wait ran out.
    bool frameIs(const QString &file)
    {
        return LvTest::waitFor([&] { return item.frameFile() == file && !item.frameImage().isNull(); });
    }
};

class TstDecorationTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void undecoratedOpensFrames()
    {
        TabsRig r;
        r.tabs.updateFromItem();
        QVERIFY(r.tabs.tabButton(EditorDecorationPropWidget::FramesTab)->isChecked());
        QCOMPARE(r.tabs.currentTab(), int(EditorDecorationPropWidget::FramesTab));
        // No tab was clicked: updateFromItem alone sets the mode and picks the first template.
        QCOMPARE(r.item.decorationMode(), 3);
        QVERIFY(r.frameIs(r.firstFrame));
    }

    // A shape item opens on Shapes with its selected shape, else its applied one.
    void shapeItemOpensShapes_data()
    {
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("shown");
        // Both are set and differ, so this row shows that the selected shape wins over the applied
        // one.
        QTest::newRow("selected shape") << "heart" << "star" << "star";
        QTest::newRow("no selected shape") << "star" << "" << "star";
        // With neither file set, the list falls back to its first shape.
        QTest::newRow("no shape") << "" << "" << "heart";
    }
    void shapeItemOpensShapes()
    {
        QFETCH(QString, applied);
        QFETCH(QString, selected);
        QFETCH(QString, shown);
        TabsRig r;
        // An empty name must stay an empty path; otherwise it would become "/free/.svg" under the
        // shapes folder and count as a choice.
        auto file = [&](const QString &name) {
            return name.isEmpty() ? QString() : r.root.shapes() + QStringLiteral("/free/") + name + ".svg";
        };
        // The item is filled before updateFromItem, which takes the tab and the selection from it.
        r.item.setDecorationMode(2);
        r.item.setShapeFile(file(applied));
        r.item.setShapeSelectedFile(file(selected));
        r.tabs.updateFromItem();
        QVERIFY(r.tabs.tabButton(EditorDecorationPropWidget::ShapesTab)->isChecked());
        QCOMPARE(r.tabs.currentTab(), int(EditorDecorationPropWidget::ShapesTab));
        QCOMPARE(r.item.decorationMode(), 2);
        QCOMPARE(r.shapes()->filePath(), file(shown));
        // The shape shown is also written back: in the first row heart was applied and star
        // replaces it.
        QCOMPARE(r.item.shapeFile(), file(shown));
    }

    // Each tab's choice stays in the item while another tab is used.
    void choicesComeBack()
    {
        TabsRig r;
        r.tabs.updateFromItem();
        // The second template, because the first is preselected anyway and its return would prove
        // nothing.
        FrameFixture::clickCell(r.frames(), r.secondFrame);
        QVERIFY(r.frameIs(r.secondFrame));

        r.clickTab(EditorDecorationPropWidget::ShapesTab);
        QCOMPARE(r.item.decorationMode(), 2);
        // The first visit to Shapes applies the first shape without a click.
        QCOMPARE(r.item.shapeFile(), r.heart);
        FrameFixture::clickCell(r.shapes(), r.star);
        QCOMPARE(r.item.shapeFile(), r.star);

        r.clickTab(EditorDecorationPropWidget::FramesTab);
        QCOMPARE(r.item.decorationMode(), 3);
        // The item and the list are checked separately, as either could fall back to the first
        // template alone.
        QVERIFY(r.frameIs(r.secondFrame));
        QCOMPARE(r.frames()->filePath(), r.secondFrame);

        r.clickTab(EditorDecorationPropWidget::ShapesTab);
        QCOMPARE(r.item.shapeFile(), r.star);
        QCOMPARE(r.shapes()->filePath(), r.star);
    }

    // Borders puts the border in force as it stands in the item.
    void bordersChangesOnlyTheMode()
    {
        TabsRig r;
        // The border is stored while the mode is 3, so the tab click has values to preserve that
        // were not in force.
        r.item.setBorderType(QStringLiteral("margin"));
        r.item.setMargins(QMargins(5, 5, 5, 5), QStringLiteral("%"));
        r.item.setDecorationMode(3);
        r.tabs.updateFromItem();
        // The frame must have loaded before its bounds are taken, or there would be nothing to
        // compare the border with.
        QVERIFY(r.frameIs(r.firstFrame));
        const QRectF framed = r.item.boundingRect();
        r.clickTab(EditorDecorationPropWidget::BordersTab);
        QCOMPARE(r.tabs.currentTab(), int(EditorDecorationPropWidget::BordersTab));
        QCOMPARE(r.item.decorationMode(), 1);
        QCOMPARE(r.item.borderType(), QStringLiteral("margin"));
        QCOMPARE(r.item.margins(), QMargins(5, 5, 5, 5));
        QCOMPARE(r.item.frameFile(), r.firstFrame);
        // 5 % of the shorter side on each side.
        QCOMPARE(r.item.boundingRect().size(), QSizeF(320 + 2 * 12, 240 + 2 * 12));
        // Shows that the frame's bounds differ from the border's, so the size above can only come
        // from the mode switch.
        QVERIFY(r.item.boundingRect() != framed);
    }

    void doubleClicksFinish()
    {
        TabsRig r;
        r.tabs.updateFromItem();
        // The spy sits on the tabs, so a double click has to travel from the page's list up to
        // them. Counts add up over the test.
        QSignalSpy accepted(&r.tabs, &EditorDecorationPropWidget::accepted);
        FrameFixture::clickCell(r.frames(), r.secondFrame, true);
        QCOMPARE(accepted.count(), 1);
        r.clickTab(EditorDecorationPropWidget::ShapesTab);
        FrameFixture::clickCell(r.shapes(), r.star, true);
        QCOMPARE(accepted.count(), 2);
        r.clickTab(EditorDecorationPropWidget::BordersTab);
        for (QAbstractButton *button : r.tabs.borderPage()->findChildren<QAbstractButton *>()) {
            // The _type property picks out the border type buttons from the page's other buttons;
            // hidden ones cannot be clicked.
            if (button->property("_type").isValid() && button->isVisible())
                QTest::mouseDClick(button, Qt::LeftButton);
        }
        // Still two: a double click on a border type does not finish.
        QCOMPARE(accepted.count(), 2);
    }

    void listsLoadOnce()
    {
        TabsRig r;
        const int frames = r.frames()->listWidget()->cells.size();
        const int shapes = r.shapes()->listWidget()->cells.size();
        QCOMPARE(frames, 2);
        QCOMPARE(shapes, 2);
        // Both new files match the existing prefixes, so a second read of the folders would raise
        // each count to 3.
        tabsTemplate(r.root, "free/plain-03.frt");
        r.root.writeShape("free/heart-02.svg", kTabsSquare);
        r.tabs.load();
        QCOMPARE(r.frames()->listWidget()->cells.size(), frames);
        QCOMPARE(r.shapes()->listWidget()->cells.size(), shapes);
        // A new widget reads the folders as they are now.
        EditorImageItem item;
        // The tabs can be built and loaded without a view and with an item that has no photo.
        EditorDecorationPropWidget fresh(&item, nullptr);
        fresh.load();
        QCOMPARE(fresh.framePage()->frameList()->listWidget()->cells.size(), 3);
        QCOMPARE(fresh.shapePage()->shapeList()->listWidget()->cells.size(), 3);
    }
};

} // namespace

LV_TEST_CLASS(TstDecorationTabs)
#include "tst_decorationtabs.moc"
