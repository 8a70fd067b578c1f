// The 3D object panel as the user drives it, on a recording stand-in for the
// render: its types and their option boxes, the keys of each solid, the turn each
// solid remembers, drags turned by the Z angle and held to the solid's limit,
// Reset, compare, the background setting, and the ways it closes.
#include "Panel3dFixture.h"

#include "BackgroundBrushButton.h"
#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "Editor3DPanel.h"
#include "Editor3DPreviewWdiget.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

using namespace Panel3dTest;

namespace {

using ObjectHost = Panel3dHost<Editor3DPanel>;

// Picks a type by clicking its button, so the panel reacts as it does to the user. The mode is the
// button's id in the group; there is no id 5.
void objectChoose(Editor3DPanel *panel, int mode)
{
    QTest::mouseClick(panel->typeGroup()->button(mode), Qt::LeftButton);
}

// A slider moved to value as a release of its handle reports it.
void objectSlide(CoSliderBox *slider, double value)
{
    slider->setValue(value);
}

// Sorted, so that the comparison depends on which keys are present and not on the order they come
// in.
QStringList objectKeys(const ActionProperty &property)
{
    QStringList keys = property.parameters().keys();
    keys.sort();
    return keys;
}

// Presses, moves and releases on the viewport, with both points given in scene coordinates and
// mapped through the view. The whole way is a single move event, so the turn is worked out from
// the full distance and not from many small, separately truncated steps.
void objectDrag(Editor3DPanel *panel, const QPointF &from, const QPointF &to)
{
    GraphicsView *view = panel->preview()->view();
    QWidget *port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, view->mapFromScene(from));
    const QPoint at = view->mapFromScene(to);
    // Built by hand to carry the left button as held while no button caused the event, which is
    // what a move in mid-drag looks like. sendEvent delivers it before returning, so the panel has
    // handled it when the release follows.
    QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class TestObjectPanel3d : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newPanel()
    {
        ObjectHost h(QStringLiteral("3D"));
        auto *p = h.panel.data();
        QCOMPARE(p->currentMode(), 0);
        QCOMPARE(p->typeGroup()->buttons().size(), 8);
        QList<int> ids;
        for (QAbstractButton *b : p->typeGroup()->buttons())
            ids << p->typeGroup()->id(b);
        QCOMPARE(ids, QList<int>({0, 1, 2, 3, 4, 6, 7, 8}));
        // isHidden is asked instead of isVisible because the panel is not shown in this test: a
        // child of an unshown window is never visible, whatever its own state.
        QVERIFY(!p->galleryWrapBox()->isHidden());
        QVERIFY(p->cubeBox()->isHidden());
        QVERIFY(p->coneBox()->isHidden());
        for (int row : {0, 1}) {
            // The wrap starts at its upper limit of 40 degrees, so at first it can only be turned
            // back.
            QCOMPARE(p->rotationSlider(row)->value(), 40.0);
            QCOMPARE(p->rotationSlider(row)->minimum(), -40.0);
            QCOMPARE(p->rotationSlider(row)->maximum(), 40.0);
        }
        QVERIFY(!p->resetButton()->isEnabled());
    }

