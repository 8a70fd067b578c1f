// A tool property widget for the tests (it inverts the picture), the workers and
// mask controls that the base reaches through its hooks, and the hooks set for the
// life of one test.
#pragma once

#include "EditorMaskControl.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "EditorTabDoubles.h"
#include "EditorTopFrame.h"
#include "FilterProcessor.h"
#include "FilterThreadWorkerReq.h"
#include "FilterWorker.h"
#include "GraphicsImageCompareItem.h"
#include "HistogramFrame.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>

namespace PropertyTest {

// Inverts the colours. Runs can be held at a gate, slowed down, or failed: a null
// result with the parameter "fail"; with "failOnGpu" a dispatch of the kernel
// "TestFailOnGpu" comes first, whose OpenCL path fails (the test that asks for it
// registers it).
class InvertWorker : public FilterWorker
{
public:
    std::atomic<int> runs{0};
    std::atomic<int> sleepMs{0};
    // Each run takes one release of the gate before it works (see Gate).
    std::atomic<QSemaphore *> gate{nullptr};
    std::atomic<int> atGate{0};

    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        ++runs;
        ++atGate;
        if (QSemaphore *g = gate.load())
            g->tryAcquire(1, 10000);
        --atGate;
        if (sleepMs > 0)
            QThread::msleep(sleepMs);
        if (parameters.value(QStringLiteral("fail")).toBool())
            return QImage();
        QImage out = image.copy();
        if (parameters.value(QStringLiteral("failOnGpu")).toBool()) {
            FilterThreadWorkerReq req;
            req.name = QStringLiteral("TestFailOnGpu");
            req.setImages(image, out);
            runThreadWorkerY(&req, {}, true, 0, 100);
        }
        out.invertPixels();
        return out;
    }
};

// Holds the worker's runs, one release each, for as long as it lives; at its end
// every held run goes on, also when a test stops half way.
class Gate
{
public:
    explicit Gate(InvertWorker *worker)
        : mWorker(worker)
    {
        mWorker->gate = &mSemaphore;
    }
    ~Gate()
    {
        mWorker->gate = nullptr;
        mSemaphore.release(1000);
        while (mWorker->atGate > 0)
            QThread::msleep(1);
    }
    void release(int runs = 1) { mSemaphore.release(runs); }

private:
    InvertWorker *mWorker;
    QSemaphore mSemaphore;
};

// Counts the pixels whose red is above 128 into bin 255 of channel 0 and the others
// into bin 0, and says when it ran.
class CountingHistogramWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        auto *histogram = static_cast<Histogram *>(parameters.value(QStringLiteral("histogram")).value<void *>());
        if (!histogram)
            return image;
        histogram->reset();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                ++histogram->bins(0)[qRed(image.pixel(x, y)) > 128 ? 255 : 0];
        }
        return image;
    }
};

// Blends through a mask that keeps the filtered image left of "split" (a fraction of
// the width) and the unfiltered source right of it; "fail" gives a null result.
class SplitMaskWorker : public FilterWorker
{
public:
    std::atomic<int> runs{0};

    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        ++runs;
        const QVariantMap mask = parameters.value(QStringLiteral("parameters")).toMap();
        if (mask.value(QStringLiteral("fail")).toBool())
            return QImage();
        const auto *source = static_cast<const QImage *>(parameters.value(QStringLiteral("sourceImagePtr")).value<void *>());
        if (!source || source->size() != image.size())
            return image;
        QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int split = int(mask.value(QStringLiteral("split")).toDouble() * out.width());
        const QImage from = source->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < out.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            const auto *src = reinterpret_cast<const QRgb *>(from.constScanLine(y));
            for (int x = split; x < out.width(); ++x)
                line[x] = src[x];
        }
        return out;
    }
};

// Mask controls over a mask that is shown or not and describes itself by a map.
class TestMaskControl : public EditorMaskControl
{
public:
    using EditorMaskControl::EditorMaskControl;

    QStringList calls;
    bool activated = false;
    QVariantMap parameters{{QStringLiteral("split"), 0.5}};
    int historyAdds = 0;
    bool brushDefault = false;
    bool takesShortcuts = false;
    QImage sourceImage;
    QImage bitmapImage;

    void activate(bool on)
    {
        activated = on;
        Q_EMIT stateChanged(on);
    }

    void setDefaultModeToBrush(bool brush) override { brushDefault = brush; }
    void enter(const QSize &size) override { calls << QStringLiteral("enter:%1x%2").arg(size.width()).arg(size.height()); }
    void leave() override { calls << QStringLiteral("leave"); }
    void compareImage(bool on) override { calls << QStringLiteral("compare:%1").arg(on); }
    bool processShortcut(const QKeySequence &sequence) override
    {
        calls << QStringLiteral("shortcut:") + sequence.toString();
        return takesShortcuts;
    }
    void setSourceImage(const QImage &image) override { sourceImage = image; }
    void setBitmapImage(const QImage &image) override { bitmapImage = image; }
    bool isMaskActivated() const override { return activated; }
    bool isMaskModified() const override { return activated; }
    QVariantMap maskParameters() const override { return parameters; }
    void addMaskToHistory() override { ++historyAdds; }
};

