#include "LvTest.h"

#include "CoIconButton.h"
#include "CoResource.h"
#include "ImageZoomView.h"
#include "ImageZoomViewDelegate.h"
#include "ImageZoomViewLoader.h"
#include "ZoomViewFixture.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>

using ZoomViewFixture::showDecoded;

namespace {

QString clip(const QString &name)
{
    return PreviewDouble::clip(name);
}

QPropertyAnimation *animationOf(const ImageZoomView &view, const char *property)
{
    for (QPropertyAnimation *animation : view.findChildren<QPropertyAnimation *>()) {
        if (animation->propertyName() == property)
            return animation;
    }
    qFatal("no animation of %s", property);
    return nullptr;
}

bool sameColor(QRgb a, const QColor &b, int tolerance = 2)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace

class TstImageZoomView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath())); }
    void init() { PreviewDouble::install(); }
    void cleanup() { PreviewDouble::uninstall(); }

    void scaleTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("smart");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("fit");
        QTest::addColumn<int>("maximum");
        // 760 / 4000 and 560 / 3000 inside the 20-pixel margins; never enlarged by
        // smart fit, but filling the view by fit screen.
        QTest::newRow("large") << "4000x3000" << 1867 << 933 << 2000 << 20000;
        QTest::newRow("small") << "200x100" << 10000 << 5000 << 40000 << 60000;
    }
    void scaleTable()
    {
        QFETCH(QString, name);
        QFETCH(int, smart);
        QFETCH(int, minimum);
        QFETCH(int, fit);
        QFETCH(int, maximum);
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, name));
        QCOMPARE(view.fitSmartScale(), smart);
        QCOMPARE(view.minScale(), minimum);
        QCOMPARE(view.fitScale(), fit);
        QCOMPARE(view.maxScale(), maximum);
        QCOMPARE(view.scale(), smart); // the view starts at smart fit
        QCOMPARE(view.fitMode(), int(ImageZoomView::FitSmart));
    }

    // At 100 % a 200 x 100 image is drawn centred in 800 x 600, from (300, 250).
    void smallImageIsCentred()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, "200x100"));
        QCOMPARE(view.scale(), 10000);
        const QImage shot = view.grab().toImage();
        const QColor color = PreviewDouble::colorOf("200x100");
        QVERIFY(sameColor(shot.pixel(300, 250), color));
        QVERIFY(sameColor(shot.pixel(499, 349), color));
        QVERIFY(!sameColor(shot.pixel(299, 250), color));
        QVERIFY(!sameColor(shot.pixel(300, 249), color));
        QVERIFY(!sameColor(shot.pixel(500, 349), color));
        QVERIFY(!sameColor(shot.pixel(499, 350), color));

        view.setSelected(true);
        const QImage selected = view.grab().toImage();
        QVERIFY(sameColor(selected.pixel(400, 5), QColor(66, 162, 227)));
        QVERIFY(sameColor(selected.pixel(400, 594), QColor(66, 162, 227)));
    }

    // The stored mode is reported while the scale is less than 10 % below its scale.
    void fitModeTolerance()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, "4000x3000"));
        const int smart = view.fitSmartScale();
        view.setScale(qRound(smart * 0.905));
        QCOMPARE(view.fitMode(), int(ImageZoomView::FitSmart));
        view.setScale(qRound(smart * 0.9));
        QCOMPARE(view.fitMode(), -1);
        view.setScale(smart + 1);
        QCOMPARE(view.fitMode(), -1);
    }

    void animatedScaleLimits()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, "4000x3000"));
        QSignalSpy scaled(&view, &ImageZoomView::scaleChanged);
        QPropertyAnimation *animation = animationOf(view, "animationScale");
        view.setScaleAnimated(view.scale());
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(view.animationScale(), 0);
        QVERIFY(!view.isFastMode());

        view.setScaleAnimated(99999);
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QCOMPARE(animation->endValue().toInt(), 20000);
        QVERIFY(view.isFastMode());
        QVERIFY(LvTest::waitFor([&] { return view.animationScale() == 0; }));
        QCOMPARE(view.scale(), 20000);
        QVERIFY(!view.isFastMode());
        QCOMPARE(scaled.last().at(0).toInt(), 20000);
        // Zoomed in by the centre: the clip is the view's size about the old centre.
        const QRectF clip = view.clipRect();
        QCOMPARE(clip.size(), QSizeF(400, 300));
        QVERIFY(qAbs(clip.center().x() - 2000) <= 2 && qAbs(clip.center().y() - 1500) <= 2);
    }

    void transitionEffects()
    {
        ImageZoomView view;
        QCOMPARE(view.transitionEffect(), QStringLiteral("fade"));
        view.setTransitionEffect(QStringLiteral("Fade"));
        view.setTransitionEffect(QStringLiteral("zoom"));
        QCOMPARE(view.transitionEffect(), QStringLiteral("fade"));
        view.setTransitionEffect(QStringLiteral("slide"));
        QCOMPARE(view.transitionEffect(), QStringLiteral("slide"));
        QVERIFY(!view.toggleTransitionEffect());
        QCOMPARE(view.transitionEffect(), QStringLiteral("none"));
        QVERIFY(view.toggleTransitionEffect());
        QCOMPARE(view.transitionEffect(), QStringLiteral("slide"));
        QCOMPARE(ImageZoomView::transitionEffectList(), QStringList({"none", "slide", "fade"}));
        QCOMPARE(ImageZoomView::fixTransitionEffect(QStringLiteral("zoom")), QStringLiteral("fade"));
        QCOMPARE(ImageZoomView::fixTransitionEffect(QStringLiteral("none")), QStringLiteral("none"));
        view.setTransitionDuration(900);
        QCOMPARE(view.transitionDuration(), 900);
        view.setTransitionDuration(0);
        QCOMPARE(view.transitionDuration(), 350);
    }

    // The same path again shows without transition; a new image during a slide
    // goes on from the present progress in the same direction, from 0 in the other.
    void transitionDirections()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        view.setTransitionEffect(QStringLiteral("slide"));
        view.setTransitionDuration(100000);
        QPropertyAnimation *transition = animationOf(view, "transition");
        view.loadImages({clip("4000x3000a"), clip("4000x3000b"), clip("4000x3000c"), clip("4000x3000d")});
        QVERIFY(showDecoded(view, "4000x3000a"));
        QCOMPARE(transition->state(), QAbstractAnimation::Stopped);
        view.setImagePath(clip("4000x3000a"), 1);
        QCOMPARE(transition->state(), QAbstractAnimation::Stopped);

        QVERIFY(LvTest::waitFor([&] { return !view.loader()->imageData(clip("4000x3000d")).loading; }));
        view.setImagePath(clip("4000x3000b"), -1);
        QCOMPARE(transition->state(), QAbstractAnimation::Running);
        QCOMPARE(view.imagePath(), clip("4000x3000b"));
        view.setTransition(0.4);
        view.setImagePath(clip("4000x3000c"), -1);
        QCOMPARE(transition->startValue().toDouble(), 0.4);
        QCOMPARE(view.imagePath(), clip("4000x3000c"));
        view.setTransition(0.3);
        view.setImagePath(clip("4000x3000d"), 1);
        QCOMPARE(transition->startValue().toDouble(), 0.0);
    }

    // Half-way through a slide from the right the old image has moved half the view
    // to the left and the new one stands in the right half; half-way through a fade
    // the new image lies at half opacity over the old.
    void transitionFrames()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        view.setTransitionDuration(100000);
        view.setTransitionEffect(QStringLiteral("slide"));
        const QColor a = PreviewDouble::colorOf("4000x3000a");
        const QColor b = PreviewDouble::colorOf("4000x3000b");
        QVERIFY(showDecoded(view, "4000x3000a"));
        QVERIFY(showDecoded(view, "4000x3000b", -1));
        view.setTransition(0.5);
        QImage shot = view.grab().toImage();
        QVERIFY(sameColor(shot.pixel(200, 300), a));
        QVERIFY(sameColor(shot.pixel(600, 300), b));

        view.setTransitionEffect(QStringLiteral("fade"));
        QVERIFY(showDecoded(view, "4000x3000a", 1));
        view.setTransition(0.5);
        shot = view.grab().toImage();
        const QColor mid((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
        QVERIFY2(sameColor(shot.pixel(400, 300), mid, 3), qPrintable(QColor(shot.pixel(400, 300)).name()));
    }

    // A resize keeps a scale that was a width, height or smart fit on that fit; any
    // other scale keeps its number.
    void resizeKeepsTheFit()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        QVERIFY(showDecoded(view, "4000x3000"));
        view.setScaleToFit(ImageZoomView::FitWidth);
        QVERIFY(LvTest::waitFor([&] { return view.animationScale() == 0; }));
        QCOMPARE(view.scale(), 2000);
        view.resize(1000, 600);
        QCOMPARE(view.scale(), 2500);

        view.setScaleToFit(ImageZoomView::FitSmart);
        QVERIFY(LvTest::waitFor([&] { return view.animationScale() == 0; }));
        view.resize(800, 600);
        QCOMPARE(view.scale(), 1867);

        view.setScale(3000);
        view.resize(1200, 900);
        QCOMPARE(view.scale(), 3000);
    }

    // An image that arrives while the view shows its path is reset to the fit
    // mode's scale and centred; the loading label appears only after 500 ms.
    void arrivingImage()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        PreviewDouble *handler = PreviewDouble::last();
        handler->hold("4000x3000late");
        view.setScaleToFit(ImageZoomView::FitOriginal);
        QSignalSpy current(&view, &ImageZoomView::currentImageChanged);
        QSignalSpy content(&view, &ImageZoomView::contentChanged);
        const QString path = clip("4000x3000late");
        view.loadImages({path});
        view.setImagePath(path, 0);
        QCOMPARE(current.size(), 0);
        QCOMPARE(content.last(), QList<QVariant>({0, 0}));
        QVERIFY(LvTest::waitFor([&] { return handler->started() == 1; }));
        view.setScale(5000);

        auto *label = view.findChild<QLabel *>();
        QVERIFY(label);
        QTest::qWait(300);
        QVERIFY(!label->isVisible());
        QVERIFY(LvTest::waitFor([&] { return label->isVisible(); }, 1000));

        handler->open();
        QVERIFY(current.wait());
        QCOMPARE(current.last().at(0).toString(), path);
        QVERIFY(!current.last().at(1).value<IMG::Image>().isNull());
        QCOMPARE(content.last(), QList<QVariant>({4000, 3000}));
        QCOMPARE(view.scale(), 10000);
        QCOMPARE(view.clipRect(), QRectF(1600, 1200, 800, 600));
        QVERIFY(!label->isVisible());
    }

    // A fitted copy of a large picture is laid out and drawn over the picture's whole
    // size: each part of it lands where that part of the picture belongs, directly or
    // through the reduced copy; zoomed in beyond the copy it wants the full size, which
    // then takes its place with the size unchanged.
    void fittedCopyDrawnOverTheWholeSize_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("wantsFull");
        QTest::newRow("far below the copy, through a reduced copy") << 0.02 << false;
        QTest::newRow("at the copy's own scale") << 0.1 << false;
        QTest::newRow("beyond the copy") << 0.5 << true;
    }
    void fittedCopyDrawnOverTheWholeSize()
    {
        QFETCH(double, scale);
        QFETCH(bool, wantsFull);
        // Quadrants of four colours, 100 x 80 pixels standing for 1000 x 800.
        const auto quadrants = [](const QSize &size) {
            QImage image(size, QImage::Format_RGB32);
            QPainter painter(&image);
            const int w = size.width() / 2;
            const int h = size.height() / 2;
            painter.fillRect(0, 0, w, h, Qt::red);
            painter.fillRect(w, 0, w, h, Qt::green);
            painter.fillRect(0, h, w, h, Qt::blue);
            painter.fillRect(w, h, w, h, Qt::yellow);
            return image;
        };
        ImageZoomViewDelegate delegate;
        delegate.setImage(QStringLiteral("large.png"), quadrants(QSize(100, 80)), false, false, false,
                          QSize(1000, 800));
        delegate.reduced = true;
        QCOMPARE(delegate.contentWidth, 1000);
        QCOMPARE(delegate.contentHeight, 800);
        QCOMPARE(delegate.wantsFullSize(scale, 1.0), wantsFull);

        // The whole picture drawn at the scale; far below the copy the reduced copy
        // is made as the view makes it.
        const QRect source(0, 0, 1000, 800);
        const QRect target(0, 0, int(1000 * scale), int(800 * scale));
        QImage canvas(target.size(), QImage::Format_RGB32);
        canvas.fill(Qt::black);
        for (int pass = 0; pass < 2; ++pass) {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const double wanted = delegate.draw(&painter, source, target, scale, 1.0);
            if (wanted <= 0)
                break;
            delegate.cacheScale = wanted;
            delegate.cacheImage = delegate.image.scaled(QSize(int(1000 * wanted), int(800 * wanted)),
                                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        const int w = canvas.width();
        const int h = canvas.height();
        QVERIFY(sameColor(canvas.pixel(w / 4, h / 4), Qt::red, 8));
        QVERIFY(sameColor(canvas.pixel(3 * w / 4, h / 4), Qt::green, 8));
        QVERIFY(sameColor(canvas.pixel(w / 4, 3 * h / 4), Qt::blue, 8));
        QVERIFY(sameColor(canvas.pixel(3 * w / 4, 3 * h / 4), Qt::yellow, 8));

        // The full size comes: the size, scale and clip stay; nothing more is wanted.
        delegate.layout(500, 400);
        delegate.setScale(int(scale * 10000), 500, 400, -1, -1, nullptr, nullptr);
        const QRectF clip = delegate.clipRect;
        const int before = delegate.scale;
        delegate.setPixels(quadrants(QSize(1000, 800)));
        QCOMPARE(delegate.contentWidth, 1000);
        QCOMPARE(delegate.scale, before);
        QCOMPARE(delegate.clipRect, clip);
        QVERIFY(!delegate.wantsFullSize(scale, 1.0));
        QVERIFY(delegate.cacheImage.isNull());
    }

    // A failed image shows the failure icon and reports an empty content; a path never
    // asked of the loader shows nothing and is reported at once.
    void failedAndUnknownImages()
    {
        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        auto *icon = view.findChild<CoIconButton *>(QStringLiteral("failedIcon"));
        QVERIFY(icon);
        QSignalSpy current(&view, &ImageZoomView::currentImageChanged);
        QSignalSpy content(&view, &ImageZoomView::contentChanged);

        view.loadImages({clip("fail")});
        view.setImagePath(clip("fail"), 0);
        QVERIFY(current.wait());
        QVERIFY(current.last().at(1).value<IMG::Image>().isNull());
        QVERIFY(icon->isVisible());
        QCOMPARE(content.last(), QList<QVariant>({0, 0}));
        QCOMPARE(icon->pos(), QPoint((800 - icon->width()) / 2, (600 - icon->height()) / 2));
        auto *text = view.findChild<QLabel *>(QStringLiteral("failedText"));
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), QObject::tr("msg/failedtoload"));

        current.clear();
        view.setImagePath(clip("never"), 0);
        QCOMPARE(current.size(), 1);
        QCOMPARE(current.first().at(0).toString(), clip("never"));
        QVERIFY(current.first().at(1).value<IMG::Image>().isNull());
        QVERIFY(!icon->isVisible());
        QVERIFY(!text->isVisible());
        QVERIFY(!view.findChild<QLabel *>()->isVisible());
    }

    // A photo that decodes damaged (cut short) shows the failure look with a text
    // that says so, not its made-up grey part; its value still travels with the
    // information panes' facts. A whole photo afterwards shows as usual.
    void damagedPhotoShowsAsDamaged()
    {
        QTemporaryDir dir;
        QImage noisy(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x)
                noisy.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
        const QString whole = dir.filePath("whole.jpg");
        QVERIFY(noisy.save(whole, "JPEG", 90));
        const QString cut = dir.filePath("cut.jpg");
        QVERIFY(LvTest::writeFile(cut, LvTest::readFile(whole).left(int(QFileInfo(whole).size() / 2))));

        ImageZoomView view;
        ZoomViewFixture::prepare(view, 800, 600);
        auto *icon = view.findChild<CoIconButton *>(QStringLiteral("failedIcon"));
        auto *text = view.findChild<QLabel *>(QStringLiteral("failedText"));
        QSignalSpy current(&view, &ImageZoomView::currentImageChanged);
        view.loadImages({cut, whole});
        view.setImagePath(cut, 0);
        QVERIFY(LvTest::waitFor([&] { return !current.isEmpty(); }, 10000));
        const IMG::Image image = current.last().at(1).value<IMG::Image>();
        QVERIFY(image.isDamaged());
        QCOMPARE(image.originalSize(), QSize(400, 300));
        QCOMPARE(view.contentWidth(), 0);
        QVERIFY(icon->isVisible());
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(), QObject::tr("msg/damagedfile"));
        // Under the icon, centred.
        QVERIFY(text->y() > icon->geometry().bottom());
        QVERIFY(qAbs(text->geometry().center().x() - icon->geometry().center().x()) <= 1);

        current.clear();
        QVERIFY(LvTest::waitFor([&] { return !view.loader()->imageData(whole).loading; }, 10000));
        view.setImagePath(whole, 0);
        QVERIFY(LvTest::waitFor([&] { return view.contentWidth() == 400; }));
        QVERIFY(!icon->isVisible());
        QVERIFY(!text->isVisible());
    }

    // Far larger than its view (or a view not laid out), an image still gets scales
    // of at least 1, and zooming, dragging and the wheel work on them.
    void scalesNeverReachZero_data()
    {
        QTest::addColumn<QSize>("viewSize");
        QTest::newRow("narrower than the margins") << QSize(30, 600);
        QTest::newRow("not laid out") << QSize(0, 0);
    }
    void scalesNeverReachZero()
    {
        QFETCH(QSize, viewSize);
        ImageZoomView view;
        view.setBounceMode(ImageZoomView::BounceTurn, ImageZoomView::Bounce);
        view.resize(viewSize);
        QVERIFY(showDecoded(view, "30000x100"));
        QVERIFY(view.fitSmartScale() >= 1);
        QVERIFY(view.minScale() >= 1);
        QVERIFY(view.fitScale() >= 1);
        QVERIFY(view.scale() >= 1);
        view.startOverScroll();
        view.scrollView(-50, 0);
        view.scrollView(50, 3);
        view.stopOverScroll();
        QVERIFY(view.processKeyPress(Qt::Key_Down));
        view.setScale(0);
        QCOMPARE(view.scale(), view.minScale());
        const QRectF clip = view.clipRect();
        QVERIFY(qIsFinite(clip.x()) && qIsFinite(clip.width()) && qIsFinite(view.overScroll().x()));
        QVERIFY(clip.x() >= 0 && clip.right() <= 30000.0);
    }
};

LV_TEST_CLASS(TstImageZoomView)
#include "tst_imagezoomview.moc"
