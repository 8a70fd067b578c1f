// Collage projects through the real container writer and reader: what a project
// keeps and gives back, values from outside kept in their bounds, refused
// projects that leave the collage as it was, a damaged file, drops of project
// files, the regions' filters, and the more menu's project dialogs and print entry.
#include "CollageCanvasDriver.h"

#include "CoBrush.h"
#include "CoConfig.h"
#include "CoFileChooser.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "CoSliderBox.h"
#include "CoStandardPaths.h"
#include "CollageBottomFrame.h"
#include "CollageControlFrame.h"
#include "CollagePropFrame.h"
#include "CollageRegionControlFrame.h"
#include "CollageTemplateImageFilter.h"
#include "CollageTemplateListFrame.h"
#include "CollageTemplateNode.h"
#include "CollageTemplateRegion.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectPropertyDialog.h"
#include "FS.h"
#include "KilledSave.h"
#include "PrintDialog.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"
#include "SaveUtils.h"
#include "TestModal.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using namespace CollageTabFixture;

namespace {

bool saveAndWait(CollageWidget &tab, const QString &path)
{
    // An older file of this name would satisfy the size check below before the new save had
    // written anything.
    QFile::remove(path);
    tab.saveProject(path);
    // The save goes on after saveProject returns, so the file is polled for up to 20 seconds. The
    // further 200 ms let the tab finish its part; the comma makes that half yield true. On a
    // timeout the result is false without that wait.
    return LvTest::waitFor([&] { return QFileInfo(path).size() > 0; }, 20000) && (QTest::qWait(200), true);
}

// Opens the project and returns the message box text it showed (empty: none). Over
// a changed collage the question whether to save it comes first: its No lets the
// project open, and the watch goes on for the load's own message.
QString loadAndWait(CollageWidget &tab, const QString &path, int settleMs = 1500)
{
    // The watcher counts polls, not wall time: it may outlive any fixed wait, so it
    // writes to state of its own, and the call returns once the load has ended (its
    // message, if any, answered) and the watcher has found the message or given up.
    struct Answer
    {
        // Stays empty when the load showed no message, which the callers read as success.
        QString text;
        // True once the last message has been answered or the watcher has given up looking for
        // one.
        bool done = false;
    };
    // Shared with the callbacks, so one that fires after a timed-out return still writes to live
    // memory.
    auto answer = std::make_shared<Answer>();
    auto watch = std::make_shared<std::function<void()>>();
    // The function captures itself through a weak pointer: a shared one would form a cycle that is
    // never freed. After this call has returned, lock() gives null and the watch does not start
    // again.
    std::weak_ptr<std::function<void()>> again = watch;
    *watch = [answer, again, settleMs] {
        // The second function runs with the box that was found, or with a null widget when none
        // appeared, which is why the pointer is tested before use.
        whenShown([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); },
                  [answer, again](QWidget *widget) {
                      auto *box = qobject_cast<QMessageBox *>(widget);
                      // A No button tells the question about saving from the load's own message,
                      // which has none.
                      if (box && box->button(QMessageBox::No)) {
                          box->button(QMessageBox::No)->click();
                          // Starting again from the event loop lets the answered question close
                          // first, so that the new watch does not find the same box. "done" stays
                          // false meanwhile.
                          if (auto next = again.lock())
                              QTimer::singleShot(0, [next] { (*next)(); });
                          return;
                      }
                      if (box) {
                          // The text is taken before accept() closes the box.
                          answer->text = box->text();
                          box->accept();
                      }
                      answer->done = true;
                  },
                  settleMs);
    };
    (*watch)();
    // The watch has to be running already, because a modal box opened in the load would keep this
    // call from returning.
    tab.loadProject(path);
    // The end of the load alone is not enough: its message may still be open, or the watcher may
    // still be looking for one.
    if (!LvTest::waitFor([&] { return !tab.isWaiting() && answer->done; }, 120000))
        return QStringLiteral("(the load did not end)");
    return answer->text;
}

// Writes a real container from a map that a test has altered, so that the loader meets values
// which a save of the tab would not produce.
bool writeState(const QString &path, const QVariantMap &state)
{
    ProjectWriter writer;
    // The loader looks for the state under this entry name; a container without it is refused, as
    // the "no entry" row checks.
    writer.add(QStringLiteral("lvqcol.json"), state);
    QString error;
    return writer.saveSync(path, error);
}

// The counterpart of writeState. A file that cannot be read gives an empty map, so callers test
// for that or compare a value that would then be missing.
QVariantMap readState(const QString &path)
{
    ProjectReader reader;
    QString error;
    QVariantMap map;
    if (reader.loadSync(path, error))
        reader.get(QStringLiteral("lvqcol.json"), map);
    return map;
}

