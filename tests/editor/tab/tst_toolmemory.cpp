// What the editor holds once tools have been used: a photo opened, twenty tools of
// the catalogue applied one after another with Apply, the photo closed without
// saving. The heap in use afterwards (glibc's own count of allocated bytes, not the
// resident size) stays below one photo's bytes: the tools' widgets and settings stay,
// their pictures go. The same tools used again add next to nothing. So for a brush
// stroke of the brush mode.
#include "EditorTabDoubles.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorBottomFrame.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorFilmLightTab.h"
#include "EditorFilmPanel.h"
#include "EditorPanel.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyWidget.h"
#include "EditorSideFrame.h"
#include "FilterImagePool.h"
#include "FilterProcessor.h"
#include "GraphicsView.h"
#include "HistoryManager.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"

#include <QAbstractSlider>
#include <QMessageBox>

#include <malloc.h>

using namespace EditorTest;

namespace {

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

QImage gradientPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x ^ y) & 0xff);
    }
    return image;
}

EditorPropertyWidget *shownTool(EditorArea *area)
{
    for (EditorPropertyWidget *candidate : area->findChildren<EditorPropertyWidget *>())
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

// The catalogue's button of the tool, its group opened first where it is folded
// away; null when the catalogue has none.
CoIconButton *catalogueButton(Window &w, const QString &id)
{
    EditorSideFrame *side = w.area()->sideFrame();
    CoIconButton *button = side ? side->toolButton(id) : nullptr;
    if (!button || button->isHidden())
        return nullptr;
    for (EditorSideFrame_GroupFrame *group : side->findChildren<EditorSideFrame_GroupFrame *>())
        if (group->isVisible() && !button->isVisible())
            QTest::mouseClick(group->titleButton(), Qt::LeftButton);
    return button;
}

// Opens the tool from the catalogue and applies it; false when it did not apply.
bool applyTool(Window &w, const QString &id)
{
    CoIconButton *button = catalogueButton(w, id);
    if (!button)
        return false;
    const int entries = w.area()->historyManager()->entryCount();
    button->click();
    EditorPropertyWidget *tool = nullptr;
    if (!LvTest::waitFor([&] { return (tool = shownTool(w.area())) != nullptr; }, 10000))
        return false;
    if (!LvTest::waitFor([&] {
            return !tool->isTaskRunning() && !tool->isInternalRequestPending() && tool->applyButton()
                   && tool->applyButton()->isEnabled() && !tool->currentImage().isNull();
        }, 20000)) {
        if (tool->cancelButton())
            tool->cancelButton()->click();
        return false;
    }
    tool->applyButton()->click();
    return LvTest::waitFor([&] { return w.area()->historyManager()->entryCount() == entries + 1 && !tool->isVisible(); },
                           30000);
}

// Opens a tool of one click or of a full-screen panel from the catalogue and, for a
// panel, applies it with Apply once its first preview has run (with its first slider
// moved a step when it applies nothing at its starting values); false when it did
// not apply.
bool applyInstantOrPanel(Window &w, const QString &id)
{
    EditorSideFrame *side = w.area()->sideFrame();
    CoIconButton *button = side ? side->toolButton(id) : nullptr;
    if (!button || button->isHidden())
        return false;
    HistoryManager *history = w.area()->historyManager();
    const int entries = history->entryCount();
    button->click();
    EditorPanel *panel = nullptr;
    if (!LvTest::waitFor([&] { return (panel = EditorPanel::activePanel()) || history->entryCount() > entries; },
                         10000))
        return false;
    if (panel) {
        if (!LvTest::waitFor([&] { return !panel->isTaskRunning(); }, 20000))
            return false;
        if (!LvTest::waitFor([&] { return panel->applyButton()->isEnabled(); }, 1000)) {
            for (QAbstractSlider *slider : panel->findChildren<QAbstractSlider *>()) {
                if (slider->isVisible() && slider->isEnabled()) {
                    slider->setValue(slider->value() + qMax(1, slider->pageStep()));
                    break;
                }
            }
            if (!LvTest::waitFor([&] { return !panel->isTaskRunning() && panel->applyButton()->isEnabled(); },
                                 20000))
                return false;
        }
        panel->applyButton()->click();
    }
    return LvTest::waitFor(
        [&] {
            return history->entryCount() == entries + 1 && !history->isReplaying() && !w.area()->isWaiting()
                   && !EditorPanel::activePanel();
        },
        30000);
}

// The point of the window over the photo's pixel.
QPoint overPhoto(Window &w, const QPoint &pixel)
{
    GraphicsView *view = w.area()->graphicsView();
    const QPoint at = view->mapFromScene(w.area()->imageItem()->imageRect().topLeft() + QPointF(pixel));
    return view->viewport()->mapTo(&w.window, at);
}

// Clicks a button of the bottom bar (undo, redo) and waits for its replay to end.
bool clickHistoryButton(Window &w, const char *name)
{
    auto *button = w.area()->bottomFrame()->findChild<CoIconButton *>(QLatin1String(name));
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    HistoryManager *history = w.area()->historyManager();
    return LvTest::waitFor([&] { return !history->isReplaying() && !w.area()->isWaiting(); }, 60000);
}

} // namespace

class TstToolMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void toolsGiveTheirPicturesBack()
    {
        // Plain adjustments, effects with a centre picker, distortions and tools whose
        // workers cache their stages.
        const QStringList tools = {"Blur",     "Sharpen",      "Vignette",  "Bloom",   "Colorize",
                                   "RemoveColorCast", "HighlightShadow", "AutoLevel", "AutoContrast", "Dehaze",
                                   "MagicColor", "FilmGrain",  "BWAdjust",  "GradientFill", "GradientMap",
                                   "Fisheye",  "Swirl",        "Hdr",       "ZoomBlur", "RadialBlur"};
        EditorBasicMode::registerModule();
        Window w(QSize(1400, 900));
        const QImage picture = gradientPhoto(QSize(2000, 1500));
        const qint64 photoBytes = picture.sizeInBytes();
        // Free buffers of the image pool are a bounded cache of their own.
        FilterImagePool::shared().releaseFree();
        const qint64 start = heapInUse();
        qint64 afterFirst = 0;
        for (int round = 0; round < 2; ++round) {
            for (const QString &id : tools) {
                w.open(picture);
                QVERIFY2(applyTool(w, id), qPrintable(id));
                answerBox(QMessageBox::No);
                w.tab->closeImage();
                QVERIFY(w.area()->qImage().isNull());
            }
            QTest::qWait(50);
            FilterImagePool::shared().releaseFree();
            const qint64 held = heapInUse() - start;
            if (round == 0) {
                afterFirst = held;
                QVERIFY2(held < photoBytes, qPrintable(QString("%1 bytes held").arg(held)));
            } else {
                QVERIFY2(held - afterFirst < photoBytes / 20,
                         qPrintable(QString("%1 bytes more").arg(held - afterFirst)));
            }
        }
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }

    // A closed photo's last pictures go after the close on other threads (the
    // history's release, a worker's last result): the image pool does not keep their
    // buffers, which nothing would take before the next photo.
    void picturesGoingAfterTheCloseAreNotKept()
    {
        EditorBasicMode::registerModule();
        Window w(QSize(1400, 900));
        w.open(gradientPhoto(QSize(4000, 3000)));
        QVERIFY(applyTool(w, QStringLiteral("Blur")));
        // Held here as the release thread holds the history's pictures.
        QImage late = w.area()->qImage();
        answerBox(QMessageBox::No);
        w.tab->closeImage();
        QVERIFY(w.area()->qImage().isNull());
        QTest::qWait(50);
        const qint64 before = heapInUse();
        late = QImage();
        QCOMPARE(FilterImagePool::shared().freeCount(), 0);
        QVERIFY2(before - heapInUse() >= 4000 * 3000 * 4, qPrintable(QString("%1 bytes given back").arg(before - heapInUse())));
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }

    // Apply pressed while the preview of the last change still runs: that preview
    // comes in after the tool has left, and the tool keeps none of its picture once
    // the photo is closed. Both tools preview on the full-size picture.
    void aPreviewAfterApplyIsNotKept_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("denoise") << QStringLiteral("Denoise");
        QTest::newRow("chromatic aberration") << QStringLiteral("ChromaticAberration");
    }

    void aPreviewAfterApplyIsNotKept()
    {
        QFETCH(QString, tool);
        EditorBasicMode::registerModule();
        Window w(QSize(1400, 900));
        const QImage picture = gradientPhoto(QSize(3000, 2000));
        FilterImagePool::shared().releaseFree();
        const qint64 start = heapInUse();
        w.open(picture);
        CoIconButton *button = catalogueButton(w, tool);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        EditorPropertyWidget *panel = shownTool(w.area());
        QVERIFY(panel);
        QVERIFY(LvTest::waitFor([&] {
            return !panel->isTaskRunning() && !panel->isInternalRequestPending() && !panel->currentImage().isNull();
        }, 20000));
        CoSliderBox *box = nullptr;
        for (CoSliderBox *candidate : panel->findChildren<CoSliderBox *>())
            if (!box && candidate->isVisible() && candidate->isEnabled())
                box = candidate;
        QVERIFY(box);
        const int entries = w.area()->historyManager()->entryCount();
        // The arrow key in the number box, then Apply as soon as the change's preview
        // is asked for: the click is queued when the request is made, so it comes
        // before the preview's result however fast the preview runs.
        int lateResults = 0;
        connect(panel->filterProcessor(), &FilterProcessor::processFinished, panel,
                [&] { lateResults += panel->isActive() ? 0 : 1; });
        bool applied = false;
        connect(
            panel->filterProcessor(), &FilterProcessor::processRequested, panel,
            [&] {
                if (!applied && panel->applyButton()->isEnabled()) {
                    applied = true;
                    panel->applyButton()->click();
                }
            },
            Qt::QueuedConnection);
        QTest::keyClick(box->spinBoxWidget(), box->value() < box->maximum() ? Qt::Key_Up : Qt::Key_Down);
        QVERIFY(LvTest::waitFor([&] { return applied; }, 5000));
        QVERIFY(LvTest::waitFor(
            [&] { return w.area()->historyManager()->entryCount() == entries + 1 && !panel->isVisible(); }, 30000));
        answerBox(QMessageBox::No);
        w.tab->closeImage();
        QVERIFY(w.area()->qImage().isNull());
        // Long enough for the last preview to come in.
        QVERIFY(LvTest::waitFor([&] { return !panel->isTaskRunning() && !w.area()->isWaiting(); }, 20000));
        QVERIFY(LvTest::waitFor([&] { return lateResults > 0; }, 5000));
        QTest::qWait(200);
        QVERIFY(panel->currentImage().isNull());
        FilterImagePool::shared().releaseFree();
        const qint64 held = heapInUse() - start;
        QVERIFY2(held < picture.sizeInBytes() / 2, qPrintable(QString("%1 bytes held").arg(held)));
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }

    // A turn or a flip shows its result at the end of a short animation, under the
    // busy overlay. Transform, a flip and Negative applied, two undos and a redo (the
    // flip's), and the photo closed, or replaced by another, while the redo's
    // animation runs (drawn out here, so that a slow machine still closes within
    // it): once it would have ended, the area shows what it was given and no picture
    // of the first photo stays (the free buffers of the image pool aside).
    void photoLeftDuringAnimationKeepsNoPicture_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("closed") << false;
        QTest::newRow("replaced by another photo") << true;
    }

    void photoLeftDuringAnimationKeepsNoPicture()
    {
        QFETCH(bool, replaced);
        EditorBasicMode::registerModule();
        Window w(QSize(1400, 900));
        const QImage picture = gradientPhoto(QSize(1600, 1200));
        const QImage next = gradientPhoto(QSize(600, 800));
        const qint64 photoBytes = picture.sizeInBytes();
        FilterImagePool::shared().releaseFree();
        QTest::qWait(50);
        const qint64 start = heapInUse();
        w.open(picture);
        QPropertyAnimation *turn = nullptr;
        for (auto *animation : w.tab->findChildren<QPropertyAnimation *>())
            if (animation->propertyName() == "factor")
                turn = animation;
        QVERIFY(turn);
        HistoryManager *history = w.area()->historyManager();
        for (const char *id : {"Transform", "FlipH", "Negative"})
            QVERIFY2(applyInstantOrPanel(w, QString::fromLatin1(id)), id);
        for (int step = 0; step < 3; ++step) {
            const int want = history->undoCount() + (step < 2 ? -1 : 1);
            if (step < 2) {
                w.area()->undo();
            } else {
                turn->setDuration(3000);
                w.area()->redo();
            }
            QVERIFY(LvTest::waitFor([&] { return history->undoCount() == want && !history->isReplaying(); }, 30000));
            if (step < 2)
                QVERIFY(LvTest::waitFor([&] { return !w.area()->isWaiting(); }, 30000));
        }
        QCOMPARE(turn->state(), QAbstractAnimation::Running);
        if (replaced) {
            w.open(next, QStringLiteral("next.png"));
            QCOMPARE(w.area()->qImage().constBits(), next.constBits());
        } else {
            answerBox(QMessageBox::No);
            w.tab->closeImage();
            QVERIFY(w.area()->qImage().isNull());
        }
        QTest::qWait(3500);
        QVERIFY(!w.area()->isWaiting());
        if (replaced) {
            QCOMPARE(w.area()->qImage().constBits(), next.constBits());
            QCOMPARE(w.area()->imageItem()->qImage().constBits(), next.constBits());
            QVERIFY(w.area()->imageItem()->transform().isIdentity());
        } else {
            QVERIFY(w.area()->qImage().isNull());
            QVERIFY(w.area()->imageItem()->qImage().isNull());
        }
        QTest::qWait(50);
        FilterImagePool::shared().releaseFree();
        const qint64 held = heapInUse() - start;
        QVERIFY2(held < photoBytes / 2, qPrintable(QString("%1 bytes held").arg(held)));
        if (replaced) {
            answerBox(QMessageBox::No);
            w.tab->closeImage();
        }
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }

    // Undo gives up the snapshots of the entries it leaves, so redo replays them
    // through their tools, which are not shown: nothing of such a replay stays with
    // the tool while the photo is open.
    void replaysLeaveNothingWithTheirTools()
    {
        EditorBasicMode::registerModule();
        Window w(QSize(1400, 900));
        const QImage picture = gradientPhoto(QSize(2000, 1500));
        const qint64 photoBytes = picture.sizeInBytes();
        FilterImagePool::shared().releaseFree();
        const qint64 start = heapInUse();
        w.open(picture);
        HistoryManager *history = w.area()->historyManager();
        for (const char *id : {"Hdr", "Blur"})
            QVERIFY2(applyTool(w, QString::fromLatin1(id)), id);
        for (int step = 0; step < 3; ++step) {
            if (step < 2)
                history->undo();
            else
                history->redo();
            QVERIFY(LvTest::waitFor([&] { return !history->isReplaying() && !w.area()->isWaiting(); }, 30000));
        }
        QCOMPARE(history->currentIndex(), 1);
        QVERIFY(w.area()->qImage() != picture);
        QTest::qWait(50);
        FilterImagePool::shared().releaseFree();
        // The picture on screen, which is the current entry's, and the redo entry's
        // snapshot at most; the loaded photo is the test's own.
        const qint64 held = heapInUse() - start;
        QVERIFY2(held < 2 * photoBytes + photoBytes / 2, qPrintable(QString("%1 bytes held").arg(held)));
        answerBox(QMessageBox::No);
        w.tab->closeImage();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }

    // A redo replays its step through the basic mode's own worker, which may keep
    // what it worked out for the picture (Stipple its relaxed dots) for a next run
    // on it. Applied, undone and redone, the photo closed: none of that stays, and
    // the same steps on the next photo of that size redo that photo's own picture.
    void aReplayKeepsNothingOfAClosedPhoto()
    {
        EditorBasicMode::registerModule();
        {
            Window w(QSize(1400, 900));
            const QImage first = gradientPhoto(QSize(2000, 1500));
            const QImage second = first.mirrored(true, true);
            HistoryManager *history = w.area()->historyManager();
            // Stipple applied, undone and redone, and the photo closed; false when the
            // redo did not give the applied picture back.
            auto round = [&](const QImage &picture) {
                w.open(picture);
                if (!applyTool(w, QStringLiteral("Stipple")))
                    return false;
                const QImage applied = w.area()->qImage();
                for (bool undo : {true, false}) {
                    if (undo)
                        history->undo();
                    else
                        history->redo();
                    if (!LvTest::waitFor([&] { return !history->isReplaying() && !w.area()->isWaiting(); }, 60000))
                        return false;
                }
                const bool same = applied != picture && w.area()->qImage() == applied;
                answerBox(QMessageBox::No);
                w.tab->closeImage();
                return same && w.area()->qImage().isNull();
            };
            FilterImagePool::shared().releaseFree();
            QTest::qWait(50);
            const qint64 start = heapInUse();
            QVERIFY(round(first));
            QTest::qWait(50);
            FilterImagePool::shared().releaseFree();
            const qint64 held = heapInUse() - start;
            QVERIFY2(held < first.sizeInBytes() / 4, qPrintable(QString("%1 bytes held").arg(held)));
            QVERIFY(round(second));
        }
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }

    // A brush stroke on a photo of a camera's size, as a user makes it: the brush
    // mode from its button, Liquify from the brush list, one drag over the photo,
    // Apply, two undos and a redo from the bottom bar, the photo closed without
    // saving. The brush keeps none of the photo's pictures, nor its deformation
    // field, which is twice the photo's bytes.
    void aBrushStrokeKeepsNothingOfAClosedPhoto()
    {
        constexpr int kLiquifyType = 16;
        EditorBasicMode::registerModule();
        EditorBrushMode::registerModule();
        {
            Window w(QSize(1600, 1000));
            const QImage picture = gradientPhoto(QSize(6000, 4000));
            const qint64 photoBytes = picture.sizeInBytes();
            FilterImagePool::shared().releaseFree();
            QTest::qWait(50);
            const qint64 start = heapInUse();
            w.open(picture);
            QVERIFY(LvTest::waitFor([&] { return !w.area()->isWaiting(); }, 30000));
            auto *mode = static_cast<EditorBrushMode *>(w.area()->topFrame()->modeFrame(EditorTopFrame::BrushMode));
            QVERIFY(mode);
            QTest::mouseClick(mode->modeButton(), Qt::LeftButton);
            EditorBrushPropertyDialog *dialog = mode->existingPropertyDialog();
            QVERIFY(dialog && dialog->isVisible() && dialog->brushButton(kLiquifyType));
            QTest::mouseClick(dialog->brushButton(kLiquifyType), Qt::LeftButton);
            auto *layer = static_cast<EditorBrushControlItem *>(w.area()->brushControlItem());
            QCOMPARE(layer->brushType(), kLiquifyType);

            QWindow *handle = w.window.windowHandle();
            QTest::mouseMove(handle, overPhoto(w, QPoint(2000, 1500)));
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, overPhoto(w, QPoint(2000, 1500)));
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(handle, overPhoto(w, QPoint(2000 + step * 150, 1500 + step * 80)));
            QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, overPhoto(w, QPoint(3500, 2300)));
            QVERIFY(LvTest::waitFor([&] { return layer->brushEngine()->isIdle() && dialog->applyButton()->isEnabled(); },
                                    30000));
            HistoryManager *history = w.area()->historyManager();
            const int entries = history->entryCount();
            QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
            QVERIFY(LvTest::waitFor([&] { return history->entryCount() == entries + 1 && !w.area()->isWaiting(); },
                                    30000));
            const QRgb liquified = w.area()->qImage().pixel(2500, 1800);
            QVERIFY(liquified != picture.pixel(2500, 1800));

            QVERIFY(clickHistoryButton(w, "undoButton"));
            QVERIFY(clickHistoryButton(w, "undoButton"));
            QCOMPARE(w.area()->qImage().pixel(2500, 1800), picture.pixel(2500, 1800));
            QVERIFY(clickHistoryButton(w, "redoButton"));
            QCOMPARE(w.area()->qImage().pixel(2500, 1800), liquified);

            answerBox(QMessageBox::No);
            w.tab->closeImage();
            QVERIFY(w.area()->qImage().isNull());
            QVERIFY(LvTest::waitFor([&] { return layer->brushEngine()->isIdle() && !w.area()->isWaiting(); }, 30000));
            QTest::qWait(50);
            FilterImagePool::shared().releaseFree();
            const qint64 held = heapInUse() - start;
            QVERIFY2(held < photoBytes / 2, qPrintable(QString("%1 bytes held").arg(held)));
        }
        EditorLayerRegistry::setBrushLayerFactory(nullptr);
        EditorTopFrame::setModeFactory(EditorTopFrame::BrushMode, nullptr);
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }

    // A step of the light panel is rendered on the whole photo by the basic mode's
    // film worker, whose light-effect renderer keeps the element pictures it drew
    // at the photo's size for a next render of the same picture; a change of the
    // picture makes them useless. An entry of a light-effect tab chosen and applied
    // from the basic mode's Light button on a 24 MP photo, the photo closed: none
    // of those pictures stays.
    void aLightPanelKeepsNothingOfAClosedPhoto_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::newRow("light leaks") << QStringLiteral("Lights");
        QTest::newRow("lens flares") << QStringLiteral("Lensflare");
    }

    void aLightPanelKeepsNothingOfAClosedPhoto()
    {
        QFETCH(QString, tab);
        EditorBasicMode::registerModule();
        {
            Window w(QSize(1600, 1000));
            const QImage picture = gradientPhoto(QSize(6000, 4000));
            FilterImagePool::shared().releaseFree();
            QTest::qWait(50);
            const qint64 start = heapInUse();
            w.open(picture);
            auto *basic = static_cast<EditorBasicMode *>(w.area()->topFrame()->modeFrame(EditorTopFrame::BasicMode));
            QVERIFY(basic && !basic->lightButton()->isHidden());
            QTest::mouseClick(basic->lightButton(), Qt::LeftButton);
            auto *panel = qobject_cast<EditorFilmPanel *>(basic->lightPanel());
            QVERIFY(panel);
            auto idle = [&] {
                const EditorFilmWidget *current = panel->currentTab();
                return current && !current->isTaskRunning() && !current->isTaskPending()
                       && !panel->waitingWidget()->isActive();
            };
            QVERIFY(LvTest::waitFor([&] { return !panel->previewImage().isNull() && idle(); }, 20000));
            int index = -1;
            for (int i = 0; i < panel->tabCount(); ++i)
                if (auto *light = qobject_cast<EditorFilmLightTab *>(panel->tab(i)); light && light->actionId() == tab)
                    index = i;
            QVERIFY(index >= 0);
            QTest::mouseClick(panel->tabButton(index), Qt::LeftButton);
            auto *light = static_cast<EditorFilmLightTab *>(panel->currentTab());
            QCOMPARE(panel->currentIndex(), index);
            CoImageListWidgetPrivate::ListWidget *list = light->list()->listWidget();
            QVERIFY(LvTest::waitFor([&] { return idle() && list->cells.size() > 2; }, 20000));
            QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(2).hitRect.center());
            QVERIFY(LvTest::waitFor(idle, 20000));
            HistoryManager *history = w.area()->historyManager();
            const int entries = history->entryCount();
            QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
            QVERIFY(LvTest::waitFor([&] { return history->entryCount() == entries + 1 && !w.area()->isWaiting(); },
                                    30000));
            QVERIFY(w.area()->qImage() != picture);

            answerBox(QMessageBox::No);
            w.tab->closeImage();
            QVERIFY(w.area()->qImage().isNull());
            QTest::qWait(50);
            FilterImagePool::shared().releaseFree();
            const qint64 held = heapInUse() - start;
            QVERIFY2(held < picture.sizeInBytes() / 2, qPrintable(QString("%1 bytes held").arg(held)));
        }
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }
};

LV_TEST_CLASS(TstToolMemory)
#include "tst_toolmemory.moc"