struct WidgetOptions
{
    bool scale = false;
    QSize requested = QSize(-1, -1);
    EditorPropertyWidget::CompareButton compare = EditorPropertyWidget::CompareSplit;
    int moreButtons = 0;
    bool mask = false;
    int maskOptions = 0;
    bool histogram = false;
};

// The test tool: previews the inverted picture, applies it, cancels, and records
// what the base calls.
class InvertWidget : public EditorPropertyWidget
{
public:
    InvertWidget(EditorArea *area, const WidgetOptions &options)
        : EditorPropertyWidget(area)
        , worker(new InvertWorker)
        , mOptions(options)
    {
        adoptWorker(worker);
        auto *more = new QVBoxLayout;
        contentLayout()->addLayout(more);
        contentLayout()->addWidget(content = new QLabel(QStringLiteral("Invert the colours of the photo")));
        for (int i = 0; i < options.moreButtons; ++i)
            addMoreButton(more);
        addCompareButton(options.compare);
        addResetButton();
        addCancelButton();
        addApplyButton();
        connect(applyButton(), &QAbstractButton::clicked, this, [this] { finishPropertyWidget(preview); });
        connect(cancelButton(), &QAbstractButton::clicked, this, [this] { hidePropertyWidget(); });
        setHistogramEnabled(options.histogram);
        if (options.mask)
            setMaskEnabled(true, options.maskOptions);
        setMoreButtonChecked(false, -1);
    }

    InvertWorker *worker;
    QLabel *content = nullptr;
    QStringList calls;
    QImage preview;
    QList<int> results;
    QList<ActionProperty> finishedProperties;
    // Whether the result histogram (bin 255) was drawn when a result arrived.
    QList<bool> histogramBeforeResult;
    QList<QPair<int, bool>> toggled;
    bool cancelablePreviews = false;
    // The parameter that fails the full-size run ("fail", "failOnGpu"); none when empty.
    QString failFinal;
    int level = 1;
    struct SubClose
    {
        EditorPropertyWidget *widget;
        bool accepted;
        ActionProperty property;
        QVariant data;
    };
    QList<SubClose> subCloses;
    // What the widget answered the history's replays.
    QList<QImage> replayAnswers;

    void historyActionFinished(const QImage &image) override
    {
        replayAnswers << image;
        EditorPropertyWidget::historyActionFinished(image);
    }

    void enter() override
    {
        EditorPropertyWidget::enter();
        calls << QStringLiteral("enter");
        prepareSourceImage(mOptions.scale, mOptions.requested);
    }
    void leave() override
    {
        preview = QImage();
        calls << QStringLiteral("leave");
        EditorPropertyWidget::leave();
    }
    QImage currentImage() const override { return preview; }
    void runTask() override
    {
        calls << QStringLiteral("runTask");
        runFilter(sourceImage(), makeProperty(false));
    }
    // A preview run, as a control change starts one.
    void changeControl() { runFilter(sourceImage(), makeProperty(false)); }

    // Makes a widget with these options when a box asks for its id.
    static EditorPropertyBox::WidgetMaker maker(const WidgetOptions &options, QList<InvertWidget *> *made)
    {
        return [options, made](const QString &id, EditorArea *area) -> EditorPropertyWidget * {
            if (!id.startsWith(QLatin1String("Invert")))
                return nullptr;
            auto *widget = new InvertWidget(area, options);
            widget->setObjectName(id);
            widget->setTitle(id, id == QLatin1String("InvertHelp") ? QStringLiteral("invert") : QString());
            if (made)
                made->append(widget);
            return widget;
        };
    }

protected:
    ActionProperty makeProperty(bool finalRun) override
    {
        ActionProperty property(QStringLiteral("Invert"), QStringLiteral("Invert"),
                                {{QStringLiteral("level"), level}});
        if (finalRun && !failFinal.isEmpty())
            property[failFinal] = true;
        return property;
    }
    void onSourceImagePrepared() override
    {
        calls << QStringLiteral("prepared");
        if (isSubMode() && !subModeActionProperty().parameters().isEmpty())
            level = subModeActionProperty().value(QStringLiteral("level")).toInt();
        runFilter(sourceImage(), makeProperty(false));
    }
    void onFilterStarted(const QImage &image, ActionProperty property, bool isPreview) override
    {
        calls << (isPreview ? QStringLiteral("started:preview") : QStringLiteral("started:full"));
        filterProcessor()->processImage(worker, image, property, cancelablePreviews && isPreview ? 1 : 0, 0, 100);
    }
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override
    {
        calls << QStringLiteral("finished:%1").arg(filterResult);
        results << filterResult;
        finishedProperties << property;
        histogramBeforeResult << (histogramFrame()->histogramWidget()->barFraction(0, 255) > 0);
        if (!image.isNull()) {
            preview = image;
            setPreviewImage(image);
        }
        if (isTaskRun(property))
            taskFinished();
    }
    void onMoreButtonToggled(int index, bool checked) override { toggled << qMakePair(index, checked); }
    void onSubPropertyWidgetClosed(EditorPropertyWidget *widget, bool accepted, const ActionProperty &property,
                                   const QVariant &data) override
    {
        subCloses << SubClose{widget, accepted, property, data};
    }

private:
    WidgetOptions mOptions;
};