// A horizontal ramp of the colour, so that every filter step shows in it.
QImage rampPhoto(const QColor &color)
{
    // Column 0 has the colour itself, and column 119 a darker factor of 338, which divides the
    // brightness by 3.38.
    QImage image(120, 90, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, color.darker(100 + x * 2));
    return image;
}

// QImage takes two images of different formats as unequal even when they look the same, so both
// sides of a comparison pass through here.
QImage argb(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); }

// Imitates a drop from a file manager on the viewport. The drag enter has to come first, since Qt
// offers a drop to a widget that has accepted the drag.
void dropUrls(CanvasRig &rig, const QStringList &paths)
{
    // On the stack, since sendEvent delivers both events before it returns and neither needs the
    // data afterwards.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QWidget *viewport = rig.view()->viewport();
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

// Replaces the system's printers for the print dialog. It names none and declines each
// confirmation, so the dialog runs as far as its question and nothing is printed.
class RecordingPrinterSource : public PrintPrinterSource
{
public:
    // Counts the confirmations asked for, which shows that the dialog was reached.
    int confirmed = 0;
    QPrinter *createDefaultPrinter() override { return new QPrinter; }
    QStringList printerNames() override { return {}; }
    bool isUsable(const QPrinter *) override { return true; }
    bool confirm(QPrinter *, QWidget *) override
    {
        ++confirmed;
        return false;
    }
};

} // namespace

