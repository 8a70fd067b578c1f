// The preview pane: held-back bursts of requests, results of superseded requests,
// the cross-fade and where a picture is drawn.
#include "LvTest.h"

#include "CoWaitingWidget.h"
#include "ThumbnailView.h"

#include <QSignalSpy>
#include <QTimer>

namespace {

// Records what the pane asks its loader for; results can be handed in directly.
class RecordingView : public ThumbnailView
{
public:
    using ThumbnailView::onImageLoaded;
    QStringList requests;
    qint64 now = 1000000;
    bool forward = false; // on to the real loader

    RecordingView() { setClock([this] { return now; }); }

protected:
    void requestLoad(const QString &path) override
    {
        requests << path;
        if (forward)
            ThumbnailView::requestLoad(path);
    }
};

IMG::Image solid(const QSize &size, QRgb color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    IMG::Image picture;
    picture.setQImage(image);
    return picture;
}

QImage render(QWidget *widget)
{
    QImage shot(widget->size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    widget->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    return shot;
}

class TstThumbnailView : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;

    QString picture(const QString &name, QRgb color)
    {
        const QString path = mDir + QLatin1Char('/') + name;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(color);
        return image.save(path) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mHolder); }

    // Requests at 0, 100 and 200 ms after a pause: the first is loaded at once (its
    // late result is dropped), the second never, the third when the delay has
    // passed after it.
    void burstLoadsOnlyTheLast()
    {
        RecordingView view;
        view.forward = true;
        QSignalSpy loaded(&view, &ThumbnailView::loaded);
        const QString a = picture("a.png", qRgb(255, 0, 0));
        const QString b = picture("b.png", qRgb(0, 255, 0));
        const QString c = picture("c.png", qRgb(0, 0, 255));

        view.setImagePath(a);
        QCOMPARE(view.requests, QStringList{a});
        view.now += 100;
        view.setImagePath(b);
        view.now += 100;
        view.setImagePath(c);
        QCOMPARE(view.requests, QStringList{a});
        auto *timer = view.findChild<QTimer *>();
        QVERIFY(timer && timer->isActive() && timer->isSingleShot());
        QCOMPARE(timer->interval(), 500);
        QCOMPARE(view.imagePath(), c);

        QVERIFY(LvTest::waitFor([&] { return loaded.count() > 0; }));
        QCOMPARE(view.requests, (QStringList{a, c}));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toString(), c);
        const IMG::Image image = loaded.at(0).at(1).value<IMG::Image>();
        QCOMPARE(image.qImage().pixelColor(20, 15), QColor(0, 0, 255));
        QTest::qWait(100);
        QCOMPARE(loaded.count(), 1);

