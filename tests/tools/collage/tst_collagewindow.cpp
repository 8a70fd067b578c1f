// The Collage tab in the program's main window, beside the editor, with camera-sized
// photos: files given beyond its empty regions are named with the reason each was
// left out.
#include "CollageTabFixture.h"

#include "CoLanguage.h"
#include "CoToast.h"
#include "CollageGraphicsItem.h"
#include "CollageWidget.h"
#include "CommTabRegistry.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorBrushMode.h"
#include "EditorObjectMode.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "MainWindow.h"
#include "TestModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace collagewindow {

// A 24-megapixel camera-like JPEG of one colour.
bool writeCameraPhoto(const QString &path, const QColor &colour)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "JPEG", 90);
}

// Whether a region shows colour (as far as JPEG keeps it) in the upper middle of
// its photo, where a photo cut short still has its pixels.
bool regionShows(CollageGraphicsItem *item, int region, const QColor &colour)
{
    const QImage image = item->regionImage(region);
    if (image.isNull())
        return false;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 5);
    return qAbs(c.red() - colour.red()) < 12 && qAbs(c.green() - colour.green()) < 12
           && qAbs(c.blue() - colour.blue()) < 12;
}

// The program's main window with the editor and the collage registered as the
// program registers them, showing the collage with the four-square layout.
struct Program
{
    Program()
    {
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("collage"));
        window = std::make_unique<MainWindow>(false);
        window->resize(1400, 900);
        window->show();
        exposed = QTest::qWaitForWindowExposed(window.get());
        window->showTab(QStringLiteral("collage"));
        collage = qobject_cast<CollageWidget *>(window->tabs().value(QStringLiteral("collage")));
        if (collage)
            collage->graphicsItem()->setTemplate(four.get(), false);
    }

    CollageGraphicsItem *item() const { return collage->graphicsItem(); }
    int photos() const
    {
        int n = 0;
        for (int i = 0; i < item()->regionCount(); ++i)
            n += item()->regionImage(i).isNull() ? 0 : 1;
        return n;
    }
    // Files dropped on the canvas beside the collage, where they fill the empty
    // regions from the first.
    void drop(const QStringList &paths)
    {
        QWidget *port = collage->graphicsView()->viewport();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint at(3, 3);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &drop);
    }
    std::unique_ptr<CollageTemplate> four = CollageTabFixture::fourSquares();
    std::unique_ptr<MainWindow> window;
    CollageWidget *collage = nullptr;
    bool exposed = false;
    QStringList asked;
};

} // namespace collagewindow

class TstCollageWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    const QColor mRed{220, 40, 40};
    const QColor mGreen{40, 190, 60};
    const QColor mBlue{40, 70, 220};

    QString file(const QString &name) const { return mDir + QLatin1Char('/') + name; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(CollageTabFixture::loadCollageBundle());
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        mDir = LvTest::newTempDir(mHolder);
        QVERIFY(LvTest::writeFile(file("empty.jpg"), QByteArray()));
        QVERIFY(LvTest::writeFile(file("notes.jpg"), "a shopping list, not a photo"));
        QVERIFY(collagewindow::writeCameraPhoto(file("cut.jpg"), mRed));
        const QByteArray whole = LvTest::readFile(file("cut.jpg"));
        QVERIFY(LvTest::writeFile(file("cut.jpg"), whole.left(whole.size() / 2)));
        QVERIFY(collagewindow::writeCameraPhoto(file("first.jpg"), mGreen));
        QVERIFY(collagewindow::writeCameraPhoto(file("second.jpg"), mBlue));
        EditorWidget::registerTab();
        EditorBasicMode::registerModule();
        EditorObjectMode::registerModule();
        EditorBrushMode::registerModule();
        CollageWidget::registerTab();
    }

    void init() { CollageTabFixture::resetCollageSettings(); }
    void cleanup() { QApplication::clipboard()->clear(); }

    // Empty, not an image, cut short, then two good photos: what fits is placed in
    // order, the refused files keep no region, and one toast names every file not
    // placed with its reason.
    void filesBeyondTheEmptyRegionsAreNamed_data()
    {
        QTest::addColumn<int>("empty");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("two empty regions")
            << 2
            << QStringList{"3 files were left out:", "empty.jpg: The file is empty.",
                           "notes.jpg: The file is not an image.", "second.jpg: No empty region left.",
                           "cut.jpg is damaged: its lower part is missing."};
        QTest::newRow("one empty region")
            << 1
            << QStringList{"4 files were left out:", "empty.jpg: The file is empty.",
                           "notes.jpg: The file is not an image.", "first.jpg: No empty region left.",
                           "second.jpg: No empty region left.", "cut.jpg is damaged: its lower part is missing."};
    }

    void filesBeyondTheEmptyRegionsAreNamed()
    {
        QFETCH(int, empty);
        QFETCH(QStringList, said);
        collagewindow::Program p;
        QVERIFY(p.exposed && p.collage);
        for (int region = 0; region < 4 - empty; ++region)
            p.item()->loadRegionImage(region, CollageTabFixture::solidPhoto(QColor(250, 250, 250)));
        if (CoToastWidget *bubble = toast())
            bubble->hide();
        p.drop({file("empty.jpg"), file("notes.jpg"), file("cut.jpg"), file("first.jpg"), file("second.jpg")});

        QCOMPARE(p.photos(), 4);
        QVERIFY(collagewindow::regionShows(p.item(), 4 - empty, mRed));
        if (empty == 2)
            QVERIFY(collagewindow::regionShows(p.item(), 3, mGreen));
        QVERIFY(LvTest::waitFor([] { return toast() && toast()->isVisible(); }, 5000));
        QCOMPARE(toast()->currentText().split('\n'), said);
        QCOMPARE(toast()->pendingCount(), 0);
        toast()->hide();
    }
};

LV_TEST_CLASS(TstCollageWindow)
#include "tst_collagewindow.moc"
