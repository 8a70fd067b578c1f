// The light tabs of descriptions as the user drives them in the editor's light
// panel: "none", entering fresh and with stored actions, hover previews, double
// clicks, handle drags, the tint's colour button, the lights tab's anchors and
// remembered values, and the batch editor's light panel.
#include "LightTabFixture.h"

#include "CoColorButton.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorFilmLightsWidget.h"
#include "LensflareLists.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

namespace LightTabsTest {

using LightTabFixture::LightPanel;

// List positions of the fixture's descriptions ("none" is 0).
constexpr int kOne = 1;
constexpr int kPlain = 2;
constexpr int kThree = 3;
constexpr int kTwo = 4;
constexpr int kWords = 5;

const char kLightTabsGlow[] = R"({"resources": {"g": {"type": "glow", "scaletype": "scale", "size": 1.0,
 "color": "255,160,80"}}, "objects": [{"file": "$g"}]%1})";

bool writeDescription(const QString &base, const QString &anchor)
{
    const QString extra = anchor.isNull() ? QString() : QStringLiteral(", \"anchor-pos\": \"%1\"").arg(anchor);
    return LvTest::writeFile(base + ".len", QString::fromLatin1(kLightTabsGlow).arg(extra).toUtf8())
           && FilmFixture::filled(40, 30, qRgb(200, 120, 60)).save(base + "-t.jpg", "JPG");
}

// The default handle places of an item over that rectangle.
QVariantMap defaultHandles(const QRectF &rect)
{
    EditorPointSelectItem reference(nullptr, nullptr, false);
    reference.setMode(EditorPointSelectItem::PointHeaderMove);
    reference.setRect(rect);
    return reference.parameters();
}

bool samePoint(const QVariant &a, const QPointF &b)
{
    return (a.toPointF() - b).manhattanLength() < 1e-6;
}

// Closes the colour popup a click on the colour button opened.
void closePopups()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowFlags() & Qt::Popup) == Qt::Popup)
            w->close();
}

} // namespace LightTabsTest

using namespace LightTabsTest;

