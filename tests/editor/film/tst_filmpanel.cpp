// The film panel and the base of its tabs, driven as the user and the hosts drive
// them: the preparation chain and its progress, restoring a step after the steps
// before it, the tab buttons, compare from the button and from the photo, the
// fixed zoom, the Portuguese tab names, and Apply and Cancel from the basic mode.
#include "BasicModeDoubles.h"
#include "FilmFixture.h"
#include "WorkerHarness.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoLanguage.h"
#include "CoWaitingWidget.h"
#include "EditorFilmCurveWidget.h"
#include "EditorFilmPanel.h"
#include "EditorFilmWidget.h"
#include "EditorImageItem.h"
#include "FilterFilmWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerControllerHolder.h"
#include "GraphicsImageItem.h"
#include "GraphicsView.h"

#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>

namespace FilmPanelTest {

// A tab that counts its loads and task runs and finishes tasks when told.
class CountingTab : public EditorFilmWidget
{
public:
    CountingTab()
        : EditorFilmWidget(nullptr, nullptr)
    {
    }
    QString name() const override { return QStringLiteral("counting"); }
    ActionProperty actionProperty() override { return ActionProperty(); }
    bool canHandle(const ActionProperty &) const override { return false; }
    bool isClicked() const override { return false; }
    void setClicked(bool) override {}
    void loadData() override { ++loads; }
    QTimer *timer() const { return findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly); }

    int loads = 0;
    int runs = 0;

protected:
    void runTask() override { ++runs; }
    void onProcessFinished(QImage, ActionProperty, int) override {}
};

// The panel on a screen of a given size.
class ScreenFilmPanel : public EditorFilmPanel
{
public:
    ScreenFilmPanel(QWidget *parent, int flags, const QSize &screen)
        : EditorFilmPanel(0, parent, QMargins(), flags)
        , mScreen(screen)
    {
    }

protected:
    QSize screenSize() const override { return mScreen.isValid() ? mScreen : EditorFilmPanel::screenSize(); }

private:
    QSize mScreen;
};

// A colourful photo: a film look changes it everywhere.
QImage photo(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, 90));
    return image;
}

// A panel over a shown host with a photo in its item; records what its processor
// finished and the busy overlay's progress after each report.
struct Host
{
    explicit Host(const QImage &picture, const QSize &screen = QSize(), int flags = 1)
    {
        host.resize(1100, 700);
        host.show();
        item.setImage(picture);
        panel = new ScreenFilmPanel(&host, flags, screen);
        panel->setImageItem(&item);
        QProgressBar *bar = panel->waitingWidget()->findChild<QProgressBar *>();
        QObject::connect(panel->filterProcessor(), &FilterProcessor::progressChanged,
                         [this, bar](int) { progress << bar->value(); });
        QObject::connect(panel->filterProcessor(), &FilterProcessor::processFinished,
                         [this](const QImage &, const ActionProperty &action, int) { jobs << action.action(); });
    }
    // Shows the panel and waits for the current tab's first preview.
    bool show()
    {
        panel->showPanel();
        return LvTest::waitFor([this] { return previewShown(); }, 20000);
    }
    bool previewShown() const
    {
        EditorFilmWidget *tab = panel->currentTab();
        return !panel->waitingWidget()->isActive() && !panel->previewImage().isNull() && tab && idle(tab);
    }
    static bool idle(const EditorFilmWidget *tab) { return !tab->isTaskRunning() && !tab->isTaskPending(); }

    EditorImageItem item;
    QWidget host;
    ScreenFilmPanel *panel = nullptr;
    QList<int> progress;
    QStringList jobs;
};

QImage applied(const QImage &source, const QList<ActionProperty> &steps)
{
    FilterWorkerControllerHolder holder(2);
    FilterFilmWorker worker;
    QImage image = source;
    for (const ActionProperty &step : steps)
        image = WorkerHarness::process(holder, &worker, image, step.parameters()).image;
    return image;
}

ActionProperty filmStep(const QString &mode, const QString &path)
{
    return ActionProperty(QStringLiteral("Film"), {{"mode", mode}, {"path", path}, {"strength", 1.0}});
}

} // namespace FilmPanelTest