        // After a pause longer than the delay the next request goes out at once.
        view.now += 501;
        view.setImagePath(b);
        QCOMPARE(view.requests.last(), b);
        QVERIFY(!timer->isActive());
    }

    // A result for a path that is no longer wanted changes nothing; an unreadable
    // file still reports, with a null picture, and the pane fades to empty.
    void supersededAndUnreadable()
    {
        RecordingView view;
        view.forward = true;
        view.setImagePath(mDir + "/wanted.png");
        QSignalSpy loaded(&view, &ThumbnailView::loaded);
        view.onImageLoaded(mDir + "/old.png", solid(QSize(5, 5), qRgb(9, 9, 9)), QSize(5, 5));
        QCOMPARE(loaded.count(), 0);
        QVERIFY(view.currentImage().isNull());

        const QString missing = mDir + "/missing.png";
        view.now += 1000;
        view.setImagePath(missing);
        QVERIFY(LvTest::waitFor([&] { return loaded.count() > 0; }));
        QCOMPARE(loaded.at(0).at(0).toString(), missing);
        QVERIFY(loaded.at(0).at(1).value<IMG::Image>().isNull());
        QVERIFY(view.currentImage().isNull());
    }

    // A picture that arrives mid-fade takes the outgoing one on from its level.
    void fadeContinuesFromItsLevel()
    {
        RecordingView view;
        view.resize(100, 100);
        view.setImagePath("a");
        view.onImageLoaded("a", solid(QSize(100, 100), qRgb(200, 0, 0)), QSize());
        QCOMPARE(view.opacity(), 0.0f);
        view.setOpacity(0.5f); // half-way into the fade-in of a
        // Not a burst: b is asked for at once (a burst would ask again when its
        // timer ends, and the waiting overlay of that request would cover the view).
        view.now += 1000;
        view.setImagePath("b");
        view.onImageLoaded("b", solid(QSize(100, 100), qRgb(0, 0, 200)), QSize());
        QCOMPARE(view.previousImage().qImage().pixel(0, 0), qRgb(200, 0, 0));
        QCOMPARE(view.opacity(), 0.0f);
        // a fades out from 0.5: at the start of b's fade it shows at half strength.
        const QColor start = render(&view).pixelColor(50, 50);
        QVERIFY2(qAbs(start.red() - 100) <= 3 && start.blue() <= 3, qPrintable(start.name()));

        // Half-way: a at a quarter, b at half over it.
        view.setOpacity(0.5f);
        const QColor middle = render(&view).pixelColor(50, 50);
        QVERIFY2(qAbs(middle.red() - 25) <= 4 && qAbs(middle.blue() - 100) <= 4, qPrintable(middle.name()));

        // The fade ends with the outgoing picture dropped and b alone on screen.
        QVERIFY(LvTest::waitFor([&] { return view.previousImage().isNull(); }, 3000));
        QCOMPARE(view.opacity(), 1.0f);
        QCOMPARE(render(&view).pixelColor(50, 50), QColor(0, 0, 200));

        view.clear();
        QVERIFY(view.currentImage().isNull());
        QVERIFY(LvTest::waitFor([&] { return view.previousImage().isNull(); }, 3000));
        QCOMPARE(render(&view).pixelColor(50, 50), QColor(Qt::black));
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("smaller: unscaled, centred") << QSize(100, 80) << QRect(100, 60, 100, 80);
        QTest::newRow("wider: fitted") << QSize(600, 100) << QRect(0, 75, 300, 50);
        QTest::newRow("taller: fitted") << QSize(100, 400) << QRect(125, 0, 50, 200);
    }
    void placement()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        RecordingView view;
        view.resize(300, 200);
        view.setImagePath("p");
        view.onImageLoaded("p", solid(picture, qRgb(255, 255, 255)), QSize());
        view.setOpacity(1.0f);
        const QImage shot = render(&view);
        QCOMPARE(shot.pixel(drawn.topLeft()), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(drawn.bottomRight()), qRgb(255, 255, 255));
        if (drawn.left() > 0)
            QCOMPARE(shot.pixel(drawn.left() - 1, drawn.center().y()), qRgb(0, 0, 0));
        if (drawn.top() > 0)
            QCOMPARE(shot.pixel(drawn.center().x(), drawn.top() - 1), qRgb(0, 0, 0));
        if (drawn.right() < 299)
            QCOMPARE(shot.pixel(drawn.right() + 1, drawn.center().y()), qRgb(0, 0, 0));
        if (drawn.bottom() < 199)
            QCOMPARE(shot.pixel(drawn.center().x(), drawn.bottom() + 1), qRgb(0, 0, 0));
    }

    // A press reports a click and is left to the parent as well; a load that takes a
    // while shows the busy overlay, which goes when the picture arrives.
    void clickAndOverlay()
    {
        QWidget parent;
        int parentPresses = 0;
        struct Filter : QObject
        {
            int *count;
            explicit Filter(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::MouseButtonPress)
                    ++*count;
                return false;
            }
        } filter(&parentPresses);
        parent.installEventFilter(&filter);
        auto *view = new RecordingView;
        view->setParent(&parent);
        view->resize(100, 100);
        parent.resize(100, 100);
        QSignalSpy clicked(view, &ThumbnailView::clicked);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(parentPresses, 1);

        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        view->setImagePath("slow");
        CoWaitingWidget *waiting = view->waitingWidget();
        QVERIFY(waiting->isActive());
        QVERIFY(LvTest::waitFor([&] { return waiting->isVisible(); }, 3000));
        view->onImageLoaded("slow", solid(QSize(4, 4), qRgb(1, 2, 3)), QSize());
        QVERIFY(!waiting->isActive());
        QVERIFY(!waiting->isVisible());
    }
};

} // namespace

LV_TEST_CLASS(TstThumbnailView)
#include "tst_thumbnailview.moc"
