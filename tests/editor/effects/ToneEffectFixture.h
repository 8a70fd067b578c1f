#pragma once

// The tone and grain panels in an editor tab with the basic mode, opened from the
// tool catalogue; optionally with a stand-in worker that can hold its runs.

#include "EditorTabDoubles.h"

#include "../kernels/KernelHarness.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "CoWaitingWidget.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorSideFrame.h"
#include "EditorToneEffectPanels.h"
#include "FilterWorker.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMutex>
#include <QSemaphore>

#include <atomic>
#include <memory>

namespace ToneEffectFixture {

// Records the parameters of every run (without the base's "_" keys) and answers
// the source with its colours inverted; while held, each run waits for a release,
// and a run cancelled meanwhile answers nothing.
class HeldWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        QVariantMap kept = parameters;
        for (const QString &key : parameters.keys())
            if (key.startsWith(QLatin1Char('_')))
                kept.remove(key);
        {
            QMutexLocker lock(&mMutex);
            mRuns.append(kept);
        }
        if (held) {
            // The busy overlay shows its progress, and its cancel button, once a
            // run reports some.
            progressChanged(10);
            gate.acquire();
        }
        if (isAborted())
            return QImage();
        QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
        out.invertPixels(QImage::InvertRgb);
        return out;
    }
    QList<QVariantMap> runs() const
    {
        QMutexLocker lock(&mMutex);
        return mRuns;
    }
    int runCount() const { return runs().size(); }

    std::atomic<bool> held{false};
    QSemaphore gate;

private:
    mutable QMutex mMutex;
    QList<QVariantMap> mRuns;
};

template <class Panel>
class WithHeldWorker : public Panel
{
public:
    explicit WithHeldWorker(EditorArea *area)
        : Panel(area)
        , stand(new HeldWorker)
    {
        this->setWorker(stand);
    }
    HeldWorker *stand;
};

// Opaque random pixels.
inline QImage opaquePicture(int w, int h, quint32 seed)
{
    QImage image = KernelHarness::randomPremultiplied(w, h, seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            KernelHarness::setAt(image, x, y, KernelHarness::at(image, x, y) | 0xff000000u);
    return image;
}

// The basic mode in an editor tab with a photo; with held, the tool's panel runs
// a HeldWorker for the fixture's life.
template <class Panel>
struct ToneEditor
{
    ToneEditor(const QString &tool, const QImage &picture, bool held)
        : id(tool)
    {
        if (held) {
            titleKey = EditorPropertyFactory::titleKey(id);
            className = EditorPropertyFactory::className(id);
            constructor = EditorPropertyFactory::constructor(id);
            EditorPropertyFactory::remove(id);
            EditorPropertyFactory::add(id, titleKey, QStringLiteral("Held") + id,
                                       [this](EditorArea *area) -> EditorPropertyWidget * {
                                           auto *panel = new WithHeldWorker<Panel>(area);
                                           stand = panel->stand;
                                           return panel;
                                       });
        }
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<EditorTest::Window>(QSize(1200, 800));
        window->open(picture);
    }
    ~ToneEditor()
    {
        if (stand) {
            stand->held = false;
            stand->gate.release(100);
        }
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
        if (constructor) {
            EditorPropertyFactory::remove(id);
            EditorPropertyFactory::add(id, titleKey, className, constructor);
        }
    }
    EditorArea *area() const { return window->area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    Panel *panel() const { return qobject_cast<Panel *>(box()->propertyWidget(id)); }
    // Clicks the catalogue's button; the panel once it is open (its first run may
    // still be under way).
    Panel *open()
    {
        CoIconButton *button = area()->sideFrame()->toolButton(id);
        if (!button || button->isHidden())
            return nullptr;
        button->click();
        Panel *p = panel();
        return p && LvTest::waitFor([&] { return p->isActive(); }) ? p : nullptr;
    }
    // Opens and waits for the first preview.
    Panel *openShown()
    {
        Panel *p = open();
        return p && LvTest::waitFor([&] { return !p->currentImage().isNull(); }, 30000) ? p : nullptr;
    }
    // The cancel button of the busy overlay, clicked once it shows.
    bool clickOverlayCancel()
    {
        CoIconButton *cancel = nullptr;
        const bool shown = LvTest::waitFor([&] {
            for (CoIconButton *b : window->waiting->findChildren<CoIconButton *>())
                if (b->isVisible())
                    cancel = b;
            return cancel != nullptr;
        });
        if (!shown)
            return false;
        cancel->click();
        return true;
    }
    int undoCount() const { return area()->historyManager()->undoCount(); }

    QString id;
    QString titleKey;
    QString className;
    EditorPropertyFactory::Constructor constructor;
    HeldWorker *stand = nullptr;
    std::unique_ptr<EditorTest::Window> window;
};

// The parameters of the panel's last finished run, without the base's "_" keys.
inline QVariantMap lastSent(const EditorPropertyWidget *panel)
{
    QVariantMap p = panel->lastActionProperty().parameters();
    for (const QString &key : p.keys())
        if (key.startsWith(QLatin1Char('_')))
            p.remove(key);
    return p;
}

// Parameters without the "seed" that an effect drawing random numbers records
// with each run (a new one every run); *seeded tells whether a positive one was there.
inline QVariantMap unseeded(QVariantMap p, bool *seeded = nullptr)
{
    const QVariant seed = p.take(QStringLiteral("seed"));
    if (seeded)
        *seeded = seed.userType() == QMetaType::Int && seed.toInt() > 0;
    return p;
}

// The menu the preset button opens, as a user clicks it.
inline QMenu *openPresets(EditorAdjustWidget *panel)
{
    QTest::mouseClick(panel->presetButton(), Qt::LeftButton);
    LvTest::waitFor([&] { return panel->presetMenu() && panel->presetMenu()->isVisible(); });
    return panel->presetMenu();
}

// A press and release on the slider's groove at fraction x of its width.
inline void clickGroove(CoSliderBox *box, double x)
{
    CoSlider *slider = box->sliderWidget();
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(int(slider->width() * x), slider->height() / 2));
}

} // namespace ToneEffectFixture