    void keysOfEachSolid_data()
    {
        // Each row names the keys a solid adds to those common to all solids. An empty list means
        // the solid adds none, so a key left over from another type would fail the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("wrap") << 0 << QStringList{"thickness"};
        QTest::newRow("sphere") << 1 << QStringList{};
        QTest::newRow("cube") << 2 << QStringList{"color", "cubetype", "roundness"};
        QTest::newRow("cone") << 4 << QStringList{"height"};
        QTest::newRow("teapot") << 6 << QStringList{};
        QTest::newRow("square") << 8 << QStringList{};
    }
    void keysOfEachSolid()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, extra);
        ObjectHost h(QStringLiteral("3D"));
        QVERIFY(h.show());
        objectChoose(h.panel, mode);
        // Waits until a render for the chosen type has been asked for, so that the last recorded
        // call examined below belongs to it.
        QVERIFY(h.rendered([mode](const QVariantMap &m) { return m.value("mode").toInt() == mode; }));
        // The nine keys common to all solids. The cube adds three and so hands over twelve, the
        // wrap ten.
        QStringList keys{"backgroundBrush", "distance", "lights", "mode", "offsetX", "offsetY", "rotateX",
            "rotateY", "rotateZ"};
        keys << extra;
        keys.sort();
        QTest::mouseClick(h.panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !h.results.isEmpty(); }));
        const ActionProperty applied = h.panel->actionProperty();
        QCOMPARE(applied.action(), QStringLiteral("3D"));
        QCOMPARE(objectKeys(applied), keys);
        QCOMPARE(applied.value("mode").toInt(), mode);
        QCOMPARE(applied.value("distance").toDouble(), 0.0);
        QCOMPARE(applied.value("lights").toMap().keys(),
            QStringList({"brightness", "direction", "intensity", "shininess"}));
        // The copy the render got holds the surface and "display" besides.
        const QVariantMap sent = h.panel->worker->calls().last();
        QCOMPARE(sent.value("surface").value<void *>(), static_cast<void *>(h.panel->surface()));
        QCOMPARE(sent.value("display").toBool(), true);
        QCOMPARE(sent.value("mode").toInt(), mode);
    }

    void crosswiseRotationAndCubeColour()
    {
        ObjectHost h(QStringLiteral("3D"));
        QVERIFY(h.show());
        auto *p = h.panel.data();
        // Row 1 is labelled X and writes "rotateY"; row 0, labelled Y, "rotateX".
        objectSlide(p->rotationSlider(1), 12);
        QVERIFY(h.rendered([](const QVariantMap &m) { return m.value("rotateY").toDouble() == 12.0; }));
        // Turning one row must leave the other at its start value, 40 for the wrap.
        QCOMPARE(p->worker->calls().last().value("rotateX").toDouble(), 40.0);
        QVERIFY(p->resetButton()->isEnabled());

        objectChoose(p, 2);
        // Colour button and spacer take turns: type 3 shows the button and hides the spacer, type
        // 1 the reverse.
        p->cubeTypeBox()->setCurrentIndex(3);
        QVERIFY(!p->cubeColorButton()->isHidden());
        QVERIFY(p->cubeSpacer()->isHidden());
        p->cubeTypeBox()->setCurrentIndex(1);
        QVERIFY(p->cubeColorButton()->isHidden());
        QVERIFY(!p->cubeSpacer()->isHidden());
        QVERIFY(h.rendered([](const QVariantMap &m) { return m.value("cubetype").toInt() == 1; }));
        // The colour is sent even while its button is hidden, and it is white until another is
        // chosen.
        QCOMPARE(p->worker->calls().last().value("color").value<QColor>(), QColor(255, 255, 255));
    }

    void eachSolidKeepsItsTurnUntilReset()
    {
        ObjectHost h(QStringLiteral("3D"));
        QVERIFY(h.show());
        auto *p = h.panel.data();
        // Set before any turn, to show further down that Reset leaves the background alone.
        h.panel->backgroundButton()->setTransparent(true);
        objectChoose(p, 2);
        // A type does not enable Reset.
        QVERIFY(!p->resetButton()->isEnabled());
        QCOMPARE(p->rotationSlider(0)->maximum(), 90.0);
        // Both values differ from the cube's start of 45, so finding them again after the visit to
        // the sphere proves that they were kept and not set anew.
        objectSlide(p->rotationSlider(0), 80);
        objectSlide(p->rotationSlider(1), -20);
        objectChoose(p, 1);
        // The sphere shows its own start and limit, not the 80 just set on the cube.
        QCOMPARE(p->rotationSlider(0)->value(), 0.0);
        QCOMPARE(p->rotationSlider(0)->maximum(), 180.0);
        objectChoose(p, 2);
        QCOMPARE(p->rotationSlider(0)->value(), 80.0);
        QCOMPARE(p->rotationSlider(1)->value(), -20.0);
        QVERIFY(p->resetButton()->isEnabled());
        // Reset returns the turn of the current solid to its start but does not change the type.
        QTest::mouseClick(p->resetButton(), Qt::LeftButton);
        QVERIFY(!p->resetButton()->isEnabled());
        QCOMPARE(p->currentMode(), 2);
        QCOMPARE(p->rotationSlider(0)->value(), 45.0);
        QCOMPARE(p->rotationSlider(1)->value(), 45.0);
        QVERIFY(h.panel->backgroundButton()->transparent());
        objectChoose(p, 3);
        // Type 3 has not been turned yet, so it appears with its own start value.
        QCOMPARE(p->rotationSlider(0)->value(), -60.0);
    }

    void dragsTurnBySize_data()
    {
        // The columns x and y hold the expected values of rows 1 and 0, in that order: a sideways
        // drag turns row 1, an up or down drag row 0.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("z");
        QTest::addColumn<QPointF>("drag");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // A 300 x 200 photo: s = 300, 45 degrees per 300 pixels. Sphere from 0, 0.
        // Each turn truncates toward zero.
        QTest::newRow("plain") << 1 << 0 << QPointF(110, 50) << 16.0 << 7.0;
        // Z at 90: X by -dy x 45 / s, Y by dx x 45 / s.
        QTest::newRow("turned") << 1 << 90 << QPointF(110, 50) << -7.0 << 16.0;
        // The wrap stops at its 40 degrees.
        QTest::newRow("wrap limit") << 0 << 0 << QPointF(140, -140) << 40.0 << 19.0;
    }
    void dragsTurnBySize()
    {
        QFETCH(int, mode);
        QFETCH(int, z);
        QFETCH(QPointF, drag);
        QFETCH(double, x);
        QFETCH(double, y);
        ObjectHost h(QStringLiteral("3D"));
        QVERIFY(h.show());
        auto *p = h.panel.data();
        objectChoose(p, mode);
        {
            // The Z slider is set with its signals blocked, so the panel does not take it for a
            // user's change: Reset stays off, and only the drag can enable it afterwards.
            const QSignalBlocker blocker(p->rotationSlider(2));
            p->rotationSlider(2)->setValue(z);
        }
        QVERIFY(!p->resetButton()->isEnabled());
        objectDrag(p, QPointF(-50, -20), QPointF(-50, -20) + drag);
        QCOMPARE(p->rotationSlider(1)->value(), x);
        QCOMPARE(p->rotationSlider(0)->value(), y);
        QVERIFY(p->resetButton()->isEnabled());
        // The turn is also stored under the solid's mode, which is where it comes from when the
        // user returns to that type.
        QCOMPARE(p->rotationValue(1, mode), int(x));
    }

    void sphereDragStopsAt180()
    {
        ObjectHost h(QStringLiteral("3D"), QSize(100, 100));
        QVERIFY(h.show());
        objectChoose(h.panel, 1);
        // 45 degrees for each 100 pixels: 450 pixels would pass 180.
        for (int i = 0; i < 5; ++i)
            objectDrag(h.panel, QPointF(-45, 0), QPointF(45, 0));
        QCOMPARE(h.panel->rotationSlider(1)->value(), 180.0);
    }

    void openingAndCompare()
    {
        // A photo that fits: no "Scale" run.
        ObjectHost fits(QStringLiteral("3D"));
        QVERIFY(fits.show());
        QCOMPARE(fits.panel->scale->runs.load(), 0);
        QCOMPARE(fits.panel->sourceImage().size(), QSize(300, 200));
        // Larger than the screen beside the controls: one run, to fit.
        ObjectHost large(QStringLiteral("3D"), QSize(3000, 1000), true, QSize(1240, 900));
        QVERIFY(large.show());
        QCOMPARE(large.panel->scale->runs.load(), 1);
        // Width decides the scale: 3000 goes down to 1000, a third, and 1000 / 3 is cut to 333.
        QCOMPARE(large.panel->sourceImage().size(), QSize(1000, 333));

        // Compare before the first render shows the source and keeps it.
        ObjectHost slow(QStringLiteral("3D"));
        // The pause has to be set before the panel opens, as the first render starts from there.
        // It keeps that render running while Compare is pressed and released.
        slow.panel->worker->pauseMs = 800;
        slow.panel->showPanel();
        QVERIFY(LvTest::waitFor([&] { return slow.panel->isTaskRunning(); }));
        QTest::mousePress(slow.panel->compareButton(), Qt::LeftButton);
        QCOMPARE(slow.panel->preview()->image(), slow.panel->sourceImage());
        QTest::mouseRelease(slow.panel->compareButton(), Qt::LeftButton);
        // On release there is no rendered image to go back to yet, so the source stays in view
        // instead of an empty preview.
        QCOMPARE(slow.panel->preview()->image(), slow.panel->sourceImage());
        QVERIFY(LvTest::waitFor([&] { return !slow.panel->renderedImage().isNull(); }));
        QCOMPARE(slow.panel->preview()->image().pixel(0, 0), qRgb(1, 2, 3));
    }

    void closing()
    {
        const QString key = BackgroundBrushButton::transformSettingKey();
        // Apply while a render runs: closed once it is done; the background stored.
        {
            ObjectHost h(QStringLiteral("3D"));
            QVERIFY(h.show());
            // Set only after the opening, so the first render is quick and the one caused by the
            // slider below is slow enough to press Apply in the middle of it.
            h.panel->worker->pauseMs = 600;
            h.panel->backgroundButton()->setTransparent(true);
            objectSlide(h.panel->rotationSlider(2), 30);
            QVERIFY(LvTest::waitFor([&] { return h.panel->isTaskRunning(); }));
            QTest::mouseClick(h.panel->applyButton(), Qt::LeftButton);
            // Well short of the 600 ms pause: the panel must still be open here, with no result
            // reported.
            QTest::qWait(100);
            QVERIFY(h.results.isEmpty());
            QVERIFY(LvTest::waitFor([&] { return !h.results.isEmpty(); }));
            QCOMPARE(h.results, QList<bool>({true}));
            // The opening render and the one for the slider. Apply waits for the running render
            // and does not start a third.
            QCOMPARE(h.panel->worker->calls().size(), 2);
            QCOMPARE(CoConfig::mapValue(key).value("transparent").toString(), QStringLiteral("true"));
        }
        // Cancel while the opening "Scale" runs: closed, nothing rendered, stored.
        {
            ObjectHost h(QStringLiteral("3D"), QSize(3000, 1000), true, QSize(1240, 900));
            h.panel->scale->pauseMs = 500;
            // The opposite of what the block before stored, so the check at the end of this block
            // cannot pass on the earlier value.
            h.panel->backgroundButton()->setTransparent(false);
            h.panel->showPanel();
            QTest::mouseClick(h.panel->cancelButton(), Qt::LeftButton);
            QVERIFY(LvTest::waitFor([&] { return !h.results.isEmpty(); }));
            // Outlasts the 500 ms pause, so that when "Scale" finishes after the panel has closed,
            // a second result or a late render would show up in the checks below.
            QTest::qWait(700);
            QCOMPARE(h.results, QList<bool>({false}));
            QVERIFY(h.panel->worker->calls().isEmpty());
            QCOMPARE(CoConfig::mapValue(key).value("transparent").toString(), QStringLiteral("false"));
        }
        // No GL context on the surface: the message, then closed as cancelled.
        {
            ObjectHost h(QStringLiteral("3D"), QSize(300, 200), false);
            QString text;
            // Started before showPanel because the message box is modal and holds up the call. The
            // timer fires inside the box's own event loop, notes the text and accepts it;
            // otherwise the test would wait there with nobody to close the box.
            QTimer::singleShot(200, [&text] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    text = box->text();
                    box->accept();
                }
            });
            h.panel->showPanel();
            QVERIFY(LvTest::waitFor([&] { return !h.results.isEmpty(); }));
            // The text is compared as the message's key.
            QCOMPARE(text, QStringLiteral("gpu/opengl3derror"));
            QCOMPARE(h.results, QList<bool>({false}));
            QVERIFY(!h.panel->isVisible());
            // The failed opening must end before any render is asked for.
            QVERIFY(h.panel->worker->calls().isEmpty());
        }
    }
};

LV_TEST_CLASS(TestObjectPanel3d)
#include "tst_objectpanel3d.moc"
