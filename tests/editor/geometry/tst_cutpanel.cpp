// The scissor-cut panel as the user drives it from the basic mode: the band and its
// sliders, the orientation, the shape list with its scale slider, hovering and
// double clicks, compare, the remembered background, Apply on the full photo, and
// the two-colour thumbnails with their colours from the style sheet.
#include "BasicModeDoubles.h"

#include "BackgroundBrushButton.h"
#include "CoConfig.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorCutItemDelegate.h"
#include "EditorCutPanel.h"
#include "EditorImagePreviewWidget.h"
#include "EditorRotatePanel.h"
#include "EditorStretchPreviewWidget.h"
#include "EditorStretchRubberBand.h"
#include "FilterCutWorker.h"
#include "GraphicsView.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMutex>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace BasicTest;

namespace CutPanelTest {

// The real cut worker, keeping the parameters of every run.
class RecordingCut : public FilterCutWorker
{
public:
    // Records the parameters first, then counts the run, then does the real cut. A test that sees
    // the count reach n therefore finds the nth parameters through last(), but the result may
    // still be in the making, which is why the waits also ask isTaskRunning().
    QImage processImage(const QImage &image, const QVariantMap &parameters, int start, int end) override
    {
        {
            // The lock covers the list alone and is let go before the cut starts, so last() never
            // waits for a whole image to be processed.
            QMutexLocker lock(&mutex);
            seen << parameters;
        }
        ++runs;
        return FilterCutWorker::processImage(image, parameters, start, end);
    }
    // Returns a copy taken under the lock, or an empty map before the first run, so the caller can
    // read it while another run appends.
    QVariantMap last()
    {
        QMutexLocker lock(&mutex);
        return seen.isEmpty() ? QVariantMap() : seen.last();
    }
    // Atomic because the waits poll it without taking the mutex.
    std::atomic<int> runs{0};

private:
    QMutex mutex;
    QList<QVariantMap> seen;
};

// The cut panel with two things under the test's control: the screen size it reports, and a
// recording worker in place of its own. The image processing itself stays the real one.
class ScreenCutPanel : public EditorCutPanel
{
public:
    ScreenCutPanel(QWidget *parent, const QMargins &margins, const QSize &screen)
        : EditorCutPanel(parent, margins)
        , mScreen(screen)
    {
        worker = new RecordingCut;
        // Entered under the name "Cut" so that the panel's runs go through the recording worker;
        // otherwise the run count would stay at 0 and each wait on it would time out.
        filterWorkerSet()->addWorker(QStringLiteral("Cut"), worker);
    }
    RecordingCut *worker;

protected:
    // A fixed size makes the working copy independent of the display. With 840 x 300 a photo of
    // 600 x 300 keeps its size and one of 2400 x 1200 is worked on at 600 x 300, and the row
    // numbers in the tests rest on that.
    QSize screenSize() const override { return mScreen; }

private:
    QSize mScreen;
};

// Enters the panel above under "Cut" for the life of the object.
class CutPanelsOn
{
public:
    // The old entry is saved in the initialiser list, before the body replaces it, so the
    // destructor can put it back.
    explicit CutPanelsOn(const QSize &screen)
        : mSaved(EditorPanelRegistry::entry(QStringLiteral("Cut")))
    {
        EditorPanelRegistry::Entry entry;
        // The callback holds this object's address and stays in the registry until the destructor
        // runs. The object must neither be copied nor moved meanwhile; the tests declare it before
        // the Basic that opens panels, so it is destroyed after it.
        entry.create = [this, screen](QWidget *parent, const QMargins &margins, int) {
            auto *panel = new ScreenCutPanel(parent, margins, screen);
            last = panel;
            return panel;
        };
        EditorPanelRegistry::add(QStringLiteral("Cut"), entry);
    }
    ~CutPanelsOn() { EditorPanelRegistry::add(QStringLiteral("Cut"), mSaved); }
    // Opens the panel from the catalogue; null unless its first cut arrives.
    ScreenCutPanel *open(Basic &b)
    {
        // Selecting the entry runs the callback above, which sets last. The wait asks for exactly
        // one run, so a panel that cuts twice on opening also ends in null.
        b.select(QStringLiteral("Cut"));
        if (!last || !LvTest::waitFor([&] { return last->worker->runs.load() == 1 && !last->isTaskRunning(); }))
            return nullptr;
        return last;
    }
    // Turns null by itself when the panel is deleted, for instance after Apply.
    QPointer<ScreenCutPanel> last;

private:
    EditorPanelRegistry::Entry mSaved;
};

// Waits for a total count since the panel was made, not for a number of new runs: the opening cut
// is 1, the first change makes it 2, and so on. The match is exact, so a change that sets off two
// cuts lets the wait fail.
bool cutIdleAfter(ScreenCutPanel *panel, int runs)
{
    return LvTest::waitFor([&] { return panel->worker->runs.load() == runs && !panel->isTaskRunning(); });
}

// The band's two lines across the axis (horizontal lines: rows), later one first.
QPair<double, double> bandLines(EditorCutPanel *panel, bool rows)
{
    // The band's geometry lies in a nested map, as a centre and one signed distance per line. The
    // line is the centre minus its distance, and topPoint yields the larger row: at opening the
    // pair is 195 and 105.
    const QVariantMap band = panel->bandView()->parameters().value("parameters").toMap();
    const QPointF c = band.value("center").toPointF();
    if (rows)
        return {c.y() - band.value("topPoint").toDouble(), c.y() - band.value("bottomPoint").toDouble()};
    return {c.x() - band.value("leftPoint").toDouble(), c.x() - band.value("rightPoint").toDouble()};
}

// A press, moves and a release on the band view between scene points.
void dragBand(EditorStretchPreviewWidget *view, const QPointF &from, const QPointF &to)
{
    GraphicsView *graphics = view->view();
    QWidget *port = graphics->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, graphics->mapFromScene(from));
    // Two moves, halfway and at the end, so the band follows a drag in steps and not in one jump.
    for (double t : {0.5, 1.0}) {
        const QPoint at = graphics->mapFromScene(from + (to - from) * t);
        // Built by hand so that the event says what a drag needs: no button changed, the left one
        // held. Scene points are rounded to whole view pixels on the way, so the tests allow a
        // small tolerance after a drag.
        QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
    }
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, graphics->mapFromScene(to));
}

