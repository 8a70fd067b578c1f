// The curves panel of the batch editor's curve step, driven as the batch and the
// user drive it: its saved state, the chain of runs on showing (a reduced copy only
// for a photo beyond the screen limit), the amount, the fitted zoom that the wheel
// cannot change, the channels and their histograms, the curve history buttons,
// compare, and its entry in the panel registry.
#include "EditorTabDoubles.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "Curve.h"
#include "EditorCurveFrame.h"
#include "EditorCurvePanel.h"
#include "EditorImageItem.h"
#include "EditorPanelRegistry.h"
#include "FilterCurveWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerSet.h"
#include "GraphicsImageItem.h"
#include "GraphicsView.h"
#include "HistogramFrame.h"
#include "Lut.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QScrollBar>
#include <QSemaphore>
#include <QWheelEvent>

#include <atomic>

namespace {

// A curve run that waits for a release while held.
class CurvePanelHeldWorker : public FilterCurveWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int start, int end) override
    {
        if (held)
            gate.acquire();
        return FilterCurveWorker::processImage(image, parameters, start, end);
    }
    std::atomic<bool> held{false};
    QSemaphore gate;
};

QImage curvePanelPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 255) / qMax(1, size.width() - 1), (y * 3) & 255, 128));
    return image;
}

Curve curvePanelSCurve()
{
    Curve curve;
    curve.channel(0)->points.insert(64, 40);
    curve.channel(0)->points.insert(192, 215);
    return curve;
}

// The panel over a shown host with a photo in its item; the actions its processor
// finished, in order.
struct CurveHost
{
    explicit CurveHost(const QImage &picture)
    {
        host.resize(1100, 700);
        host.show();
        item.setImage(picture);
        panel = new EditorCurvePanel(&host, QMargins(), 0);
        panel->setImageItem(&item);
        QObject::connect(panel->filterProcessor(), &FilterProcessor::processFinished,
                         [this](const QImage &, const ActionProperty &action, int) { jobs << action.action(); });
    }
    bool idle() const
    {
        return !panel->isTaskRunning() && !panel->displayedImage().isNull() && !jobs.isEmpty()
               && jobs.last() == QLatin1String("HistogramResult");
    }
    bool show()
    {
        panel->showPanel();
        return LvTest::waitFor([this] { return idle(); }, 20000);
    }
    // The next run after a change has finished.
    bool settled(int before)
    {
        return LvTest::waitFor([&] { return jobs.size() >= before + 2 && idle(); }, 20000);
    }
    void clickChannel(int channel)
    {
        QAbstractButton *box = panel->channelGroup()->button(channel);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }
    // A drag on the curve plot from one point to another, as the user pulls the curve.
    void dragCurve(const QPointF &from, const QPointF &to)
    {
        EditorCurveFrame *frame = panel->curveFrame();
        const QRect r = frame->contentsRect();
        auto at = [&](const QPointF &f) {
            return QPoint(r.left() + int(r.width() * f.x()), r.top() + int(r.height() * f.y()));
        };
        QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, at(from));
        QMouseEvent move(QEvent::MouseMove, at(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &move);
        QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, at(to));
    }

    EditorImageItem item;
    QWidget host;
    EditorCurvePanel *panel = nullptr;
    QStringList jobs;
};

class TstCurvePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // An identity curve saves as no curve step whatever the amount; a curve saves
    // with its amount; restore fills in the identity and 100 and starts no run.
    void saveAndRestore()
    {
        CurveHost h(curvePanelPhoto(QSize(160, 100)));
        h.panel->restore({{"amount", 40}});
        QCOMPARE(h.panel->amountBox()->value(), 40.0);
        QCOMPARE(h.panel->save(), QVariantMap());
        const Curve s = curvePanelSCurve();
        h.panel->restore({{"curve", QVariant::fromValue(s)}});
        QCOMPARE(h.panel->amountBox()->value(), 100.0);
        QVERIFY(h.panel->saveButton()->isEnabled());
        QVERIFY(h.panel->resetButton()->isEnabled());
        QVERIFY(!h.panel->undoButton()->isEnabled());
        QVariantMap saved = h.panel->save();
        QCOMPARE(saved.value("curve").value<Curve>(), s);
        QCOMPARE(saved.value("amount").toDouble(), 100.0);
        h.panel->restore({{"curve", QVariant::fromValue(s)}, {"amount", 30}});
        QCOMPARE(h.panel->save().value("amount").toDouble(), 30.0);
        h.panel->restore(QVariantMap());
        QVERIFY(h.panel->curveFrame()->curve().isIdentity());
        QVERIFY(!h.panel->resetButton()->isEnabled());
        QCOMPARE(h.panel->save(), QVariantMap());
        QCoreApplication::processEvents();
        QVERIFY(h.jobs.isEmpty());
        QVERIFY(!h.panel->isTaskRunning());
    }

    // The batch editor finds the panel with both state hooks, which reach save and
    // restore.
    void registered()
    {
        const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(QStringLiteral("CurvePanel"));
        QVERIFY(entry.create && entry.saveState && entry.restoreState);
        QWidget host;
        EditorPanel *panel = entry.create(&host, QMargins(), 0);
        QVERIFY(qobject_cast<EditorCurvePanel *>(panel));
        entry.restoreState(panel, {{"curve", QVariant::fromValue(curvePanelSCurve())}, {"amount", 55}});
        QCOMPARE(entry.saveState(panel).value("amount").toDouble(), 55.0);
    }

    // A photo inside the limit is previewed itself, without a "Scale" run; the curve
    // and its histograms follow. Amount 0 shows the source preview.
    void chainAndAmount()
    {
        const QImage photo = curvePanelPhoto(QSize(300, 200));
        CurveHost h(photo);
        h.panel->restore({{"curve", QVariant::fromValue(curvePanelSCurve())}, {"amount", 100}});
        QVERIFY(h.show());
        QCOMPARE(h.jobs, (QStringList{"HistogramSource", "Curve", "HistogramResult"}));
        QCOMPARE(h.panel->sourcePreview(), photo);
        const Lut lut = curvePanelSCurve().toLut(1.0);
        QVERIFY(h.panel->displayedImage() != photo);
        QCOMPARE(qRed(h.panel->displayedImage().pixel(40, 0)), int(lut.table(0)[qRed(photo.pixel(40, 0))]));
        QCOMPARE(h.panel->previewItem()->image(), h.panel->displayedImage());
        QCOMPARE(h.panel->sourceHistogram().count(0), unsigned(300 * 200));

        const int before = h.jobs.size();
        h.panel->amountBox()->setValue(0);
        QVERIFY(h.settled(before));
        QCOMPARE(h.panel->displayedImage(), h.panel->sourcePreview());
    }

    // A photo beyond the screen limit is reduced first.
    void largePhotoIsScaled()
    {
        CurveHost h(curvePanelPhoto(QSize(6000, 400)));
        QVERIFY(h.show());
        QCOMPARE(h.jobs.first(), QStringLiteral("Scale"));
        QVERIFY(h.panel->sourcePreview().width() < 6000);
        QCOMPARE(h.panel->previewItem()->boundingRect().width(), 6000.0);
    }

    // The zoom is fitted on the first result and on resizes, never above 100 %;
    // later results keep it and the wheel changes nothing.
    void zoomAndWheel()
    {
        CurveHost h(curvePanelPhoto(QSize(120, 80)));
        QVERIFY(h.show());
        GraphicsView *view = h.panel->view();
        QCOMPARE(view->zoom(), 1.0);

        CurveHost big(curvePanelPhoto(QSize(1600, 1200)));
        QVERIFY(big.show());
        GraphicsView *bigView = big.panel->view();
        const double fitted = bigView->zoom();
        QVERIFY(fitted < 1.0);
        const QRectF rect = big.panel->previewItem()->boundingRect();
        QVERIFY(std::abs(fitted - 0.95 * std::min(bigView->width() / rect.width(), bigView->height() / rect.height()))
                < 1e-9);
        // Not refitted by a later result.
        bigView->setZoomRange(0.1, 0.1);
        bigView->setZoom(0.1);
        const int before = big.jobs.size();
        big.panel->amountBox()->setValue(60);
        QVERIFY(big.settled(before));
        QCOMPARE(bigView->zoom(), 0.1);
        // A resize of the view refits.
        bigView->setFixedSize(bigView->width() - 100, bigView->height() - 100);
        QVERIFY(LvTest::waitFor([&] { return bigView->zoom() != 0.1; }));
        QVERIFY(bigView->zoom() < fitted);

        // Room to zoom, so that only the panel keeps the wheel from the view.
        bigView->setZoomRange(0.05, 4.0);
        const double zoom = bigView->zoom();
        const int scrollX = bigView->horizontalScrollBar()->value();
        const int scrollY = bigView->verticalScrollBar()->value();
        const QPointF centre(bigView->viewport()->width() / 2.0, bigView->viewport()->height() / 2.0);
        for (int delta : {120, -120}) {
            QWheelEvent wheel(centre, bigView->viewport()->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(bigView->viewport(), &wheel);
            QWheelEvent plain(centre, bigView->viewport()->mapToGlobal(centre.toPoint()), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(bigView->viewport(), &plain);
        }
        QCOMPARE(bigView->zoom(), zoom);
        QCOMPARE(bigView->horizontalScrollBar()->value(), scrollX);
        QCOMPARE(bigView->verticalScrollBar()->value(), scrollY);
    }

    // Red shows only histogram channel 0, green 1, RGB all three; the curve frame
    // edits the chosen channel.
    void channels()
    {
        CurveHost h(curvePanelPhoto(QSize(200, 120)));
        QVERIFY(h.show());
        HistogramFrame *histogram = h.panel->histogramFrame();
        auto enabled = [&] {
            return QList<bool>{histogram->histogramWidget()->isChannelEnabled(0),
                               histogram->histogramWidget()->isChannelEnabled(1),
                               histogram->histogramWidget()->isChannelEnabled(2)};
        };
        QCOMPARE(enabled(), (QList<bool>{true, true, true}));
        h.clickChannel(1);
        QCOMPARE(h.panel->curveFrame()->channel(), 1);
        QCOMPARE(enabled(), (QList<bool>{true, false, false}));
        h.clickChannel(2);
        QCOMPARE(enabled(), (QList<bool>{false, true, false}));
        h.clickChannel(0);
        QCOMPARE(h.panel->curveFrame()->channel(), 0);
        QCOMPARE(enabled(), (QList<bool>{true, true, true}));
    }

    // Undo and redo wait for steps of the curve frame; reset for a changed channel.
    // While a run is in progress, undo, redo and reset do nothing.
    void historyButtons()
    {
        CurveHost h(curvePanelPhoto(QSize(200, 120)));
        auto *held = new CurvePanelHeldWorker;
        h.panel->filterWorkerSet()->addWorker(QStringLiteral("Curve"), held);
        QVERIFY(h.show());
        QVERIFY(!h.panel->undoButton()->isEnabled());
        QVERIFY(!h.panel->redoButton()->isEnabled());
        QVERIFY(!h.panel->resetButton()->isEnabled());

        int before = h.jobs.size();
        h.dragCurve(QPointF(0.5, 0.5), QPointF(0.5, 0.3));
        QVERIFY(!h.panel->curveFrame()->curve().isIdentity());
        QVERIFY(h.settled(before));
        QVERIFY(h.panel->undoButton()->isEnabled());
        QVERIFY(!h.panel->redoButton()->isEnabled());
        QVERIFY(h.panel->resetButton()->isEnabled());
        const Curve edited = h.panel->curveFrame()->curve();

        held->held = true;
        h.panel->amountBox()->setValue(70);
        QVERIFY(LvTest::waitFor([&] { return h.panel->isTaskRunning(); }));
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(h.panel->undoButton()),
                                        static_cast<QAbstractButton *>(h.panel->resetButton())})
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(h.panel->curveFrame()->curve(), edited);
        held->held = false;
        held->gate.release(10);
        QVERIFY(LvTest::waitFor([&] { return h.idle(); }));

        before = h.jobs.size();
        QTest::mouseClick(h.panel->undoButton(), Qt::LeftButton);
        QVERIFY(h.panel->curveFrame()->curve().isIdentity());
        QVERIFY(h.panel->redoButton()->isEnabled());
        QVERIFY(h.settled(before));
        QCOMPARE(h.panel->displayedImage().size(), h.panel->sourcePreview().size());
    }

    // The compare button, a press on the preview and Space show the source preview
    // and the source histogram while held.
    void compare()
    {
        CurveHost h(curvePanelPhoto(QSize(200, 120)));
        h.panel->restore({{"curve", QVariant::fromValue(curvePanelSCurve())}});
        QVERIFY(h.show());
        const QImage result = h.panel->displayedImage();
        QVERIFY(result != h.panel->sourcePreview());
        GraphicsImageItem *item = h.panel->previewItem();

        QTest::mousePress(h.panel->compareButton(), Qt::LeftButton);
        QCOMPARE(item->image(), h.panel->sourcePreview());
        QTest::mouseRelease(h.panel->compareButton(), Qt::LeftButton);
        QCOMPARE(item->image(), result);

        QWidget *viewport = h.panel->view()->viewport();
        const QPoint centre = viewport->rect().center();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(item->image(), h.panel->sourcePreview());
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(item->image(), result);

        QTest::keyPress(h.panel, Qt::Key_Space);
        QCOMPARE(item->image(), h.panel->sourcePreview());
        QTest::keyRelease(h.panel, Qt::Key_Space);
        QCOMPARE(item->image(), result);
    }
};

} // namespace

LV_TEST_CLASS(TstCurvePanel)
#include "tst_curvepanel.moc"