using namespace FilmPanelTest;

class TstFilmPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- the tab base ----

    // A burst of requests runs the task once, when the timer fires; a request while
    // it runs waits for taskFinished; fast mode runs inside the request.
    void tabTasksAreDebounced()
    {
        CountingTab tab;
        tab.requestTask();
        tab.requestTask();
        tab.requestTask();
        QCOMPARE(tab.runs, 0);
        QVERIFY(LvTest::fireTimer(tab.timer()));
        QCOMPARE(tab.runs, 1);
        QVERIFY(!tab.timer()->isActive());

        tab.requestTask();
        QVERIFY(LvTest::fireTimer(tab.timer()));
        QCOMPARE(tab.runs, 1); // still running: the timer waits again
        QVERIFY(tab.timer()->isActive());
        tab.taskFinished();
        QVERIFY(LvTest::fireTimer(tab.timer()));
        QCOMPARE(tab.runs, 2);

        tab.taskFinished();
        tab.setTaskFastMode(true);
        tab.requestTask();
        QCOMPARE(tab.runs, 3);
        tab.requestTask(); // busy: served by the timer afterwards
        QCOMPARE(tab.runs, 3);
        tab.taskFinished();
        QVERIFY(LvTest::fireTimer(tab.timer()));
        QCOMPARE(tab.runs, 4);
    }

    // Leaving while idle finishes at once; while a task runs only when it ends, and
    // a second leave meanwhile changes nothing.
    void tabLeaveWaitsForItsTask()
    {
        CountingTab tab;
        QSignalSpy finished(&tab, &EditorFilmWidget::finished);
        tab.leave();
        QCOMPARE(finished.size(), 1);

        tab.setTaskFastMode(true);
        tab.requestTask();
        tab.leave();
        QVERIFY(tab.isClosing());
        tab.leave();
        QCOMPARE(finished.size(), 1);
        tab.requestTask(); // closing: nothing is scheduled
        QVERIFY(!tab.timer()->isActive());
        tab.taskFinished();
        QCOMPARE(finished.size(), 2);
        QVERIFY(!tab.isClosing());
    }

    void tabLoadsOnFirstEnterOnly()
    {
        CountingTab tab;
        tab.enter(ActionProperty(), false);
        tab.enter(ActionProperty(), true);
        QCOMPARE(tab.loads, 1);
    }

    void titleColoursRepeatAfterNine()
    {
        QCOMPARE(EditorFilmWidget::titleBackgroundColor(9), QColor(0xa5, 0xac, 0xb2));
        QCOMPARE(EditorFilmWidget::titleBackgroundColor(0), QColor(0xa5, 0xac, 0xb2));
        QCOMPARE(EditorFilmWidget::titleBackgroundColor(13), QColor(0x1e, 0x69, 0xa2));
    }

    // ---- the panel ----

    // A photo within the screen is not scaled and the overlay's progress starts at
    // 50; a larger one is scaled first, reporting below 50.
    void preparationScalesOnlyLargePhotos_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("small") << QSize(300, 200) << false;
        QTest::newRow("large") << QSize(1600, 1000) << true;
    }

    void preparationScalesOnlyLargePhotos()
    {
        QFETCH(QSize, size);
        QFETCH(bool, scaled);
        Host h(photo(size), QSize(1280, 800));
        QVERIFY(h.show());
        QCOMPARE(h.jobs.first(), scaled ? QStringLiteral("Scale") : QStringLiteral("ScaleThumbnail"));
        QVERIFY(!h.progress.isEmpty());
        const int least = *std::min_element(h.progress.cbegin(), h.progress.cend());
        QVERIFY2(scaled ? least < 50 : least >= 50, qPrintable(QString::number(least)));
        // Scaled: within the screen less the tab column, the photo's shape kept.
        const QSize base = h.panel->baseImage().size();
        QCOMPARE(base == size, !scaled);
        QVERIFY(base.width() <= 1280 - 300 && base.height() <= 800);
        QVERIFY(qAbs(double(base.width()) / base.height() - double(size.width()) / size.height()) < 0.01);
        // The thumbnail covers 100 x 100 with the photo's shape.
        const QImage thumbnail = h.panel->currentTab()->thumbnailImage();
        QVERIFY(qMin(thumbnail.width(), thumbnail.height()) == 100);
        QCOMPARE(h.panel->boundingRect().size(), QSizeF(size));
    }

    // Once the panel is done, applied or not, neither it nor any of its kept tabs
    // holds the working picture or its thumbnail; shown again it prepares them anew.
    void donePanelGivesItsPicturesBack_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("rejected") << false;
    }
    void donePanelGivesItsPicturesBack()
    {
        QFETCH(bool, accepted);
        Host h(photo(QSize(120, 80)));
        QVERIFY(h.show());
        h.panel->tabButton(1)->click();
        QVERIFY(LvTest::waitFor([&] { return h.panel->tab(1)->isLoaded() && Host::idle(h.panel->tab(1)); }, 20000));
        QVERIFY(!h.panel->tab(0)->image().isNull());
        if (accepted)
            h.panel->accept();
        else
            h.panel->reject();
        QVERIFY(LvTest::waitFor([&] { return !h.panel->isVisible(); }));
        QVERIFY(h.panel->baseImage().isNull());
        QVERIFY(h.panel->previewImage().isNull());
        for (int i = 0; i < h.panel->tabCount(); ++i) {
            QVERIFY2(h.panel->tab(i)->image().isNull(), qPrintable(QString::number(i)));
            QVERIFY2(h.panel->tab(i)->thumbnailImage().isNull(), qPrintable(QString::number(i)));
        }
        QVERIFY(h.show());
        QCOMPARE(h.panel->currentTab()->image(), h.panel->baseImage());
        QVERIFY(!h.panel->currentTab()->thumbnailImage().isNull());
    }

    // The steps before the one edited are applied in order before the tabs get the
    // photo; an action no tab takes keeps the current tab.
    void restoreAppliesPrecedingStepsInOrder()
    {
        const QImage picture = photo(QSize(120, 80));
        Host h(picture);
        QVERIFY(h.show());
        h.panel->tabButton(1)->click();
        QCOMPARE(h.panel->currentIndex(), 1);
        QVERIFY(LvTest::waitFor([&] { return h.panel->tab(1)->isLoaded() && Host::idle(h.panel->tab(1)); }, 20000));
        h.panel->reject();

        const QList<ActionProperty> before{filmStep("Duotone", ":/res/curves/none.acv"), filmStep("Film", "@Cinema")};
        h.jobs.clear();
        h.panel->restoreSelected(ActionProperty(), before);
        QVERIFY(h.show());
        QCOMPARE(h.jobs.mid(0, 3), (QStringList{"Preprocessing", "Preprocessing", "ScaleThumbnail"}));
        QCOMPARE(h.panel->currentIndex(), 1);
        const QImage expected = applied(picture, before);
        QVERIFY(expected != applied(picture, {before.at(1), before.at(0)}));
        QCOMPARE(h.panel->baseImage(), expected);
        QCOMPARE(h.panel->currentTab()->image(), expected);
        // The tab entered with a reset selection shows "none".
        QCOMPARE(static_cast<EditorFilmCurveWidget *>(h.panel->currentTab())->list()->selectedIndex(), 0);
    }

    // A "Duotone" step opens the duotone tab on its entry and strength.
    void restoreDuotoneSelectsItsTab()
    {
        Host h(photo(QSize(90, 60)));
        h.panel->restoreSelected(
            ActionProperty(QStringLiteral("Film"), {{"mode", "Duotone"}, {"path", "@Cinema"}, {"strength", 1.3}}), {});
        QVERIFY(h.show());
        QCOMPARE(h.panel->currentIndex(), 1);
        QVERIFY(h.panel->tabButton(1)->isChecked());
        auto *tab = static_cast<EditorFilmCurveWidget *>(h.panel->currentTab());
        QCOMPARE(tab->list()->selectedFilePath(), QStringLiteral("@Cinema"));
        const ActionProperty action = tab->actionProperty();
        QCOMPARE(action.value("mode").toString(), QStringLiteral("Duotone"));
        QCOMPARE(action.value("strength").toDouble(), 1.3);
        QVERIFY(h.panel->resetButton()->isHidden());
    }

    // Clicking the current tab's button leaves it be; another tab's button leaves
    // the current tab and enters the other.
    void tabButtons()
    {
        Host h(photo(QSize(90, 60)));
        QVERIFY(h.show());
        EditorFilmWidget *first = h.panel->tab(0);
        EditorFilmWidget *second = h.panel->tab(1);
        QSignalSpy firstLeft(first, &EditorFilmWidget::finished);
        QTest::mouseClick(h.panel->tabButton(0), Qt::LeftButton);
        QCOMPARE(h.panel->currentIndex(), 0);
        QVERIFY(h.panel->tabButton(0)->isChecked());
        QCOMPARE(firstLeft.size(), 0);
        QVERIFY(!second->isLoaded());

        QTest::mouseClick(h.panel->tabButton(1), Qt::LeftButton);
        QCOMPARE(h.panel->currentIndex(), 1);
        QVERIFY(LvTest::waitFor([&] { return firstLeft.size() == 1; }));
        QVERIFY(second->isLoaded());
        QVERIFY(h.panel->resetButton()->isHidden());
        // The buttons carry the row properties the style sheets select on.
        QVERIFY(h.panel->tabButton(0)->property("_first").toBool());
        QVERIFY(h.panel->tabButton(h.panel->tabCount() - 1)->property("_last").toBool());
        QVERIFY(h.panel->tabButton(0)->property("_tab").toBool());
    }

    // A preview that arrives while compare is held shows on release, the label
    // keeping its text; the mouse held on the photo compares too.
    void compareHoldsThePhoto()
    {
        Host h(photo(QSize(90, 60)));
        QVERIFY(h.show());
        const QImage base = h.panel->baseImage();
        const QString text = h.panel->filterNameLabel()->text();
        QVERIFY(!text.isEmpty());

        QTest::mousePress(h.panel->compareButton(), Qt::LeftButton);
        QVERIFY(h.panel->isComparing());
        QCOMPARE(h.panel->previewItem()->image(), base);
        QVERIFY(h.panel->filterNameLabel()->isHidden());
        const QImage late = FilmFixture::filled(90, 60, qRgb(1, 2, 3));
        h.panel->setPreviewImage(late, QStringLiteral("Late"));
        QCOMPARE(h.panel->previewItem()->image(), base);
        QTest::mouseRelease(h.panel->compareButton(), Qt::LeftButton);
        QCOMPARE(h.panel->previewItem()->image(), late);
        QCOMPARE(h.panel->filterNameLabel()->text(), text);
        QVERIFY(h.panel->filterNameLabel()->isVisible());

        QWidget *port = h.panel->graphicsView()->viewport();
        const QPoint middle = port->rect().center();
        QTest::mousePress(port, Qt::LeftButton, {}, middle);
        QVERIFY(h.panel->isComparing());
        QCOMPARE(h.panel->previewItem()->image(), base);
        QTest::mouseRelease(port, Qt::LeftButton, {}, middle);
        QVERIFY(!h.panel->isComparing());
        QCOMPARE(h.panel->previewItem()->image(), late);
    }

    // The photo is fitted: the wheel, with or without Ctrl, neither zooms nor scrolls.
    void wheelChangesNothing()
    {
        Host h(photo(QSize(400, 300)));
        QVERIFY(h.show());
        GraphicsView *view = h.panel->graphicsView();
        const double zoom = view->zoom();
        QVERIFY(zoom > 0 && zoom <= 1);
        // Room to scroll, so that a wheel that got through would move the view.
        view->setSceneRect(QRectF(-4000, -4000, 8000, 8000));
        view->centerOn(0, 0);
        const int hs = view->horizontalScrollBar()->value();
        const int vs = view->verticalScrollBar()->value();
        QWidget *port = view->viewport();
        for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            QWheelEvent wheel(QPointF(port->rect().center()), QPointF(port->mapToGlobal(port->rect().center())),
                              QPoint(0, 120), QPoint(0, 120), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(port, &wheel);
        }
        QCOMPARE(view->zoom(), zoom);
        QCOMPARE(view->horizontalScrollBar()->value(), hs);
        QCOMPARE(view->verticalScrollBar()->value(), vs);
    }

    // A tab's name is shown as it is: an "&" in it (as in the English dirt tab's)
    // is no mnemonic.
    void tabNamesShownAsTheyAre()
    {
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load(QStringLiteral("en"));
        Host h(photo(QSize(40, 30)));
        bool ampersand = false;
        for (int i = 0; i < h.panel->tabCount(); ++i) {
            ampersand = ampersand || h.panel->tab(i)->name().contains('&');
            QVERIFY(QKeySequence::mnemonic(h.panel->tabButton(i)->text()).isEmpty());
            QCOMPARE(h.panel->tabButton(i)->text().replace("&&", "&"), h.panel->tab(i)->name());
        }
        QVERIFY(ampersand);
    }

    // In Portuguese a tab name longer than 16 characters takes the small font.
    void longPortugueseTabNames()
    {
        QTemporaryDir dir;
        const QString root = LvTest::newTempDir(dir);
        QVERIFY(LvTest::writeFile(root + "/lang/en.ini", LvTest::readFile(LvTest::sourceDir() + "/resources/res/lang/en.ini")));
        QVERIFY(LvTest::writeFile(root + "/lang/pt.ini",
                                  QString("[filter]\nfilm = Filmes analógicos\nduotone = Curvas de duotom\n").toUtf8()));
        CoLanguage::setResourcePath(root);
        CoLanguage::load(QStringLiteral("pt"));
        QCOMPARE(CoLanguage::lang(), QStringLiteral("pt"));
        {
            Host h(photo(QSize(40, 30)));
            QCOMPARE(h.panel->tab(0)->name().size(), 17);
            QCOMPARE(h.panel->tab(1)->name().size(), 16);
            QCOMPARE(h.panel->tabButton(0)->property("_fontSize").toString(), QStringLiteral("small"));
            QVERIFY(!h.panel->tabButton(1)->property("_fontSize").isValid());
        }
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load(QStringLiteral("en"));
        Host english(photo(QSize(40, 30)));
        QVERIFY(!english.panel->tabButton(0)->property("_fontSize").isValid());
    }

    // From the basic mode's Film button: an entry clicked and applied is one undo
    // step under "Film"; Cancel leaves the photo as it was.
    void applyAndCancelFromTheBasicMode()
    {
        BasicTest::Basic b;
        QVERIFY(!b.mode()->filmButton()->isHidden());
        const QImage picture = photo(QSize(160, 120));
        b.open(picture);
        QVERIFY(b.settle());
        const int steps = b.history()->entryCount();
        for (bool apply : {false, true}) {
            b.mode()->filmButton()->click();
            EditorFilmPanel *panel = b.window->window.findChild<EditorFilmPanel *>();
            QVERIFY(panel && panel->isVisible());
            QVERIFY(LvTest::waitFor(
                [&] { return !panel->previewImage().isNull() && !panel->currentTab()->isTaskRunning(); }, 20000));
            auto *tab = static_cast<EditorFilmCurveWidget *>(panel->currentTab());
            CoImageListWidgetPrivate::ListWidget *list = tab->list()->listWidget();
            QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center()); // Cinema
            QVERIFY(LvTest::waitFor([&] { return panel->filterNameLabel()->text() == tab->curves().at(1).title; }));
            QTest::mouseClick(apply ? panel->applyButton() : panel->cancelButton(), Qt::LeftButton);
            QVERIFY(LvTest::waitFor([&] { return !panel->isVisible(); }));
            QVERIFY(b.settle());
            QCOMPARE(b.history()->entryCount(), steps + (apply ? 1 : 0));
            QCOMPARE(b.area()->imageItem()->qImage().pixel(50, 50) != picture.pixel(50, 50), apply);
        }
        const ActionProperty step = b.history()->entry(steps).property;
        QCOMPARE(step.action(), QStringLiteral("Film"));
        QCOMPARE(step.value("path").toString(), QStringLiteral("@Cinema"));
        const QImage expected = applied(picture, {filmStep("Film", "@Cinema")});
        QCOMPARE(b.area()->imageItem()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }
};

LV_TEST_CLASS(TstFilmPanel)
#include "tst_filmpanel.moc"
