// The light-leak tab as the panel and the user drive it: names, titles and fits of
// the leak files, "none", double clicks, the turns that belong to one leak, reset,
// restored values, a slider move during a thumbnail pass, a leak that cannot be
// read, and the light panel that the basic mode's Light button opens.
#include "FilmFixture.h"

#include "BlendModeComboBox.h"
#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "CoWaitingWidget.h"
#include "EditorFilmLightLeakWidget.h"
#include "EditorFilmPanel.h"
#include "EditorImageItem.h"
#include "EditorPanelRegistry.h"
#include "FilterProcessor.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace LightLeakTabTest {

bool writeLeak(const QString &path, const QImage &image)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG");
}

// A leak of soft red light on black in its left half.
QImage redLeak(int w, int h)
{
    QImage image = FilmFixture::filled(w, h, qRgb(0, 0, 0));
    QPainter(&image).fillRect(0, 0, w / 2, h, QColor(200, 40, 20));
    return image;
}

struct LeakJob
{
    QString action;
    QString title;
    double opacity;
    QTransform transform;
};

// A shown tab with a grey working image, recording its jobs and the last preview.
struct LeakTab
{
    LeakTab()
        : tab(nullptr)
    {
        tab.resize(380, 600);
        tab.show();
        exposed = QTest::qWaitForWindowExposed(&tab);
        tab.setImage(FilmFixture::filled(60, 40, qRgb(100, 100, 100)), FilmFixture::filled(30, 20, qRgb(100, 100, 100)));
        QObject::connect(tab.filterProcessor(), &FilterProcessor::processFinished,
                         [this](const QImage &image, const ActionProperty &a, int) {
                             jobs.append({a.action(), a.value("title").toString(), a.value("opacity").toDouble(),
                                          a.value("transform").value<QTransform>()});
                             if (a.action() != QLatin1String("Thumbnail"))
                                 preview = image;
                         });
    }
    bool idle() const { return !tab.isTaskRunning() && !tab.isTaskPending(); }
    bool settle(int jobCount)
    {
        return LvTest::waitFor([&] { return jobs.size() >= jobCount && idle(); }, 20000) && jobs.size() == jobCount;
    }
    int indexOf(const QString &file) const
    {
        const QList<EditorFilmLightLeakInfo> leaks = tab.lightLeaks();
        for (int i = 0; i < leaks.size(); ++i)
            if (QFileInfo(leaks.at(i).path).fileName() == file)
                return i;
        return -1;
    }
    QPoint cell(int index) const { return tab.list()->listWidget()->cells.at(index).hitRect.center(); }
    void click(int index) { QTest::mouseClick(tab.list()->listWidget(), Qt::LeftButton, {}, cell(index)); }
    void command(const char *name)
    {
        auto *button = tab.findChild<CoIconButton *>(QString::fromLatin1(name));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    EditorFilmLightLeakWidget tab;
    QList<LeakJob> jobs;
    QImage preview;
    bool exposed = false;
};

} // namespace LightLeakTabTest

using namespace LightLeakTabTest;