// The hooks of one test: the box's maker of test widgets, and optionally the
// histogram worker, the mask blend worker and the mask controls. The program's own
// makers come back when it ends, for the test classes that run after it.
class Hooks
{
public:
    explicit Hooks(const WidgetOptions &options = WidgetOptions())
    {
        // The mask area's own controls stand aside; withMask puts test ones in.
        // The test's widgets have no histogram or mask worker but those withHistogram
        // and withMask give them.
        mMaskControl = EditorMaskControl::setMaker(nullptr);
        mHistogram = EditorPropertyWidget::setHistogramWorkerMaker(nullptr);
        mMaskWorker = EditorPropertyWidget::setMaskWorkerMaker(nullptr);
        mWidget = EditorPropertyBox::setWidgetMaker([this, options](const QString &id, EditorArea *area) {
            ++makerCalls;
            return InvertWidget::maker(options, &widgets)(id, area);
        });
    }
    ~Hooks()
    {
        EditorPropertyBox::setWidgetMaker(std::move(mWidget));
        EditorPropertyWidget::setHistogramWorkerMaker(std::move(mHistogram));
        EditorPropertyWidget::setMaskWorkerMaker(std::move(mMaskWorker));
        EditorMaskControl::setMaker(std::move(mMaskControl));
    }
    void withHistogram()
    {
        EditorPropertyWidget::setHistogramWorkerMaker([] { return new CountingHistogramWorker; });
    }
    void withMask()
    {
        EditorPropertyWidget::setMaskWorkerMaker([this] {
            auto *worker = new SplitMaskWorker;
            maskWorkers << worker;
            return worker;
        });
        EditorMaskControl::setMaker([this](EditorArea *, QWidget *parent) {
            auto *control = new TestMaskControl(parent);
            maskControls << control;
            return control;
        });
    }

    int makerCalls = 0;
    QList<InvertWidget *> widgets;
    QList<SplitMaskWorker *> maskWorkers;
    QList<TestMaskControl *> maskControls;

private:
    EditorPropertyBox::WidgetMaker mWidget;
    EditorPropertyWidget::WorkerMaker mHistogram;
    EditorPropertyWidget::WorkerMaker mMaskWorker;
    EditorMaskControl::Maker mMaskControl;
};

// One editor tab with the test tools in its property box and test modes in the
// given slots; open() loads a photo.
struct Editor
{
    explicit Editor(const WidgetOptions &options = WidgetOptions(),
                    const QList<int> &modeSlots = {EditorTopFrame::BasicMode})
        : modes(modeSlots)
        , hooks(options)
    {
    }
    // A toast of one test must not answer for the next.
    ~Editor()
    {
        if (::toast())
            ::toast()->hide();
    }
    void open(const QImage &photo = EditorTest::picture(10)) { window.open(photo); }
    EditorArea *area() const { return window.area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    HistoryManager *history() const { return area()->historyManager(); }
    InvertWidget *widget(const QString &id = QStringLiteral("Invert")) const
    {
        return static_cast<InvertWidget *>(box()->propertyWidget(id));
    }
    // Shows the tool and waits for its first preview.
    InvertWidget *show(const QString &id = QStringLiteral("Invert"))
    {
        box()->showPropertyWidget(id);
        InvertWidget *w = widget(id);
        if (w)
            LvTest::waitFor([&] { return !w->results.isEmpty(); });
        return w;
    }
    GraphicsImageCompareItem::DisplayMode previewMode() const { return area()->previewItem()->displayMode(); }

    EditorTest::ModeSlots modes;
    Hooks hooks;
    EditorTest::Window window;
};

// Waits until the widget's processor has nothing left to answer: no run of the
// widget, no internal request, no overlay.
inline bool settled(EditorArea *area, InvertWidget *widget)
{
    return LvTest::waitFor([&] {
        return !widget->isInternalRequestPending() && !widget->isFinalRun() && !area->isWaiting()
               && !widget->isTaskRunning();
    });
}

inline int invertedRed(int red)
{
    return 255 - red;
}

} // namespace PropertyTest