class TstLightTabs : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mRoot.isValid());
        const QString root = mRoot.path() + "/res/filter/lightleak/";
        QVERIFY(LvTest::writeFile(root + "category.ini", "[leaks]\ntitle = Leaks\nprefix = leak\n"));
        // One category: the list is "none", then one, plain, three, two, words.
        QVERIFY(writeDescription(root + "free/leak-one", "0.5"));
        QVERIFY(writeDescription(root + "free/leak-three", "1,2,3"));
        QVERIFY(writeDescription(root + "free/leak-two", "2,1"));
        QVERIFY(writeDescription(root + "pro/leak-words", "x,y"));
        QVERIFY(writeDescription(root + "pro/leak-plain", QString()));
        CoResource::setResourcePath(mRoot.path());
    }

    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    // The button reads the image-based tab's title with the second mark; the tabs
    // follow it in the editor's panel and in the batch editor's, which has no others.
    void namesAndPanels()
    {
        for (int flags : {1, 0}) {
            LightPanel p(flags);
            QVERIFY(p.ready);
            const QStringList names = p.tabNames();
            QVERIFY(names.size() >= 3);
            QVERIFY(names.at(0).endsWith(QStringLiteral(" \u2474")));
            QCOMPARE(names.at(1), names.at(0).chopped(1) + QStringLiteral("\u2475"));
            QCOMPARE(qobject_cast<EditorFilmLightTab *>(p.panel->tab(1))->actionId(), QStringLiteral("Lights"));
            QCOMPARE(qobject_cast<EditorFilmLightTab *>(p.panel->tab(2))->actionId(), QStringLiteral("Lensflare"));
            if (flags == 0)
                QCOMPARE(p.panel->tabCount(), 3);
            QCOMPARE(p.panel->tabButton(1)->text(), names.at(1));
        }
    }

    // "none" hides the handles, previews the source and applies nothing; a
    // description previews over it and applies as the "Lights" mode.
    void noneAndDescription()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open("Lights");
        QVERIFY(tab);
        QCOMPARE(tab->list()->filePath(), QString());
        QVERIFY(!tab->pointItem()->isVisible());
        QCOMPARE(p.preview, tab->image());
        QVERIFY(tab->actionProperty().isNull());

        p.click(kTwo);
        QVERIFY(p.settle());
        QVERIFY(tab->pointItem()->isVisible());
        QVERIFY(p.preview != tab->image());
        const ActionProperty action = tab->actionProperty();
        QCOMPARE(action.value("mode").toString(), QStringLiteral("Lights"));
        QVERIFY(action.value("path").toString().endsWith(QStringLiteral("/leak-two.len")));
        QCOMPARE(action.value("name").toString(), QStringLiteral("two"));
        QVERIFY(tab->canHandle(action));
        QVERIFY(!tab->canHandle(ActionProperty("Film", {{"mode", "Lensflare"}})));
        QVERIFY(!tab->canHandle(ActionProperty("Film", {{"path", action.value("path")}})));

        p.click(0);
        QVERIFY(p.settle());
        QVERIFY(!tab->pointItem()->isVisible());
        QCOMPARE(p.preview, tab->image());
        QVERIFY(tab->actionProperty().isNull());

        // Entering again with the reset flag: "none", brightness 0, scale 100.
        p.click(kTwo);
        tab->brightnessBox()->setValue(40);
        tab->scaleBox()->setValue(200);
        QVERIFY(p.settle());
        tab->leave();
        tab->enter(ActionProperty(), true);
        QVERIFY(p.settle());
        QCOMPARE(tab->list()->filePath(), QString());
        QCOMPARE(tab->brightnessBox()->value(), 0.0);
        QCOMPARE(tab->scaleBox()->value(), 100.0);
    }

    // Stored actions: a lost or outside description enters with "none" and the
    // stored values; missing keys read at the boxes' minimum and opaque black.
    void storedActions_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withScale");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("none");
        QTest::newRow("gone") << "Lights" << ":/res/filter/lightleak/free/gone.len" << true << 150.0 << true;
        QTest::newRow("outside") << "Lights" << "/etc/passwd.len" << true << 150.0 << true;
        QTest::newRow("lights without scale") << "Lights" << "free/leak-two.len" << false
                                              << 50.0 << false;
        QTest::newRow("lens flare without scale") << "Lensflare" << ":/res/filter/lensflare/free/none.len" << false
                                                  << 10.0 << true;
    }
    void storedActions()
    {
        QFETCH(QString, mode);
        QFETCH(QString, path);
        QFETCH(bool, withScale);
        QFETCH(double, scale);
        QFETCH(bool, none);
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open(mode);
        QVERIFY(tab);
        if (!path.startsWith(QLatin1Char(':')) && !path.startsWith(QLatin1Char('/')))
            path = CoResource::path(QStringLiteral(":/res/filter/lightleak/")) + path;
        QVariantMap parameters{{"mode", mode}, {"path", path}, {"brightness", 35}, {"tint", true}, {"seed", 77}};
        if (withScale)
            parameters.insert("scale", 150);
        tab->leave();
        p.mark();
        tab->enter(ActionProperty("Film", parameters), false);
        QVERIFY(p.settle());
        QCOMPARE(tab->list()->filePath().isEmpty(), none);
        QCOMPARE(tab->pointItem()->isVisible(), !none);
        QCOMPARE(tab->brightnessBox()->value(), 35.0);
        QCOMPARE(tab->scaleBox()->value(), scale);
        QVERIFY(tab->tintCheck()->isChecked());
        QCOMPARE(tab->colorButton()->color(), QColor(0, 0, 0, 255));
        QCOMPARE(tab->seed(), 77);
        QVERIFY(!p.runs.isEmpty());
        if (none) {
            QCOMPARE(p.runs.last().value("path").toString(), QString());
            QCOMPARE(p.preview, tab->image());
        }
    }

    // Hovering previews each entry while nothing is clicked, leaving the list the
    // selected one; a double click confirms without a run of its own.
    void hoverLeaveAndDoubleClick()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open("Lights");
        QVERIFY(tab);
        QVERIFY(!tab->isClicked());
        for (int i : {kOne, kWords, kTwo}) {
            p.mark();
            p.hover(i);
            QVERIFY(p.settle());
            QVERIFY(!p.runs.isEmpty());
            QCOMPARE(LensflareEngine::makeThumbPath(p.runs.last().value("path").toString()),
                     p.cells()->cells.at(i).filePath);
        }
        p.mark();
        p.leaveList();
        QVERIFY(p.settle());
        QVERIFY(!p.runs.isEmpty());
        QCOMPARE(p.runs.last().value("path").toString(), QString());

        p.click(kOne);
        QVERIFY(p.settle());
        p.mark();
        QSignalSpy accepted(tab, &EditorFilmWidget::accepted);
        QSignalSpy selected(tab->list(), &CoImageListWidget::fileSelected);
        QTest::mouseDClick(p.cells(), Qt::LeftButton, {}, p.cell(1));
        QCOMPARE(accepted.size(), 1);
        QVERIFY(p.settle());
        int singles = 0;
        for (const QList<QVariant> &args : qAsConst(selected))
            singles += args.at(1).toBool() ? 0 : 1;
        QVERIFY(selected.size() > singles);
        QVERIFY(p.runs.size() <= singles);
        QCOMPARE(p.panel->actionProperty().value("mode").toString(), QStringLiteral("Lights"));
    }

    // A drag with "none" current requests nothing; over a description it moves the
    // direction handle (a press beside the handles takes it along) and previews.
    void handleDrags()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open("Lights");
        QVERIFY(tab);
        const QRectF rect = p.panel->boundingRect();
        const QPointF from = rect.center() + QPointF(rect.width() / 8, rect.height() / 8);
        const QPointF to = rect.center() + QPointF(-rect.width() / 4, rect.height() / 4);
        p.mark();
        p.drag(from, to);
        QVERIFY(p.settle());
        QVERIFY(p.runs.isEmpty());

        p.click(kPlain);
        QVERIFY(p.settle());
        p.mark();
        p.drag(from, to);
        QVERIFY(p.settle());
        QVERIFY(!p.runs.isEmpty());
        const QPointF header = tab->pointItem()->parameters().value("headerpos").toPointF();
        QVERIFY((header - QPointF(0.25, 0.75)).manhattanLength() < 0.02);
        QVERIFY(samePoint(p.runs.last().value("pointparameters").toMap().value("headerpos"), header));
    }

    // A colour click with the tint off turns it on and previews.
    void colourClickTurnsTintOn()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open("Lights");
        QVERIFY(tab);
        p.click(kTwo);
        QVERIFY(p.settle());
        QVERIFY(!tab->tintCheck()->isChecked());
        p.mark();
        QTest::mouseClick(tab->colorButton(), Qt::LeftButton);
        closePopups();
        QVERIFY(tab->tintCheck()->isChecked());
        QVERIFY(p.settle());
        QVERIFY(!p.runs.isEmpty());
        QVERIFY(p.runs.last().value("tint").toBool());
        QCOMPARE(p.runs.last().value("tintcolor").toUInt(), 0xFFFFFFFFu);
    }

    // "anchor-pos" 2,1 puts the direction handle at a quarter of it; one or three
    // parts keep the default handles, two words read (0, 0).
    void anchors_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("anchored");
        QTest::addColumn<QPointF>("header");
        QTest::newRow("2,1") << kTwo << true << QPointF(0.5, 0.25);
        QTest::newRow("one part") << kOne << false << QPointF();
        QTest::newRow("three parts") << kThree << false << QPointF();
        QTest::newRow("words") << kWords << true << QPointF(0, 0);
        QTest::newRow("without") << kPlain << false << QPointF();
    }
    void anchors()
    {
        QFETCH(int, position);
        QFETCH(bool, anchored);
        QFETCH(QPointF, header);
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open("Lights");
        QVERIFY(tab);
        p.click(position);
        QVERIFY(p.settle());
        const QVariantMap points = tab->pointItem()->parameters();
        if (anchored) {
            QVERIFY(samePoint(points.value("headerpos"), header));
            QVERIFY(samePoint(points.value("centerpos"), QPointF(0.5, 0.5)));
        } else {
            const QVariantMap defaults = defaultHandles(p.panel->boundingRect());
            QVERIFY(samePoint(points.value("headerpos"), defaults.value("headerpos").toPointF()));
            QVERIFY(samePoint(points.value("centerpos"), defaults.value("centerpos").toPointF()));
        }
    }

    // Return in a number box applies the panel with the typed value, which the tab
    // has taken before the panel closes: no report of it arrives later to start a
    // preview on the closed panel.
    void returnInNumberBoxTakesTheTypedValue()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open("Lights");
        QVERIFY(tab);
        p.click(kTwo);
        QVERIFY(p.settle());
        p.host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.host));
        QAbstractSpinBox *spin = tab->brightnessBox()->spinBoxWidget();
        spin->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QStringLiteral("40"));
        QSignalSpy finished(p.panel, &EditorPanel::finished);
        QTest::keyClick(spin, Qt::Key_Return);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first(), QVariant(true));
        QCOMPARE(p.panel->actionProperty().value("brightness").toDouble(), 40.0);
        QVERIFY(p.settle());
        p.mark();
        QTest::qWait(800);
        QVERIFY(p.idle());
        QVERIFY(p.runs.isEmpty());
    }

    // Values set on a description come back with it, also after "defaults"; leaving
    // the tab keeps the handles.
    void lightsRememberAcrossReset()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open("Lights");
        QVERIFY(tab);
        p.click(kTwo);
        QVERIFY(p.settle());
        tab->brightnessBox()->setValue(30);
        tab->scaleBox()->setValue(180);
        QVERIFY(p.settle());
        const QRectF rect = p.panel->boundingRect();
        p.drag(rect.center() + QPointF(10, 10), rect.center() + QPointF(40, 30));
        QVERIFY(p.settle());
        const QVariantMap moved = tab->pointItem()->parameters();

        p.click(kOne);
        QVERIFY(p.settle());
        QCOMPARE(tab->brightnessBox()->value(), 0.0);
        p.click(kTwo);
        QVERIFY(p.settle());
        QCOMPARE(tab->brightnessBox()->value(), 30.0);
        QCOMPARE(tab->scaleBox()->value(), 180.0);
        QVERIFY(moved != defaultHandles(rect));
        QVERIFY(samePoint(tab->pointItem()->parameters().value("headerpos"), moved.value("headerpos").toPointF()));

        p.mark();
        QTest::mouseClick(p.panel->resetButton(), Qt::LeftButton);
        QVERIFY(p.settle());
        QVERIFY(!p.runs.isEmpty());
        QCOMPARE(tab->brightnessBox()->value(), 0.0);
        QCOMPARE(tab->scaleBox()->value(), 100.0);
        QVERIFY(samePoint(tab->pointItem()->parameters().value("headerpos"), QPointF(0.5, 0.25)));
        QCOMPARE(tab->rememberedValues().value(QString::number(kTwo)).toMap().value("brightness").toDouble(), 30.0);
        p.click(kOne);
        QVERIFY(p.settle());
        p.click(kTwo);
        QVERIFY(p.settle());
        QCOMPARE(tab->brightnessBox()->value(), 30.0);
        const QVariantMap kept = tab->pointItem()->parameters();

        QTest::mouseClick(p.panel->tabButton(2), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return p.panel->currentTab() != tab; }, 5000));
        QCOMPARE(tab->pointItem()->parameters(), kept);
    }
};

LV_TEST_CLASS(TstLightTabs)
#include "tst_lighttabs.moc"