class TstLightLeakTab : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;
    QString mBroken;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid());
        const QString free = mRoot.path() + "/res/lightleaks/free/";
        const QString pro = mRoot.path() + "/res/lightleaks/pro/";
        QVERIFY(writeLeak(free + "sun-warm-2.png", redLeak(30, 20)));
        QVERIFY(writeLeak(free + "glow-f.png", redLeak(60, 20)));
        QVERIFY(writeLeak(pro + "x-y-z.png", redLeak(30, 20)));
        QVERIFY(writeLeak(pro + "a-f.png", redLeak(30, 20)));
        QVERIFY(writeLeak(free + "a.png", redLeak(30, 20)));
        QVERIFY(LvTest::writeFile(free + "notes.txt", "not a leak"));
        mBroken = pro + "zz-broken.png";
        QVERIFY(LvTest::writeFile(mBroken, "not a picture"));
        CoResource::setResourcePath(mRoot.path());
    }

    void cleanupTestCase()
    {
        CoResource::setResourcePath(QString());
    }

    // Names without the part from the last "-", titles without the first "-", "fill"
    // for "-f"; sorted by name after "none"; all leaks share one title colour.
    void entriesNamesTitlesAndFits()
    {
        EditorFilmLightLeakWidget tab(nullptr);
        tab.enter(ActionProperty(), true);
        const QList<EditorFilmLightLeakInfo> leaks = tab.lightLeaks();
        QCOMPARE(leaks.size(), 7);
        QVERIFY(leaks.at(0).path.isEmpty());
        QCOMPARE(leaks.at(0).color, QColor(0xa5acb2));
        struct Expected
        {
            const char *file;
            const char *name;
            const char *title;
            const char *type;
        };
        const Expected expected[] = {
            {"a-f.png", "a", "a", "fill"},
            {"a.png", "a", "a", "stretch"},
            {"glow-f.png", "glow", "glow", "fill"},
            {"sun-warm-2.png", "sun-warm", "sunwarm", "stretch"},
            {"x-y-z.png", "x-y", "xy", "stretch"},
            {"zz-broken.png", "zz", "zz", "stretch"},
        };
        QStringList names;
        for (int i = 1; i < leaks.size(); ++i)
            names << leaks.at(i).name;
        QCOMPARE(names, (QStringList{"a", "a", "glow", "sun-warm", "x-y", "zz"}));
        for (const Expected &e : expected) {
            const auto it = std::find_if(leaks.cbegin(), leaks.cend(), [&](const EditorFilmLightLeakInfo &l) {
                return QFileInfo(l.path).fileName() == QLatin1String(e.file);
            });
            QVERIFY2(it != leaks.cend(), e.file);
            QCOMPARE(it->name, QString::fromLatin1(e.name));
            QCOMPARE(it->title, QString::fromLatin1(e.title));
            QCOMPARE(it->type, QString::fromLatin1(e.type));
            QCOMPARE(it->color, QColor(0xaa3326));
        }
    }

    // "none" renders the images unchanged and applies nothing; a double click
    // confirms without a run; a chosen leak gives a "LightLeak" action by path.
    void noneDoubleClickAndAction()
    {
        LeakTab t;
        t.tab.enter(ActionProperty(), true);
        const int n = t.tab.lightLeaks().size();
        QVERIFY(t.settle(n + 1));
        QCOMPARE(t.tab.lightLeaks().at(0).thumbnail, t.tab.thumbnailImage());
        QCOMPARE(t.preview, t.tab.image());
        QVERIFY(t.tab.actionProperty().isNull());

        const int glow = t.indexOf("glow-f.png");
        t.click(glow);
        QVERIFY(t.settle(n + 2));
        QVERIFY(t.preview != t.tab.image());
        const ActionProperty action = t.tab.actionProperty();
        QCOMPARE(action.value("mode").toString(), QStringLiteral("LightLeak"));
        QCOMPARE(action.value("path").toString(), t.tab.lightLeaks().at(glow).path);
        QCOMPARE(action.value("type").toString(), QStringLiteral("fill"));
        QVERIFY(t.tab.canHandle(action));

        // The press of a double click selects as a click does; the double click
        // itself only confirms.
        QSignalSpy accepted(&t.tab, &EditorFilmWidget::accepted);
        QSignalSpy selected(t.tab.list(), &CoImageListWidget::fileSelected);
        QTest::mouseDClick(t.tab.list()->listWidget(), Qt::LeftButton, {}, t.cell(glow));
        QCOMPARE(accepted.size(), 1);
        int clicks = 0;
        for (const QList<QVariant> &args : qAsConst(selected))
            clicks += args.at(1).toBool() ? 0 : 1;
        QVERIFY(selected.size() > clicks);
        QTest::qWait(250);
        QVERIFY(t.settle(n + 2 + clicks));
    }

    // The turns belong to the leak they were made on: clicking it again keeps them,
    // another leak drops them; reset keeps the leak and blend mode and renders every
    // thumbnail again with amount 90, scale 100 and no turn.
    void turnsAndReset()
    {
        LeakTab t;
        t.tab.enter(ActionProperty(), true);
        const int n = t.tab.lightLeaks().size();
        QVERIFY(t.settle(n + 1));
        const int sun = t.indexOf("sun-warm-2.png");
        t.click(sun);
        t.command("flipX");
        t.command("rotate90");
        QVERIFY(t.settle(n + 2));
        const QTransform turned = QTransform().scale(-1, 1).rotate(90);
        QCOMPARE(t.jobs.last().transform, turned);
        QVERIFY(t.preview != t.tab.image());
        t.click(sun);
        QVERIFY(t.settle(n + 3));
        QCOMPARE(t.jobs.last().transform, turned);
        t.click(t.indexOf("glow-f.png"));
        QVERIFY(t.settle(n + 4));
        QVERIFY(t.jobs.last().transform.isIdentity());

        t.click(sun);
        t.command("flipY");
        t.tab.opacitySlider()->setValue(40);
        t.tab.scaleSlider()->setValue(150);
        t.tab.compositionModeBox()->setMode(QPainter::CompositionMode_Lighten);
        QVERIFY(LvTest::waitFor([&] { return t.idle() && t.jobs.size() > n + 4; }, 20000));
        const int before = t.jobs.size();
        t.tab.reset();
        QVERIFY(t.settle(before + n + 1));
        for (int i = before; i < before + n; ++i)
            QCOMPARE(t.jobs.at(i).action, QStringLiteral("Thumbnail"));
        QCOMPARE(t.jobs.last().title, QStringLiteral("sunwarm"));
        QVERIFY(t.jobs.last().transform.isIdentity());
        QCOMPARE(t.jobs.last().opacity, 90.0);
        QCOMPARE(t.tab.scaleSlider()->value(), 100.0);
        QCOMPARE(t.tab.compositionModeBox()->mode(), QPainter::CompositionMode_Lighten);
        QCOMPARE(t.tab.list()->selectedIndex(), sun);
    }

    // Restored amount and scale are held to their ranges; a path not in the list
    // selects "none".
    void restoredValues_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("zoom");
        QTest::newRow("below and above") << 10.0 << 300.0 << 20 << 200;
        QTest::newRow("above and below") << 130.0 << 20.0 << 100 << 100;
        QTest::newRow("inside") << 55.0 << 125.0 << 55 << 125;
    }

    void restoredValues()
    {
        QFETCH(double, opacity);
        QFETCH(double, scale);
        QFETCH(int, amount);
        QFETCH(int, zoom);
        LeakTab t;
        t.tab.enter(ActionProperty(), true);
        const QString glow = t.tab.lightLeaks().at(t.indexOf("glow-f.png")).path;
        t.tab.enter(ActionProperty("Film", {{"mode", "LightLeak"}, {"path", glow}, {"opacity", opacity},
                                            {"scale", scale}}),
                    true);
        QCOMPARE(int(t.tab.opacitySlider()->value()), amount);
        QCOMPARE(int(t.tab.scaleSlider()->value()), zoom);
        QCOMPARE(t.tab.list()->selectedFilePath(), glow);
        t.tab.enter(ActionProperty("Film", {{"mode", "LightLeak"}, {"path", mRoot.path() + "/gone.png"}}), false);
        QCOMPARE(t.tab.list()->selectedIndex(), 0);
    }

    // A slider move during a thumbnail pass gives exactly one more pass, after the
    // running pass and its preview.
    void sliderMoveDuringPass()
    {
        LeakTab t;
        QObject::connect(t.tab.filterProcessor(), &FilterProcessor::processFinished, &t.tab, [&t] {
            if (t.jobs.size() == 2)
                t.tab.opacitySlider()->setValue(50);
        });
        t.tab.enter(ActionProperty(), true);
        const int n = t.tab.lightLeaks().size();
        QVERIFY(t.settle(2 * (n + 1)));
        QCOMPARE(t.jobs.at(n).action, QStringLiteral("Film"));
        QCOMPARE(t.jobs.at(n + 1).action, QStringLiteral("Thumbnail"));
        QCOMPARE(t.jobs.at(n + 1).opacity, 50.0);
        QCOMPARE(t.jobs.last().action, QStringLiteral("Film"));
    }

    // A leak that cannot be read is tried once: mended later, it stays unread for
    // the tab's life and its thumbnail shows the photo alone.
    void unreadableLeakTriedOnce()
    {
        LeakTab t;
        t.tab.enter(ActionProperty(), true);
        const int n = t.tab.lightLeaks().size();
        QVERIFY(t.settle(n + 1));
        const int broken = t.indexOf("zz-broken.png");
        QVERIFY(t.tab.lightLeaks().at(broken).imageLoaded);
        QVERIFY(t.tab.lightLeaks().at(broken).image.isNull());
        QVERIFY(QFile::remove(mBroken));
        QVERIFY(writeLeak(mBroken, redLeak(30, 20)));
        t.tab.opacitySlider()->setValue(100);
        QVERIFY(t.settle(2 * (n + 1)));
        QVERIFY(t.tab.lightLeaks().at(broken).image.isNull());
        QCOMPARE(t.tab.lightLeaks().at(broken).thumbnail, t.tab.thumbnailImage());
        QVERIFY(!t.tab.lightLeaks().at(t.indexOf("a.png")).image.isNull());
        QFile::remove(mBroken);
        QVERIFY(LvTest::writeFile(mBroken, "not a picture"));
    }

    // The Light entry of the panel registry opens the light panel with the leak tab
    // first and its reset button shown; Apply hands over the chosen leak.
    void lightPanelFromTheRegistry()
    {
        QWidget host;
        host.resize(1100, 700);
        host.show();
        EditorImageItem item;
        item.setImage(FilmFixture::filled(300, 200, qRgb(90, 110, 130)));
        EditorPanel *created = EditorPanelRegistry::create("Light", &host, QMargins(), 1);
        auto *panel = qobject_cast<EditorFilmPanel *>(created);
        QVERIFY(panel);
        QCOMPARE(panel->filmType(), 1);
        panel->setImageItem(&item);
        auto *tab = qobject_cast<EditorFilmLightLeakWidget *>(panel->currentTab());
        QVERIFY(tab);
        panel->showPanel();
        QVERIFY(LvTest::waitFor(
            [&] { return !panel->waitingWidget()->isActive() && !panel->previewImage().isNull() && !tab->isTaskRunning()
                         && !tab->isTaskPending(); },
            20000));
        QVERIFY(!panel->resetButton()->isHidden());
        QVERIFY(!panel->filterNameLabel()->text().isEmpty());
        CoImageListWidgetPrivate::ListWidget *list = tab->list()->listWidget();
        QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center());
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QCOMPARE(panel->actionProperty().value("mode").toString(), QStringLiteral("LightLeak"));
        QCOMPARE(panel->actionProperty().value("path").toString(), tab->lightLeaks().at(1).path);
        delete panel;
    }
};

LV_TEST_CLASS(TstLightLeakTab)
#include "tst_lightleaktab.moc"
