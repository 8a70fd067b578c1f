// The textures tab: titles of its files, the cells that show each texture's
// top-left part at its own scale, amount and scale in its action, the restore of a
// stored scale, and the panel that offers the tab only while a texture worker is
// entered.
#include "ContentFixture.h"

#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorFilmPanel.h"
#include "EditorFilmTextureWidget.h"
#include "FilterWorker.h"
#include "FilterWorkerRegistry.h"
#include "TextureImageLoaderDelegate.h"

#include <QPainter>

using ContentFixture::Driven;

namespace TextureTabTest {

// Each pixel says where it lies: red its column, green its row.
QImage textureCoordinates(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x, y, 7, 255));
    return image;
}

// A worker that stands in for the texture worker in the registry.
class TextureTabStandIn : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &, int, int) override { return image; }
};

} // namespace TextureTabTest

using namespace TextureTabTest;

class TstTextureTab : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    QString mFolder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid());
        mFolder = mRoot.path() + "/res/overlay/texture";
        QVERIFY(ContentFixture::writeFolder(mFolder, "[canvas]\ntitle = Canvas\nprefix = canvas\n",
                                            {"free/canvas-fine-01.png", "pro/Canvas.png"}));
        CoResource::setResourcePath(mRoot.path());
    }

    void cleanupTestCase()
    {
        CoResource::setResourcePath(QString());
    }

    void titles()
    {
        EditorFilmTextureWidget tab(nullptr);
        tab.enter(ActionProperty(), true);
        QStringList names;
        for (const auto &cell : tab.list()->listWidget()->cells)
            names << cell.name;
        QCOMPARE(names.mid(1), (QStringList{"Canvas", "Canvas fine 01"}));
    }

    // The cell's picture is the texture's top-left part, unscaled; beyond a small
    // texture it stays transparent; the aspect-keeping modes cut the texture's shape.
    void cellPictures_data()
    {
        QTest::addColumn<QSize>("texture");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("larger texture") << QSize(300, 200) << int(Qt::IgnoreAspectRatio) << QSize(100, 60);
        QTest::newRow("smaller texture") << QSize(50, 40) << int(Qt::IgnoreAspectRatio) << QSize(100, 60);
        QTest::newRow("keep aspect") << QSize(300, 200) << int(Qt::KeepAspectRatio) << QSize(90, 60);
        QTest::newRow("by expanding") << QSize(300, 200) << int(Qt::KeepAspectRatioByExpanding) << QSize(100, 67);
    }

    void cellPictures()
    {
        QFETCH(QSize, texture);
        QFETCH(int, mode);
        QFETCH(QSize, expected);
        QTemporaryDir dir;
        const QString path = dir.path() + "/t.png";
        QVERIFY(textureCoordinates(texture.width(), texture.height()).save(path));
        TextureImageLoaderDelegate delegate;
        const QImage cell = delegate.process(path, QSize(100, 60), mode);
        QCOMPARE(cell.size(), expected);
        QCOMPARE(cell.format(), QImage::Format_ARGB32_Premultiplied);
        for (const QPoint &p : {QPoint(0, 0), QPoint(49, 39), QPoint(50, 40), QPoint(expected.width() - 1, 0)}) {
            const QRgb pixel = cell.pixel(p);
            if (p.x() < texture.width() && p.y() < texture.height())
                QCOMPARE(pixel, qRgba(p.x(), p.y(), 7, 255));
            else
                QCOMPARE(qAlpha(pixel), 0);
        }
        QVERIFY(delegate.process(dir.path() + "/missing.png", QSize(100, 60), mode).isNull());
    }

    // The tab's list shows its cells through the texture painter: a texture smaller
    // than the cell is not stretched over it.
    void listCellsAtTheTexturesScale()
    {
        Driven<EditorFilmTextureWidget> t;
        t.tab.enter(ActionProperty(), true);
        QVERIFY(t.settle(1));
        const QString path = t.pathOf(t.indexOfFile("Canvas.png"));
        const QSize cell(100, 60);
        QImage shown;
        QVERIFY(LvTest::waitFor([&] { return !(shown = t.tab.painter()->loadImage(path, cell)).isNull(); }, 10000));
        QCOMPARE(shown.size(), cell);
        QCOMPARE(qAlpha(shown.pixel(0, 0)), 255);
        QCOMPARE(qAlpha(shown.pixel(50, 40)), 0);
    }

    // The scale travels as a factor, the base is fixed, and the preview uses the
    // hovered or selected texture while the action takes the selected one.
    void actionAndRestore()
    {
        Driven<EditorFilmTextureWidget> t;
        t.tab.enter(ActionProperty(), true);
        QVERIFY(t.settle(1));
        const int fine = t.indexOfFile("canvas-fine-01.png");
        t.click(fine);
        t.tab.scaleSlider()->setValue(150);
        t.tab.amountSlider()->setValue(180);
        QVERIFY(t.settle(2));
        QCOMPARE(t.last("path").toString(), t.pathOf(fine));
        const ActionProperty action = t.tab.actionProperty();
        QCOMPARE(action.action(), QStringLiteral("Texture"));
        QCOMPARE(action.value("mode"), QVariant("Texture"));
        QCOMPARE(action.value("scale").toDouble(), 1.5);
        QCOMPARE(action.value("amount").toDouble(), 180.0);
        QCOMPARE(action.value("base"), QVariant(128));
        QCOMPARE(action.value("name"), QVariant("Canvas fine 01"));
        QVERIFY(!action.contains("transform"));
        QVERIFY(t.tab.canHandle(action));

        t.tab.enter(ActionProperty("Film", {{"mode", "Texture"}, {"path", t.pathOf(1)}, {"scale", 0.75},
                                            {"amount", 20}}),
                    false);
        QCOMPARE(t.tab.scaleSlider()->value(), 75.0);
        QCOMPARE(t.tab.amountSlider()->value(), 20.0);
        QCOMPARE(t.tab.list()->selectedIndex(), 1);
        QVERIFY(t.settle(3));
    }

    // The film panel offers the tab only while the registry holds a texture worker.
    void offeredWithTheWorker()
    {
        const FilterWorkerRegistry::Constructor real = FilterWorkerRegistry::constructor("FilterTextureWorker");
        auto tabsOfPanel = [] {
            QWidget host;
            EditorFilmPanel panel(0, &host, QMargins(), 1);
            int textures = 0;
            for (int i = 0; i < panel.tabCount(); ++i)
                textures += qobject_cast<EditorFilmTextureWidget *>(panel.tab(i)) ? 1 : 0;
            return textures;
        };
        FilterWorkerRegistry::remove("FilterTextureWorker");
        QCOMPARE(tabsOfPanel(), 0);
        FilterWorkerRegistry::add("FilterTextureWorker", [](const QVariant &) { return new TextureTabStandIn; });
        QCOMPARE(tabsOfPanel(), 1);
        FilterWorkerRegistry::remove("FilterTextureWorker");
        if (real)
            FilterWorkerRegistry::add("FilterTextureWorker", real);
    }
};

LV_TEST_CLASS(TstTextureTab)
#include "tst_texturetab.moc"