QPoint shapeCell(EditorCutPanel *panel, int index)
{
    // The cell must exist already: at() does not accept an index out of range, so
    // shapeCellsLaidOut() has to succeed first.
    return panel->shapeList()->listWidget()->cells.at(index).hitRect.center();
}

bool shapeCellsLaidOut(EditorCutPanel *panel, int count)
{
    // The cells are filled in only when the list is laid out, which may come later than the first
    // cut.
    return LvTest::waitFor([&] { return panel->shapeList()->listWidget()->cells.size() == count; });
}

void hoverShape(EditorCutPanel *panel, int index)
{
    QWidget *list = panel->shapeList()->listWidget();
    const QPoint at = shapeCell(panel, index);
    // No button is held, which sets hovering apart from a drag.
    QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &move);
}

// A shape of the bundle's form, white above the first line and below the second.
QByteArray cutPanelShape(int y1, int y2)
{
    // The band between the two lines stays transparent. With 100 and 300 in the 400-unit box the
    // white covers the top and the bottom quarter.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 400 400\">"
                          "<path fill=\"#ffffff\" d=\"M0 0 H400 V%1 H0 Z M0 %2 H400 V400 H0 Z\"/></svg>")
        .arg(y1)
        .arg(y2)
        .toUtf8();
}

} // namespace CutPanelTest

using namespace CutPanelTest;

class TstCutPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir mRoot;

    // Paths are relative to the "cut" folder below the temporary root, for example
    // "free/flat-01.svg".
    QString fixture(const QString &file) const { return mRoot.path() + "/res/filter/cut/" + file; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadTexts());
        QVERIFY(mRoot.isValid());
        // Two groups: "flat-01" and "notch-01-s", then "scissor-flat" and
        // "scissor-notch" (from the second folder).
        QVERIFY(LvTest::writeFile(fixture("category.ini"), "[plain]\ntitle = Plain\nprefix = flat, notch\n\n"
                                                           "[scissors]\ntitle = Scissors\nprefix = scissor\n"));
        // The four shapes give the list positions used below: 0 is flat-01, 1 notch-01-s, 2
        // scissor-flat and 3 scissor-notch.
        QVERIFY(LvTest::writeFile(fixture("free/flat-01.svg"), cutPanelShape(100, 300)));
        QVERIFY(LvTest::writeFile(fixture("free/notch-01-s.svg"), cutPanelShape(80, 320)));
        QVERIFY(LvTest::writeFile(fixture("free/scissor-flat.svg"), cutPanelShape(100, 300)));
        QVERIFY(LvTest::writeFile(fixture("pro/scissor-notch.svg"), cutPanelShape(90, 310)));
        // A file that is no shape must not be listed; the tests that wait for exactly four cells
        // would notice it.
        QVERIFY(LvTest::writeFile(fixture("pro/readme.txt"), "not a shape"));
        // Set before any panel opens, since the panels take their shapes from below this path.
        CoResource::setResourcePath(mRoot.path());
    }

    // The temporary folder goes away with the test object, so the resource path must not go on
    // naming it.
    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    // Checks the state before any input. A band 30 % wide at 50 % covers 90 of 300 rows, 105 to
    // 195, and 180 of 600 columns, 210 to 390. Its middle can go no nearer to an edge than half
    // its width, hence the slider's range of 15 to 85 %.
    void opensWithTheBandAtAThirdOfTheCopy()
    {
        CutPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenCutPanel *panel = on.open(b);
        QVERIFY(panel);
        QCOMPARE(panel->workingImage().size(), QSize(600, 300));
        QCOMPARE(bandLines(panel, true), qMakePair(195.0, 105.0));
        QCOMPARE(bandLines(panel, false), qMakePair(390.0, 210.0));
        QCOMPARE(panel->locationBox()->value(), 50.0);
        QCOMPARE(panel->locationBox()->minimum(), 15.0);
        // The tolerance admits 84.999 to 85.011, so a limit rounded up by one hundredth passes as
        // well as 85 itself.
        QVERIFY(qAbs(panel->locationBox()->maximum() - 85.005) < 0.006);
        QCOMPARE(panel->widthBox()->value(), 30.0);
        // The second shape of the last group, listed under its name without marks.
        QVERIFY(panel->shapeList()->selectedFilePath().endsWith("pro/scissor-notch.svg"));
        QCOMPARE(panel->shapeList()->fileDisplayName(), QStringLiteral("notch"));
        const QVariantMap first = panel->worker->last();
        QCOMPARE(first.value("type").toInt(), 1);
        QCOMPARE(first.value("path").toString(), panel->shapeList()->selectedFilePath());
        // The result (the band of 90 rows out, a gap of 10 % of 150) shows beside
        // the copy.
        QCOMPARE(panel->resultImage().size(), QSize(600, 225));
        QCOMPARE(panel->resultView()->image(), panel->resultImage());
        QCOMPARE(panel->bandView()->image(), panel->workingImage());

        // Compare works only while the button is held: the press puts the working copy into the
        // result view, the release brings the cut back.
        QTest::mousePress(panel->compareButton(), Qt::LeftButton);
        QCOMPARE(panel->resultView()->image(), panel->workingImage());
        QTest::mouseRelease(panel->compareButton(), Qt::LeftButton);
        QCOMPARE(panel->resultView()->image(), panel->resultImage());
        panel->reject();
    }

    void slidersMoveTheBand()
    {
        CutPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenCutPanel *panel = on.open(b);
        QVERIFY(panel);
        // 20 % of 300 rows puts the middle at row 60, and the 90 rows reach from 15 to 105.
        panel->locationBox()->setValue(20);
        QVERIFY(cutIdleAfter(panel, 2));
        QCOMPARE(bandLines(panel, true), qMakePair(105.0, 15.0));
        // Widened to 90 around 20 %: pushed back inside the image.
        panel->widthBox()->setValue(90);
        // 90 % is 270 rows; around row 60 they would run from -75 to 195. Moved inside they cover
        // 0 to 270, with the middle at 135, which is 45 % and also the new lower limit of the
        // location slider.
        QVERIFY(cutIdleAfter(panel, 3));
        QCOMPARE(bandLines(panel, true), qMakePair(270.0, 0.0));
        QCOMPARE(panel->locationBox()->value(), 45.0);
        QCOMPARE(panel->locationBox()->minimum(), 45.0);
        // Widened to the whole height: nowhere left to move it.
        panel->widthBox()->setValue(100);
        QVERIFY(cutIdleAfter(panel, 4));
        QCOMPARE(bandLines(panel, true), qMakePair(300.0, 0.0));
        // At 100 % the half width is 50 %, so the location's lower and upper limits meet and the
        // slider is switched off.
        QVERIFY(!panel->locationBox()->isEnabled());
        // The gap reaches the worker as it stands.
        panel->distanceBox()->setValue(40);
        QVERIFY(cutIdleAfter(panel, 5));
        QCOMPARE(panel->worker->last().value("distance").toDouble(), 40.0);
        panel->reject();
    }

    void draggedLinesMoveTheSliders()
    {
        CutPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenCutPanel *panel = on.open(b);
        QVERIFY(panel);
        // The lower line from row 195 to row 225 (the band is centred on the scene's
        // origin).
        dragBand(panel->bandView(), QPointF(0, 45), QPointF(0, 75));
        // A whole drag counts as one more cut, although it sends two moves.
        QVERIFY(cutIdleAfter(panel, 2));
        const auto lines = bandLines(panel, true);
        QVERIFY2(qAbs(lines.first - 225) <= 2 && lines.second == 105,
                 qPrintable(QStringLiteral("%1 %2").arg(lines.first).arg(lines.second)));
        // Both sliders must follow the line as it really landed. For row 225 the width is (225 -
        // 105) / 300 = 40 % and the location (225 + 105) / 2 / 300 = 55 %.
        QVERIFY(qAbs(panel->widthBox()->value() - (lines.first - 105) / 3) < 0.01);
        QVERIFY(qAbs(panel->locationBox()->value() - (lines.first + 105) / 6) < 0.01);
        panel->reject();
    }

    void orientationKeepsTheSliders()
    {
        CutPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenCutPanel *panel = on.open(b);
        QVERIFY(panel);
        panel->locationBox()->setValue(40);
        QVERIFY(cutIdleAfter(panel, 2));
        QAbstractButton *vertical = panel->orientationGroup()->button(2);
        // The click aims at the indicator near the left edge, as the middle of a wide radio button
        // may lie outside its clickable part.
        QTest::mouseClick(vertical, Qt::LeftButton, Qt::NoModifier, QPoint(6, vertical->height() / 2));
        QVERIFY(cutIdleAfter(panel, 3));
        QCOMPARE(panel->worker->last().value("type").toInt(), 2);
        // The band's mode has its own numbering: orientation 2 goes with mode 3.
        QCOMPARE(panel->bandView()->rubberBand()->mode(), 3);
        QCOMPARE(panel->locationBox()->value(), 40.0);
        QCOMPARE(panel->widthBox()->value(), 30.0);
        // The vertical lines stayed at 35 and 65 % of the width: the cut takes 180
        // columns out.
        QCOMPARE(bandLines(panel, false), qMakePair(390.0, 210.0));
        // The gap stays 15 pixels as in the horizontal cut, 10 % of 150, although the cut now runs
        // across the 600 columns.
        QCOMPARE(panel->resultImage().width(), 600 - 180 + 15);
        // The next drag of a line sets them from the vertical lines.
        dragBand(panel->bandView(), QPointF(90, 0), QPointF(60, 0));
        // Column 390 is scene position 90 and moves to 60, column 360. The band from 210 to 360 is
        // 150 / 600 = 25 % wide with its middle at 285 / 600 = 47.5 %.
        QVERIFY(cutIdleAfter(panel, 4));
        QVERIFY(qAbs(panel->widthBox()->value() - 25) <= 0.5);
        QVERIFY(qAbs(panel->locationBox()->value() - 47.5) <= 0.5);
        panel->reject();
    }

    void shapeChoiceAndScale()
    {
        // Drops stored editor settings, so the background checked at the end comes from this test
        // and not from an earlier one.
        CoConfig::deleteCategory(QStringLiteral("Editor"));
        CutPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        ScreenCutPanel *panel = on.open(b);
        QVERIFY(panel);
        QVERIFY(shapeCellsLaidOut(panel, 4));
        QWidget *list = panel->shapeList()->listWidget();
        QVERIFY(panel->scaleBox()->isEnabled());
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, shapeCell(panel, 1));
        QVERIFY(cutIdleAfter(panel, 2));
        QVERIFY(panel->worker->last().value("path").toString().endsWith("notch-01-s.svg"));
        // The scale slider is off for a shape whose name ends in "-s", which is stretched over the
        // image, and on again for a tiled one.
        QVERIFY(!panel->scaleBox()->isEnabled());
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, shapeCell(panel, 0));
        QVERIFY(cutIdleAfter(panel, 3));
        QVERIFY(panel->scaleBox()->isEnabled());

        // Hovering previews another shape; Apply takes the one clicked.
        panel->shapeList()->setClicked(false);
        hoverShape(panel, 2);
        QVERIFY(cutIdleAfter(panel, 4));
        QVERIFY(panel->worker->last().value("path").toString().endsWith("scissor-flat.svg"));
        // The transparent fill chosen here is read back from the configuration at the end, under
        // the key of the rotate panel, which the cut panel shares.
        QTest::mouseClick(panel->backgroundButton()->transparentButton(), Qt::LeftButton);
        // At least five, not exactly: the way from the list to the button may set off further
        // runs.
        QVERIFY(LvTest::waitFor([&] { return panel->worker->runs.load() >= 5 && !panel->isTaskRunning(); }));
        const int entries = b.history()->entryCount();
        QPointer<EditorPanel> guard(panel);
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == entries + 1; }));
        QVERIFY(deleted(guard));
        // Entries count from 0, so the old count is the index of the new entry.
        const ActionProperty property = b.history()->entry(entries).property;
        QCOMPARE(property.action(), QStringLiteral("Cut"));
        // Shape 2 was only hovered, so the history must name shape 0, the last one clicked.
        QVERIFY(property.value("path").toString().endsWith("free/flat-01.svg"));
        // Applied or cancelled, the fill is remembered.
        QCOMPARE(CoConfig::mapValue(EditorRotatePanel::backgroundSettingKey()).value("transparent").toBool(), true);
    }

    // A shape that is a link is listed where it stays in its folder, left out where
    // it leads out of it.
    void linksLeadingOutAreLeftOut()
    {
        QTemporaryDir other;
        const QString shape = other.path() + "/res/filter/cut/free/flat-01.svg";
        QVERIFY(LvTest::writeFile(other.path() + "/res/filter/cut/category.ini", "[plain]\ntitle = P\nprefix = flat\n"));
        QVERIFY(LvTest::writeFile(shape, cutPanelShape(100, 300)));
        // flat-02 links to the shape inside the folder and flat-03 leads out of it, so the first
        // alone joins the real file in the list.
        QVERIFY(LvTest::linkInAndOut(shape, "flat-02.svg", "flat-03.svg"));
        CoResource::setResourcePath(other.path());
        QStringList listed;
        {
            CutPanelsOn on(QSize(840, 300));
            Basic b;
            b.open(picture(30, QSize(600, 300)));
            ScreenCutPanel *panel = on.open(b);
            QVERIFY(panel);
            for (const auto &cell : panel->shapeList()->listWidget()->cells)
                listed << QFileInfo(cell.filePath).fileName();
            panel->reject();
        }
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and the later tests need the common shapes.
        CoResource::setResourcePath(mRoot.path());
        QCOMPARE(listed, QStringList({"flat-01.svg", "flat-02.svg"}));
    }

    void doubleClickAppliesTheShapeOnThePhoto()
    {
        CoConfig::deleteCategory(QStringLiteral("Editor"));
        CutPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(2400, 1200)));
        const int entries = b.history()->entryCount();
        ScreenCutPanel *panel = on.open(b);
        QVERIFY(panel);
        QVERIFY(shapeCellsLaidOut(panel, 4));
        QPointer<EditorPanel> guard(panel);
        // Chooses the shape and applies it in one step, without the Apply button; the panel must
        // then close by itself.
        QTest::mouseDClick(panel->shapeList()->listWidget(), Qt::LeftButton, Qt::NoModifier, shapeCell(panel, 0));
        QVERIFY(LvTest::waitFor([&] { return b.history()->entryCount() == entries + 1; }));
        QVERIFY(deleted(guard));
        const ActionProperty property = b.history()->entry(entries).property;
        QCOMPARE(property.action(), QStringLiteral("Cut"));
        QCOMPARE(property.actionName(), QObject::tr("filter/scissor"));
        QVERIFY(property.value("path").toString().endsWith("free/flat-01.svg"));
        // The rectangle is that of the working copy, a quarter of the photo's size each way. Apply
        // scales by it: rows 105 to 195 of the copy become 420 to 780 of the photo.
        QCOMPARE(property.value("orgRect").toRect(), QRect(0, 0, 600, 300));
        // On the photo: rows 420..780 out, a gap of 10 % of 600.
        QCOMPARE(b.area()->qImage().size(), QSize(2400, 1200 - 360 + 60));
    }

    void thumbnailsInTwoColours()
    {
        CutPanelsOn on(QSize(840, 300));
        Basic b;
        b.open(picture(30, QSize(600, 300)));
        b.select(QStringLiteral("Cut"));
        QPointer<ScreenCutPanel> panel = on.last;
        QVERIFY(panel);
        panel->setStyleSheet(QStringLiteral("EditorCutPanel { qproperty-thumbnailfore: #a0c8f0; "
                                            "qproperty-thumbnailback: #102030; }"));
        EditorCutItemDelegate *delegate = panel->itemDelegate();
        // The style sheet's qproperty values reach the panel when the style is applied to it,
        // which need not be at once, so the test waits for the colour.
        QVERIFY(LvTest::waitFor([&] { return delegate->foreColor() == QColor(0xa0, 0xc8, 0xf0); }));
        QCOMPARE(delegate->backColor(), QColor(0x10, 0x20, 0x30));

        // A stretched shape shows whole, red by column.
        QImage wide(70, 50, QImage::Format_ARGB32_Premultiplied);
        // Red rises from 0 in the first column to 255 in the last. Green and blue hold small other
        // values, which must not show in the thumbnail.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 70; ++x)
                wide.setPixel(x, y, qRgb(x * 255 / 69, 7, 9));
        const QImage whole = delegate->cellImage("a-s.svg", wide, QSize(70, 50));
        for (int x : {0, 1, 34, 68, 69}) {
            const int r = x * 255 / 69;
            const QRgb got = whole.pixel(x, 20);
            // Red is the weight between the back and the fore colour. Column 34 has r = 125, so
            // its red is 160 * 125 / 255 = 78 plus 16 * 130 / 255 = 8, together 86. Each part is
            // rounded down on its own; one common division could differ by one.
            QCOMPARE(qRed(got), 0xa0 * r / 255 + 0x10 * (255 - r) / 255);
            QCOMPARE(qGreen(got), 0xc8 * r / 255 + 0x20 * (255 - r) / 255);
            QCOMPARE(qBlue(got), 0xf0 * r / 255 + 0x30 * (255 - r) / 255);
            QCOMPARE(qAlpha(got), 255);
        }
        // A tiled shape: the middle 70 columns, the rows around the cut left out.
        QImage tile(320, 180, QImage::Format_ARGB32_Premultiplied);
        // Bright rows mark the edges of the two kept strips, 48 to 72 and 107 to 131. Each has 25
        // rows and together they fill the 50 rows of the cell, so the marks land on rows 0, 24, 25
        // and 49.
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x)
                tile.setPixel(x, y, qRgb(y == 48 || y == 72 || y == 107 || y == 131 ? 255 : 0, 0, 0));
        const QImage edges = delegate->cellImage("a.svg", tile, QSize(70, 50));
        for (int y = 0; y < 50; ++y) {
            const bool fore = y == 0 || y == 24 || y == 25 || y == 49;
            QCOMPARE(edges.pixel(35, y), fore ? qRgb(0xa0, 0xc8, 0xf0) : qRgb(0x10, 0x20, 0x30));
        }
        // Columns 125 and 194 are the first and last of the middle 70, as (320 - 70) / 2 = 125.
        // Darkened, they must appear in cell columns 0 and 69 with column 1 still bright; a crop
        // off by one would shift them.
        tile.setPixel(125, 48, qRgb(0, 0, 0));
        tile.setPixel(194, 48, qRgb(0, 0, 0));
        const QImage cropped = delegate->cellImage("a.svg", tile, QSize(70, 50));
        QCOMPARE(cropped.pixel(0, 0), qRgb(0x10, 0x20, 0x30));
        QCOMPARE(cropped.pixel(69, 0), qRgb(0x10, 0x20, 0x30));
        QCOMPARE(cropped.pixel(1, 0), qRgb(0xa0, 0xc8, 0xf0));
        panel->reject();
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc include after this line has to stay: it
// brings the meta-object through which Qt Test finds the slots.
LV_TEST_CLASS(TstCutPanel)
#include "tst_cutpanel.moc"