// Most tests save with one rig and load into another of a different size. What the second one
// shows then comes from the file, and not from the settings or from a widget left over.
class TstCollageProject : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;

    // The folder is shared by the whole class, so each test uses file names of its own or writes
    // its file again before reading it.
    QString file(const QString &name) const { return mDir + QLatin1Char('/') + name; }

    // A saved project of the four squares at 800 x 800, three photos, one text.
    QVariantMap baseState()
    {
        // The rig lives for this call alone; what the callers alter is the map read back from the
        // file. Regions 0 to 2 get colours 0 to 2 and region 3 stays empty. A failed save gives an
        // empty map, which the callers check.
        CanvasRig rig(QSize(800, 800));
        rig.fill(3);
        rig.panel()->propertyDialog()->createNewTextItem();
        const QString path = file(QStringLiteral("base.lvqcol"));
        if (!saveAndWait(rig.tab, path))
            return {};
        return readState(path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
        QVERIFY(loadCollageBundle());
    }
    void init() { resetCollageSettings(); }
    // Runs after a failed test as well. The handlers refer to local variables of the test that set
    // them, so one left in place would reach into a finished function.
    void cleanup()
    {
        CoFileChooser::setHandlerForTesting(nullptr);
        SaveUtils::setSaveDialogForTesting(nullptr);
        SaveUtils::setReplaceQuestionForTesting(nullptr);
        PrintDialog::setPrinterSource(nullptr);
        FS::setBundleFoldersForTesting({});
    }

    // Twenty times the program is killed while it saves a collage over the one saved
    // before, with the new content complete beside it but not yet on the disk nor
    // renamed: every time the old project reads whole, and what the kills left
    // beside it are temporaries that the next run's save sweeps once they are old.
    void projectSavesSurviveTwentyKills()
    {
        // A folder of its own, so that the files counted beside the project are the leftovers of
        // the kills.
        QVERIFY(QDir().mkpath(file(QStringLiteral("killed"))));
        const QString path = file(QStringLiteral("killed/kept.lvqcol"));
        {
            CanvasRig rig(QSize(800, 600));
            rig.fill(3);
            QVERIFY(saveAndWait(rig.tab, path));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variable tells the child what to overwrite; without it projectSaveChild returns at
        // once, as it does in the normal run.
        env.insert(QStringLiteral("LV_KILLED_COLLAGE"), path);
        for (int i = 0; i < 20; ++i) {
            // The child saves at widths of 400 to 590 and a height of 400. None equals 800 x 600,
            // so content that had replaced the old project would show in its size.
            env.insert(QStringLiteral("LV_KILLED_WIDTH"), QString::number(400 + 10 * i));
            QByteArray output;
            // This test program is started again with projectSaveChild alone, and killed when the
            // child reports that it is about to sync the file.
            QVERIFY2(LvTest::killChildAt(QStringLiteral("collageproject"), QStringLiteral("projectSaveChild"), env,
                                         "syncing", &output),
                     output.constData());
            QCOMPARE(readState(path).value(QStringLiteral("size")).toSize(), QSize(800, 600));
        }
        const QStringList left = LvTest::filesBeside(path, 120);
        // One temporary for each kill: none of them reached the rename, and none was cleaned up by
        // a later child.
        QCOMPARE(left.size(), 20);
        for (const QString &name : left)
            QVERIFY2(LvTest::isSweptTemporary(QStringLiteral("kept.lvqcol"), name), qPrintable(name));
        {
            CanvasRig rig(QSize(700, 500));
            rig.fill(2);
            // saveAndWait would not do here: it removes the file first, while this save has to
            // replace the existing project.
            rig.tab.saveProject(path);
            // The old project is readable all along, so the wait looks for the new size and not
            // for the file.
            QVERIFY(LvTest::waitFor([&] { return readState(path).value(QStringLiteral("size")) == QSize(700, 500); },
                                    20000));
            // The save sweeps the old temporaries after its rename, so the new
            // content can be read before they go.
            QVERIFY2(LvTest::waitFor([&] { return LvTest::filesBeside(path).isEmpty(); }, 20000),
                     qPrintable(LvTest::filesBeside(path).join(QLatin1Char(' '))));
        }
    }
    // Runs only in the child processes of projectSavesSurviveTwentyKills: saves a
    // collage of another size over the project and is killed on the way.
    void projectSaveChild()
    {
        const QString path = qEnvironmentVariable("LV_KILLED_COLLAGE");
        if (path.isEmpty())
            return;
        // Has to be in place before the save starts, or the child could run past the point at
        // which it is to be stopped.
        LvTest::stopBeforeSyncOf(path);
        CanvasRig rig(QSize(qEnvironmentVariableIntValue("LV_KILLED_WIDTH"), 400));
        rig.fill(3);
        rig.tab.saveProject(path);
        // The condition is never true: the wait keeps the event loop going for the save until the
        // parent kills the process, or for a minute at most.
        LvTest::waitFor([] { return false; }, 60000);
    }

    void aProjectReopensAsItWasSaved()
    {
        const QString path = file(QStringLiteral("round.lvqcol"));
        // Nodes and text size are kept outside the block, because the rig they come from is gone
        // when the project is loaded.
        QList<QPointF> nodes;
        QSizeF textSize;
        {
            CanvasRig rig(QSize(800, 600));
            rig.fill(3);
            rig.item()->setInnerRound(40);
            // Spacing is in percent and margin in pixels, so the two units have to be stored
            // separately.
            rig.item()->setSpacing(30, QStringLiteral("%"));
            rig.item()->setMargin(12, QStringLiteral("px"));
            rig.item()->setBackgroundBrush(CoBrush(QColor(20, 120, 60), QString(), 100));
            rig.item()->setRegionZoom(1, 150);
            rig.item()->setRegionAngle(1, 20);
            // One axis is flipped and the other not, so that an exchange of the two shows after
            // loading.
            rig.item()->flipRegion(1, true);
            rig.item()->scrollRegion(1, 9, 0);
            // A reshaped line.
            rig.drag(QPointF(0, -150), {QPointF(30, -150)});
            rig.panel()->propertyDialog()->createNewTextItem();
            QCOMPARE(rig.tab.objectControlItem()->selectedItemList().size(), 1);
            textSize = rig.tab.objectControlItem()->allItemList().first()->boundingRect().size();
            for (int i = 0; i < rig.layout()->nodeCount(); ++i)
                nodes << rig.layout()->nodeAt(i)->point();
            // Makes sure that the drag did move a node; with an untouched layout the comparison
            // after loading would prove nothing about reshaped lines.
            QVERIFY(nodes.at(4).x() > 1);
            QVERIFY(saveAndWait(rig.tab, path));
            // Saving dropped the selection first.
            QVERIFY(rig.tab.objectControlItem()->selectedItemList().isEmpty());
        }
        // The first rig's setters have stored their values as settings. Without this reset the
        // second rig could show the right values without having read them from the project.
        resetCollageSettings();
        CanvasRig rig(QSize(640, 640));
        QCOMPARE(loadAndWait(rig.tab, path), QString());
        CollageGraphicsItem *item = rig.item();
        QCOMPARE(item->templateSize(), QSize(800, 600));
        QCOMPARE(item->innerRound(), 40);
        QCOMPARE(item->spacingUnit(), QStringLiteral("%"));
        QCOMPARE(item->spacing(QStringLiteral("%")), 30);
        QCOMPARE(item->marginUnit(), QStringLiteral("px"));
        QCOMPARE(item->margin(QStringLiteral("px")), 12);
        QVERIFY(rig.panel()->propFrame()->unitSwitch()->isChecked());
        QCOMPARE(rig.panel()->propFrame()->spacingSlider()->value(), 30.0);
        QCOMPARE(item->backgroundBrush().color(), QColor(20, 120, 60));
        QCOMPARE(item->collageTemplate()->name(), QStringLiteral("4-test"));
        // The nodes pass through the file as text, so a thousandth of a pixel is allowed.
        for (int i = 0; i < nodes.size(); ++i)
            QVERIFY(CollageFixture::samePoint(rig.layout()->nodeAt(i)->point(), nodes.at(i), 1e-3));
        QCOMPARE(photoIndexes(*item), (QList<int>{0, 1, 2, -1}));
        QCOMPARE(item->regionZoom(1), 150);
        QCOMPARE(item->regionAngle(1), 20);
        QVERIFY(rig.layout()->regionAt(1)->imageHolder()->flip(true));
        QVERIFY(!rig.layout()->regionAt(1)->imageHolder()->flip(false));
        const QList<EditorObjectItem *> objects = rig.tab.objectControlItem()->allItemList();
        QCOMPARE(objects.size(), 1);
        QCOMPARE(objects.first()->boundingRect().size(), textSize);
        QVERIFY(rig.tab.objectControlItem()->selectedItemList().isEmpty());
        // A template that is not installed selects nothing in the chooser.
        QCOMPARE(rig.panel()->templateList()->selectedIndex(), -1);
    }

    // A sepia region and a brightened one with a film reopen with the same pixels
    // and the same settings, and go on filtering from the photo as loaded; a
    // project without the regions' filters (an older one) opens unfiltered.
    void regionFiltersReopenWithTheProject()
    {
        const QString path = file(QStringLiteral("filters.lvqcol"));
        const ActionProperty film(QStringLiteral("Film"), QStringLiteral("Old Film"),
                                  {{QStringLiteral("mode"), QStringLiteral("Film")},
                                   {QStringLiteral("path"), QStringLiteral(":/res/curves/none.acv")}});
        // "photos" holds the images as loaded and "shown" the filtered ones; both are needed to
        // tell later which of the two a region shows or starts from.
        QList<QImage> photos;
        QList<QImage> shown;
        QImage collage;
        {
            CanvasRig rig(QSize(600, 600));
            for (int i = 0; i < 3; ++i) {
                photos << rampPhoto(photoColor(i));
                rig.item()->loadRegionImage(i, photos.last());
            }
            CollageTemplateImageFilter *filter = rig.layout()->imageFilter();
            QSignalSpy finished(filter, &CollageTemplateImageFilter::filterFinished);
            CollageRegionControlFrame *frame = rig.tab.regionControlFrame();
            // The colour box acts on the region that the frame is shown for, so this has to come
            // before the choice below.
            frame->showControl(1);
            // The box has one entry before the actions, so index 2 is action 1 of the filter's
            // list, which the check after loading looks up.
            frame->colorBox()->setCurrentIndex(2);
            QVERIFY(LvTest::waitFor([&] { return finished.count() == 1; }, 20000));
            frame->hideControl();
            CollageTemplateImageHolder *holder = rig.layout()->regionAt(2)->imageHolder();
            // These parameters are set on the holder without the frame's controls. Nothing is
            // filtered until apply() is called, and its result arrives later with the signal.
            holder->setParameter(QStringLiteral("Brighten"), 40);
            holder->setParameter(QStringLiteral("Film"), QVariant::fromValue(film));
            holder->setParameter(QStringLiteral("FilmAccepted"), QVariant::fromValue(film));
            filter->apply(2, false);
            QVERIFY(LvTest::waitFor([&] { return finished.count() == 2; }, 20000));
            for (int i = 0; i < 3; ++i)
                shown << argb(rig.item()->regionImage(i));
            // Both filters must have changed their pixels, or the equality after loading would
            // hold for a project that lost them.
            QVERIFY(shown.at(1) != argb(photos.at(1)));
            QVERIFY(shown.at(2) != argb(photos.at(2)));
            collage = argb(rig.panel()->makeImage());
            QVERIFY(saveAndWait(rig.tab, path));
        }
        {
            CanvasRig rig(QSize(640, 640));
            QCOMPARE(loadAndWait(rig.tab, path), QString());
            for (int i = 0; i < 3; ++i)
                QCOMPARE(argb(rig.item()->regionImage(i)), shown.at(i));
            QCOMPARE(argb(rig.panel()->makeImage()), collage);
            CollageTemplateImageFilter *filter = rig.layout()->imageFilter();
            // The colour is kept as a pointer to an action. After loading it must be the one of
            // the new layout's filter, since the saved tab and its actions are gone.
            CollageTemplateImageHolder *sepia = rig.layout()->regionAt(1)->imageHolder();
            QCOMPARE(sepia->parameter(QStringLiteral("Color")).value<QObject *>(),
                     static_cast<QObject *>(filter->colorActionList().at(1)));
            CollageTemplateImageHolder *bright = rig.layout()->regionAt(2)->imageHolder();
            QCOMPARE(bright->parameter(QStringLiteral("Brighten")).toInt(), 40);
            // The film is stored under two keys, and each must come back with its name and its
            // parameters.
            for (const char *key : {"Film", "FilmAccepted"}) {
                const ActionProperty kept = bright->parameter(QLatin1String(key)).value<ActionProperty>();
                QCOMPARE(kept.actionName(), film.actionName());
                QCOMPARE(kept.parameters(), film.parameters());
            }
            rig.tab.regionControlFrame()->showControl(1);
            QCOMPARE(rig.tab.regionControlFrame()->colorBox()->currentIndex(), 2);
            // Filtered again, the region starts from its photo as loaded.
            QSignalSpy finished(filter, &CollageTemplateImageFilter::filterFinished);
            filter->apply(1, false);
            QVERIFY(LvTest::waitFor([&] { return finished.count() == 1; }, 20000));
            QCOMPARE(argb(rig.item()->regionImage(1)), shown.at(1));
        }

        // An older project is made from the new one by taking the two filter keys out of each
        // region.
        QVariantMap state = readState(path);
        QVariantMap layout = state.value(QStringLiteral("template")).toMap();
        QVariantList regions = layout.value(QStringLiteral("regionData")).toList();
        // The maps and lists inside a QVariant are copies, so each level has to be put back into
        // the one above it: region into list, list into layout, layout into state.
        for (QVariant &region : regions) {
            QVariantMap data = region.toMap();
            data.remove(QStringLiteral("filters"));
            data.remove(QStringLiteral("filteredImage"));
            region = data;
        }
        layout.insert(QStringLiteral("regionData"), regions);
        state.insert(QStringLiteral("template"), layout);
        const QString older = file(QStringLiteral("older.lvqcol"));
        QVERIFY(writeState(older, state));
        CanvasRig rig(QSize(640, 640));
        QCOMPARE(loadAndWait(rig.tab, older), QString());
        for (int i = 0; i < 3; ++i) {
            // The unfiltered photos come back, so the project holds each photo as loaded besides
            // its filtered image.
            QCOMPARE(argb(rig.item()->regionImage(i)), argb(photos.at(i)));
            QVERIFY(rig.layout()->regionAt(i)->imageHolder()->parameters().isEmpty());
        }
    }

    void anInstalledTemplateIsSelectedAndScrolledTo()
    {
        const QString path = file(QStringLiteral("installed.lvqcol"));
        CollageTemplateListFrame *chooser = nullptr;
        int index = -1;
        {
            CanvasRig rig;
            chooser = rig.panel()->templateList();
            // The last template but one lies far enough down the list for the chooser to have to
            // scroll, which the last check relies on.
            index = chooser->count() - 2;
            QVERIFY(index > 0);
            rig.item()->setTemplate(chooser->templateAt(index), false);
            rig.fill(2);
            QVERIFY(saveAndWait(rig.tab, path));
        }
        CanvasRig rig;
        // The pointer taken before belongs to the first rig, which no longer exists, so the
        // chooser is fetched again.
        chooser = rig.panel()->templateList();
        QCOMPARE(loadAndWait(rig.tab, path), QString());
        QCOMPARE(chooser->selectedIndex(), index);
        QScrollBar *bar = rig.panel()->scrollArea()->verticalScrollBar();
        // The list cannot scroll beyond its end, so the target is the smaller of the template's
        // offset and the bar's maximum. It is polled because the bar may arrive later than the
        // load ends.
        QVERIFY(LvTest::waitFor([&] { return bar->value() == std::min(chooser->offsetOfIndex(index), bar->maximum()); }));
        QVERIFY(bar->value() > 0);
    }

    // A key such as "spacing:px" sets the value and, after the colon, its unit. An invalid value
    // stands for a key that is to be removed.
    void valuesFromOutsideAreBounded_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("round above 100") << "round" << QVariant(250) << "round" << QVariant(100);
        QTest::newRow("round below -100") << "round" << QVariant(-400) << "round" << QVariant(-100);
        // The base project is 800 x 800, so the limit is 5 % of that, 40 pixels.
        QTest::newRow("spacing beyond the pixel limit")
            << "spacing:px" << QVariant(500) << "spacing px" << QVariant(40);
        QTest::newRow("margin in another unit reads as percent")
            << "margin:mm" << QVariant(20) << "margin %" << QVariant(20);
        QTest::newRow("no version") << "version" << QVariant() << "round" << QVariant(0);
        // A project's width beyond the bound is cut to 20000, unlike a stored setting, which falls
        // back to 800.
        QTest::newRow("size above the bound") << "size" << QVariant(QSize(30000, 500)) << "size"
                                              << QVariant(QSize(20000, 500));
        QTest::newRow("size 800 x 600") << "size" << QVariant(QSize(800, 600)) << "size" << QVariant(QSize(800, 600));
    }

    void valuesFromOutsideAreBounded()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, check);
        QFETCH(QVariant, expected);
        QVariantMap state = baseState();
        QVERIFY(!state.isEmpty());
        // "spacing:px" gives the parts "spacing" and "px": 500 is stored under "spacing" and "px"
        // under "spacingUnit".
        const QStringList parts = key.split(QLatin1Char(':'));
        if (value.isValid())
            state.insert(parts.at(0), value);
        else
            state.remove(parts.at(0));
        if (parts.size() > 1)
            state.insert(parts.at(0) + QStringLiteral("Unit"), parts.at(1));
        const QString path = file(QStringLiteral("bounded.lvqcol"));
        QVERIFY(writeState(path, state));
        CanvasRig rig(QSize(640, 640));
        QCOMPARE(loadAndWait(rig.tab, path), QString());
        CollageGraphicsItem *item = rig.item();
        QVariant actual;
        // For spacing and margin the unit is checked as well: a wrong one gives -1, which no row
        // expects.
        if (check == QLatin1String("round"))
            actual = item->innerRound();
        else if (check == QLatin1String("size"))
            actual = item->templateSize();
        else if (check == QLatin1String("spacing px"))
            actual = item->spacingUnit() == QLatin1String("px") ? item->spacing(QStringLiteral("px")) : -1;
        else if (check == QLatin1String("margin %"))
            actual = item->marginUnit() == QLatin1String("%") ? item->margin(QStringLiteral("%")) : -1;
        QCOMPARE(actual, expected);
        // A value that had to be bounded must not cost the project its photos.
        QCOMPARE(photoIndexes(*item), (QList<int>{0, 1, 2, -1}));
    }

    void aRefusedProjectLeavesTheCollage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("template without regions") << "regions";
        QTest::newRow("no size") << "nosize";
        QTest::newRow("size 0 x 600") << "zerowidth";
        QTest::newRow("an object the loader refuses") << "object";
        QTest::newRow("objects that are no list") << "objectlist";
        QTest::newRow("no entry") << "noentry";
    }

    // The whole state has to be checked before the tab is touched: size, photos, objects and
    // layout are all compared with what was there before the load.
    void aRefusedProjectLeavesTheCollage()
    {
        QFETCH(QString, change);
        QVariantMap state = baseState();
        QVERIFY(!state.isEmpty());
        if (change == QLatin1String("regions")) {
            QVariantMap t = state.value(QStringLiteral("template")).toMap();
            // The nodes stay and the regions go, so the template is still a well-formed map but
            // describes no usable layout.
            t.insert(QStringLiteral("region"), QStringList());
            t.insert(QStringLiteral("regionData"), QVariantList());
            state.insert(QStringLiteral("template"), t);
        } else if (change == QLatin1String("nosize")) {
            state.remove(QStringLiteral("size"));
        } else if (change == QLatin1String("zerowidth")) {
            state.insert(QStringLiteral("size"), QSize(0, 600));
        } else if (change == QLatin1String("object")) {
            QVariantList objects = state.value(QStringLiteral("object")).toList();
            // Added behind an object that loads, so a loader that took objects over one by one
            // would have changed the tab before it met this one.
            objects.append(QVariantMap{{QStringLiteral("type"), QStringLiteral("no such kind")}});
            state.insert(QStringLiteral("object"), objects);
        } else if (change == QLatin1String("objectlist")) {
            state.insert(QStringLiteral("object"), QStringLiteral("text"));
        }
        const QString path = file(QStringLiteral("refused.lvqcol"));
        if (change == QLatin1String("noentry")) {
            // A sound container with the right state under another entry name, so that the reader
            // succeeds and the missing entry is the reason for the refusal.
            ProjectWriter writer;
            writer.add(QStringLiteral("other.json"), state);
            QString error;
            QVERIFY(writer.saveSync(path, error));
        } else {
            QVERIFY(writeState(path, state));
        }

        // Size, photo and number of texts all differ from the base project's 800 x 800, three
        // photos and one text, so each part that got through would show.
        CanvasRig rig(QSize(640, 480));
        rig.item()->loadRegionImage(3, solidPhoto(photoColor(4)));
        rig.panel()->propertyDialog()->createNewTextItem();
        rig.panel()->propertyDialog()->createNewTextItem();
        rig.tab.objectControlItem()->clearSelection();
        // The collage has been changed, so the question about saving comes first and is answered
        // with No. The text returned is that of the second box.
        QCOMPARE(loadAndWait(rig.tab, path), QObject::tr("msg/failedtoload"));
        QCOMPARE(rig.item()->templateSize(), QSize(640, 480));
        QCOMPARE(photoIndexes(*rig.item()), (QList<int>{-1, -1, -1, 4}));
        QCOMPARE(rig.tab.objectControlItem()->allItemList().size(), 2);
        QCOMPARE(rig.item()->collageTemplate()->name(), QStringLiteral("4-test"));
    }

    void aDamagedFileReportsTheReadersError()
    {
        const QString path = file(QStringLiteral("damaged.lvqcol"));
        QVERIFY(LvTest::writeFile(path, QByteArray("PK\x03\x04 this is not a container", 32)));
        CanvasRig rig;
        rig.fill(1);
        const QString text = loadAndWait(rig.tab, path);
        // After the general message and a space comes the reader's own error; the plain message
        // without it, as for a refused state, would fail here.
        QVERIFY2(text.startsWith(QObject::tr("msg/failedtoload") + QLatin1Char(' ')), qPrintable(text));
        QVERIFY(text.size() > QObject::tr("msg/failedtoload").size() + 2);
        QCOMPARE(photoIndexes(*rig.item()), (QList<int>{0, -1, -1, -1}));
    }

    // A project is opened when it is dropped alone and its suffix is in small letters. Any other
    // drop is treated as a set of photos.
    void dropsOpenOneProjectAlone_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("opened");
        QTest::newRow("one project") << "project" << true;
        QTest::newRow("a project with a photo") << "both" << false;
        QTest::newRow("the suffix in capitals") << "capitals" << false;
    }

    void dropsOpenOneProjectAlone()
    {
        QFETCH(QString, what);
        QFETCH(bool, opened);
        const QString project = file(QStringLiteral("drop.lvqcol"));
        {
            CanvasRig rig(QSize(700, 500));
            rig.fill(4);
            QVERIFY(saveAndWait(rig.tab, project));
        }
        const QString photo = writeSolidPhoto(mDir, QStringLiteral("drop5.png"), photoColor(5));
        QStringList urls;
        if (what == QLatin1String("capitals")) {
            const QString upper = file(QStringLiteral("DROP.LVQCOL"));
            QFile::remove(upper);
            QVERIFY(QFile::copy(project, upper));
            urls << upper;
        } else {
            urls << project;
            if (what == QLatin1String("both"))
                urls << photo;
        }
        CanvasRig rig(QSize(640, 640));
        // Answers a message box if one appears, so that it cannot hold up the test.
        whenModal<QMessageBox>([](QMessageBox *box) { box->accept(); }, 1500);
        dropUrls(rig, urls);
        // Longer than the 1500 ms given to the watcher above, which should have ended before the
        // rig goes.
        QTest::qWait(1600);
        if (opened) {
            QCOMPARE(rig.item()->templateSize(), QSize(700, 500));
            QCOMPARE(photoIndexes(*rig.item()), (QList<int>{0, 1, 2, 3}));
        } else {
            // A drop taken as photos leaves the canvas at its own size, whereas an opened project
            // would have made it 700 x 500.
            QCOMPARE(rig.item()->templateSize(), QSize(640, 640));
            // Photos: the project file cannot be read as one and keeps no region.
            const QList<int> expected = what == QLatin1String("both") ? QList<int>{5, -1, -1, -1}
                                                                      : QList<int>{-1, -1, -1, -1};
            QCOMPARE(photoIndexes(*rig.item()), expected);
        }
    }

    // The steps build on each other: two cancelled dialogs, a save that stores its folder, a load
    // that starts from there, and a save into a bundle that leaves the stored folder alone.
    void theProjectDialogsRememberTheFolder()
    {
        CanvasRig rig;
        rig.fill(1);
        QList<CoFileChooser::Request> requests;
        // Both handlers return this by reference: empty it stands for a cancelled dialog, and
        // later assignments choose the file without new handlers.
        QString answer;
        CoFileChooser::setHandlerForTesting([&](CoFileChooser::Request &request) {
            requests << request;
            return answer;
        });
        // Saving asks through a hook of its own. Its request is copied into the chooser's type, so
        // that requests.last() is the latest dialog of either kind.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &asked) {
            CoFileChooser::Request request;
            request.save = true;
            request.folder = asked.path;
            request.filter = asked.filter;
            requests << request;
            return answer;
        });
        CollageBottomFrame *bar = rig.tab.bottomFrame();
        const QList<QAction *> actions = bar->moreMenu()->actions();
        const int load = actions.indexOf(bar->loadProjectAction());
        // indexOf gives -1 for an action that is not in the menu, so this also checks that the
        // entry is there, though not as the first.
        QVERIFY(load > 0);
        QCOMPARE(actions.indexOf(bar->saveProjectAction()), load + 1);
        QVERIFY(actions.indexOf(bar->printAction()) > load + 1);
        QCOMPARE(bar->saveProjectAction()->text(), QObject::tr("save/saveproject") + QStringLiteral("..."));

        // Cancelled: nothing is stored.
        bar->loadProjectAction()->trigger();
        QCOMPARE(requests.last().folder, CoStandardPaths::pictures() + QStringLiteral("/*.*"));
        QCOMPARE(requests.last().filter, QStringLiteral("Collage File (*.lvqcol)"));
        QVERIFY(!requests.last().save);
        bar->saveProjectAction()->trigger();
        QCOMPARE(requests.last().folder, CoStandardPaths::pictures() + QStringLiteral("/collage.lvqcol"));
        QVERIFY(requests.last().save);

        QDir().mkpath(file(QStringLiteral("projects")));
        answer = file(QStringLiteral("projects/mine.lvqcol"));
        bar->saveProjectAction()->trigger();
        QVERIFY(LvTest::waitFor([&] { return QFileInfo(answer).size() > 0; }, 20000));
        QTest::qWait(200);
        bar->loadProjectAction()->trigger();
        // The folder was stored by a save and is used by the load dialog: the two share one
        // setting.
        QCOMPARE(requests.last().folder, file(QStringLiteral("projects")) + QStringLiteral("/*.*"));
        QTest::qWait(500);

        // A folder inside a bundle is not kept.
        const QString bundle = file(QStringLiteral("Thing.app"));
        QDir().mkpath(bundle);
        // The folder counts as a bundle from here on, although it is a plain directory made by the
        // test.
        FS::setBundleFoldersForTesting({bundle});
        answer = bundle + QStringLiteral("/inner.lvqcol");
        bar->saveProjectAction()->trigger();
        // The save itself goes through; it is the folder that is not remembered, so the setting
        // still names "projects".
        QVERIFY(LvTest::waitFor([&] { return QFileInfo(answer).size() > 0; }, 20000));
        QTest::qWait(200);
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Collage/ProjectPath"), QString()),
                 file(QStringLiteral("projects")));
    }

    // A project saved under a name typed without the extension is one that Open
    // Project's filter lists and that opens again.
    void aProjectNamedWithoutItsExtensionOpensAgain()
    {
        CanvasRig rig;
        rig.fill(2);
        const QString folder = file(QStringLiteral("bare"));
        QVERIFY(QDir().mkpath(folder));
        // The dialog hands back the name as typed, so the extension has to be added after it has
        // closed.
        SaveUtils::setSaveDialogForTesting(
            [&](const SaveUtils::SaveDialogRequest &) { return folder + QStringLiteral("/collage_proj"); });
        rig.tab.bottomFrame()->saveProjectAction()->trigger();
        const QString saved = folder + QStringLiteral("/collage_proj.lvqcol");
        QVERIFY(LvTest::waitFor([&] { return QFileInfo(saved).size() > 0; }, 20000));
        QTest::qWait(200);
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.lvqcol")}, QDir::Files), QStringList{"collage_proj.lvqcol"});
        // The project must not be written under the bare name either, beside the one with the
        // extension.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/collage_proj")));

        CanvasRig other;
        CoFileChooser::setHandlerForTesting([&](CoFileChooser::Request &) { return saved; });
        other.tab.bottomFrame()->loadProjectAction()->trigger();
        // A new rig has no photos, so one region that is no longer -1 shows that the project has
        // been loaded.
        QVERIFY(LvTest::waitFor([&] { return photoIndexes(*other.item()).count(-1) < photoIndexes(*other.item()).size(); },
                                20000));
    }

    // Follows the menu entry through the dialog to its confirmation, which is declined, so
    // trigger() returns without a print job.
    void thePrintEntryRunsThePrintDialog()
    {
        CanvasRig rig;
        RecordingPrinterSource source;
        PrintDialog::setPrinterSource(&source);
        rig.tab.bottomFrame()->printAction()->trigger();
        QCOMPARE(source.confirmed, 1);
        QCOMPARE(rig.tab.bottomFrame()->printAction()->text(), QObject::tr("print/title") + QStringLiteral("..."));
    }
};

LV_TEST_CLASS(TstCollageProject)
#include "tst_collageproject.moc"
