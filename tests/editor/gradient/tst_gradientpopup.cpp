// The gradient popup driven as its user drives it: stops and markers clicked in the
// stop editor show the controls of the selection, the controls edit it and commit
// at once, presets are chosen and double-clicked, Escape and clicks outside close it.
#include "LvTest.h"

#include "CoColorButton.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "GradientButton_P.h"
#include "GradientFixture.h"
#include "GradientListWidget.h"
#include "GradientPopup.h"
#include "Gradient_Slider.h"
#include "Gradient_SliderHandle.h"
#include "GrdWriter.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace GradientButtonPrivate;
using GradientFixture::gradientOf;
using GradientFixture::stopsOf;

namespace {

// A folder of one ".grd" file with count presets, preset i running from black to
// (i, 0, 0).
void writePopupPresets(const QString &folder, int count)
{
    // Preset files hold positions from 0 to 100, while the gradients a popup emits run from 0 to
    // 1. Preset 2, written as "100 2,0,0,255", is therefore expected back as "1 2,0,0,255".
    QList<GradientItem> list;
    for (int i = 0; i < count; ++i) {
        GradientItem item;
        item.name = QStringLiteral("p%1").arg(i);
        item.colorStops = stopsOf(QStringLiteral("0 0,0,0,255; 100 %1,0,0,255").arg(i));
        item.opacityStops = stopsOf(QStringLiteral("0 255,255,255,255; 100 255,255,255,255"));
        list.append(item);
    }
    // A failed check returns from this helper alone; the calling test goes on, already marked as
    // failed.
    QVERIFY(GradientEngine::GrdWriter(folder + QStringLiteral("/presets.grd"))
                .save({{QStringLiteral("save"), QVariant::fromValue(list)}}));
}

// Which of the edit controls show, in a fixed order, as names.
QStringList shownControls(const Popup &popup)
{
    // The tests compare the whole list of names, so the order here has to match the order in their
    // expected lists.
    const QList<QPair<const char *, QWidget *>> controls{
        {"opacityGroup", popup.opacityGroup},       {"opacityBox", popup.opacityBox},
        {"opacityLocation", popup.opacityLocationBox}, {"opacityDelete", popup.opacityDeleteButton},
        {"colorGroup", popup.colorGroup},           {"colorButton", popup.colorButton},
        {"colorLocation", popup.colorLocationBox},  {"colorDelete", popup.colorDeleteButton}};
    QStringList shown;
    for (const auto &c : controls) {
        // Visibility is asked relative to the popup: a control inside a hidden group counts as
        // hidden, whether or not the popup itself is on screen.
        if (c.second->isVisibleTo(const_cast<Popup *>(&popup)))
            shown << QLatin1String(c.first);
    }
    return shown;
}

// The constructor's order matters: the files are written first, the store reads them and gets its
// editable flag, and the popup is built last, over a finished store.
struct PopupFixture
{
    explicit PopupFixture(int presets = 3, bool editable = true)
    {
        writePopupPresets(dir.path(), presets);
        store.loadGrdData(dir.path());
        store.editable = editable;
        popup.reset(new Popup(QString(), &store));
        // The click positions and expected values of the tests rest on this pair: colours black
        // and white, alphas 128 and 255, stops at both ends.
        popup->setGradient(gradientOf(QStringLiteral("0 0,0,0,255; 1 255,255,255,255")),
                           gradientOf(QStringLiteral("0 255,255,255,128; 1 255,255,255,255")));
        popup->show();
    }
    QTemporaryDir dir;
    GradientButton_P store;
    // Members are destroyed in reverse order, so the popup goes before the store whose address it
    // was given, and the folder goes last.
    QScopedPointer<Popup> popup;
};

// A double click is sent the way Qt delivers one: press, release, double-click event, release. It
// therefore contains a complete single click, and its effects are counted too.
void clickCell(ListWidget *list, int index, bool twice = false)
{
    const QPoint c = list->items.at(index).rect.center();
    GradientFixture::drive(list, QStringLiteral("p%1,%2 r%1,%2").arg(c.x()).arg(c.y()));
    if (twice)
        GradientFixture::drive(list, QStringLiteral("d%1,%2 r%1,%2").arg(c.x()).arg(c.y()));
}

} // namespace

class TstGradientPopup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and data row, even a failed one, so the global testing flag
    // set by one test does not reach the next.
    void cleanup() { CoSettings::setTesting(false); }

    // On the slider, location 0 lies at x 8 and location 100 at x 422, so a click at x stands for
    // (x - 8) / 414. That makes x 215 the exact middle and x 112 about a quarter.
    void selectionShowsItsControls()
    {
        PopupFixture f;
        Popup &popup = *f.popup;
        QVERIFY(popup.editFrame->isVisible());
        // Nothing is selected when the popup opens, so the edit frame is there but empty.
        QVERIFY(shownControls(popup).isEmpty());

        // A colour stop of two: colour and location, no deletion.
        GradientFixture::drive(popup.slider->colorHandles, QStringLiteral("p8,15 r8,15"));
        QCOMPARE(shownControls(popup), (QStringList{"colorGroup", "colorButton", "colorLocation"}));
        QCOMPARE(popup.colorButton->color(), QColor(0, 0, 0));
        // The range of the box follows the selection: a stop may go up to 100, the marker checked
        // next only to 95.
        QCOMPARE(popup.colorLocationBox->maximum(), 100.0);

        // Its right midpoint marker: the location box alone, at 5..95, showing 50.
        GradientFixture::drive(popup.slider->colorHandles, QStringLiteral("p215,23 r215,23"));
        QCOMPARE(shownControls(popup), (QStringList{"colorGroup", "colorLocation"}));
        QCOMPARE(popup.colorLocationBox->minimum(), 5.0);
        QCOMPARE(popup.colorLocationBox->maximum(), 95.0);
        QCOMPARE(popup.colorLocationBox->value(), 50.0);

        // A third stop added by a click is selected and can be deleted.
        GradientFixture::drive(popup.slider->colorHandles, QStringLiteral("p112,15 r112,15"));
        QCOMPARE(shownControls(popup), (QStringList{"colorGroup", "colorButton", "colorLocation", "colorDelete"}));
        // (112 - 8) / 414 is 25.1 percent; the box holds 25.
        QCOMPARE(popup.colorLocationBox->value(), 25.0);
        // The spy starts after the stop was added, so it counts the deletion alone.
        QSignalSpy commits(&popup, &Popup::commit);
        popup.colorDeleteButton->click();
        QCOMPARE(commits.size(), 1);
        QCOMPARE(popup.slider->colorHandles->handles.size(), 2);
        QVERIFY(shownControls(popup).isEmpty());
    }

    // Opacity in percent, rounded halves away from zero both ways.
    void opacityPercent()
    {
        PopupFixture f;
        Popup &popup = *f.popup;
        // Alpha 128 sits at y 60 of the graph.
        GradientFixture::drive(popup.slider->opacityHandles, QStringLiteral("p8,60 r8,60"));
        QCOMPARE(shownControls(popup), (QStringList{"opacityGroup", "opacityBox", "opacityLocation"}));
        // 128 / 255 is 50.2 percent, shown as 50.
        QCOMPARE(popup.opacityBox->value(), 50.0);
        GradientFixture::drive(popup.slider->opacityHandles, QStringLiteral("p422,20 r422,20"));
        QCOMPARE(popup.opacityBox->value(), 100.0);
        QSignalSpy commits(&popup, &Popup::commit);
        popup.opacityBox->setValue(50);
        QCOMPARE(commits.size(), 1);
        // On the way back 50 percent is 127.5, which rounds up to alpha 128. The opacity gradient
        // is the second argument of commit, the colour gradient the first.
        QCOMPARE(GradientFixture::textOf(commits.at(0).at(1).value<QGradient>().stops()),
                 QStringLiteral("0 255,255,255,128; 1 255,255,255,128"));
    }

    void locationCommitsOnlyAChange()
    {
        PopupFixture f;
        Popup &popup = *f.popup;
        GradientFixture::drive(popup.slider->colorHandles, QStringLiteral("p422,15 r422,15"));
        QCOMPARE(popup.colorLocationBox->value(), 100.0);
        QSignalSpy commits(&popup, &Popup::commit);
        popup.colorLocationBox->setValue(100);
        // The signal is emitted directly because setting an equal value need not emit it. The
        // popup's handler is reached in either case and has to see that the location is unchanged.
        Q_EMIT popup.colorLocationBox->valueChanged(100);
        QCOMPARE(commits.size(), 0);
        popup.colorLocationBox->setValue(70);
        QCOMPARE(commits.size(), 1);
        QCOMPARE(GradientFixture::textOf(commits.at(0).at(0).value<QGradient>().stops()),
                 QStringLiteral("0 0,0,0,255; 0.7 255,255,255,255"));
    }

    // Dragging keeps the boxes in step and reports live; the release commits once.
    void dragIsLiveAndCommitsOnRelease()
    {
        PopupFixture f;
        Popup &popup = *f.popup;
        QSignalSpy live(&popup, &Popup::valueChanged);
        QSignalSpy commits(&popup, &Popup::commit);
        // The script ends without a release, so the state in the middle of the drag can be
        // checked. The press reports nothing; the two moves report once each.
        GradientFixture::drive(popup.slider->colorHandles, QStringLiteral("p422,15 m400,15 m300,15"));
        QCOMPARE(live.size(), 2);
        QCOMPARE(commits.size(), 0);
        // (300 - 8) / 414 is 70.5 percent, and the box holds 70.
        QCOMPARE(popup.colorLocationBox->value(), 70.0);
        QCOMPARE(live.at(1).at(2).toDouble(), 100.0);
        GradientFixture::drive(popup.slider->colorHandles, QStringLiteral("r300,15"));
        QCOMPARE(commits.size(), 1);
    }

    void presets()
    {
        PopupFixture f;
        Popup &popup = *f.popup;
        QSignalSpy commits(&popup, &Popup::commit);
        QSignalSpy accepted(&popup, &CoPopup::accepted);
        clickCell(popup.listWidget, 2);
        QCOMPARE(commits.size(), 1);
        QCOMPARE(GradientFixture::textOf(commits.at(0).at(0).value<QGradient>().stops()),
                 QStringLiteral("0 0,0,0,255; 1 2,0,0,255"));
        QCOMPARE(popup.getLastGradientIndex(), 2);
        QVERIFY(popup.isVisible());

        commits.clear();
        clickCell(popup.listWidget, 1, true);
        // The press of the first click commits once and the double-click event accounts for two
        // more. The list emits gradientSelected three times for the same sequence.
        QCOMPARE(commits.size(), 3);
        QVERIFY(!popup.isVisible());
        QCOMPARE(accepted.size(), 1);
    }

    // Every case closes its popup, so each block builds a fresh one.
    void closing()
    {
        {
            PopupFixture f;
            QSignalSpy rejected(f.popup.data(), &CoPopup::rejected);
            QTest::keyClick(f.popup.data(), Qt::Key_Escape);
            QVERIFY(!f.popup->isVisible());
            QCOMPARE(rejected.size(), 1);
        }
        {
            // A press outside a Qt::Popup closes it.
            PopupFixture f;
            QSignalSpy rejected(f.popup.data(), &CoPopup::rejected);
            QSignalSpy commits(f.popup.data(), &Popup::commit);
            // The position is relative to the popup's top left corner, so negative coordinates lie
            // outside it. Unlike Escape, this way of closing does not emit rejected.
            QTest::mouseClick(f.popup.data(), Qt::LeftButton, {}, QPoint(-20, -20));
            QVERIFY(!f.popup->isVisible());
            QCOMPARE(rejected.size(), 0);
            QCOMPARE(commits.size(), 0);
        }
        {
            // "ok" commits and closes.
            PopupFixture f;
            QSignalSpy commits(f.popup.data(), &Popup::commit);
            for (QAbstractButton *button : f.popup->buttonBox->buttons()) {
                // The button is found by its role, so the test does not depend on its text.
                if (f.popup->buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    button->click();
            }
            QCOMPARE(commits.size(), 1);
            QVERIFY(!f.popup->isVisible());
        }
    }

    void notEditable()
    {
        PopupFixture f(3, false);
        Popup &popup = *f.popup;
        QVERIFY(!popup.slider->isVisible());
        QVERIFY(!popup.editFrame->isVisible());
        QVERIFY(!popup.colorTitleLabel->isVisible());
        QVERIFY(!popup.opacityLabel->isVisible());
        QVERIFY(popup.scrollArea->isVisible());
        QVERIFY(popup.buttonBox->isVisible());
        QSignalSpy commits(&popup, &Popup::commit);
        // Choosing a preset still commits in a store that is not editable, but must not bring the
        // edit frame back.
        clickCell(popup.listWidget, 1);
        QCOMPARE(commits.size(), 1);
        QVERIFY(!popup.editFrame->isVisible());
    }

    void testingModeControls_data()
    {
        QTest::addColumn<bool>("testing");
        QTest::newRow("normal use") << false;
        QTest::newRow("testing mode") << true;
    }
    void testingModeControls()
    {
        QFETCH(bool, testing);
        // The flag is set before the fixture builds the popup, so the popup is constructed in the
        // mode under test.
        CoSettings::setTesting(testing);
        PopupFixture f;
        QCOMPARE(f.popup->smoothnessBox->isVisible(), testing);
        for (const char *name : {"load", "save", "remove"}) {
            auto *button = f.popup->findChild<CoIconButton *>(QLatin1String(name));
            // In normal use a button may be missing or just hidden; in testing mode it has to
            // exist and show.
            QCOMPARE(button != nullptr && button->isVisible(), testing);
        }
    }

    // Removing a preset in testing mode shows the first remaining one and commits it.
    void removeInTestingMode()
    {
        CoSettings::setTesting(true);
        PopupFixture f;
        // Selecting preset 2 commits as well, so the spy is created only after this click.
        clickCell(f.popup->listWidget, 2);
        QSignalSpy commits(f.popup.data(), &Popup::commit);
        f.popup->findChild<CoIconButton *>(QStringLiteral("remove"))->click();
        QCOMPARE(f.popup->listWidget->items.size(), 2);
        QCOMPARE(commits.size(), 1);
        // Preset 0 runs from black to (0, 0, 0), which is why both ends are black here.
        QCOMPARE(GradientFixture::textOf(commits.at(0).at(0).value<QGradient>().stops()),
                 QStringLiteral("0 0,0,0,255; 1 0,0,0,255"));
    }

    // A new popup scrolls the selected preset's cell to 6 pixels below the view's top.
    void scrollsToTheSelection()
    {
        QTemporaryDir dir;
        // Eighty presets at eight to a row make ten rows. Index 30 is in row 3, whose cells start
        // at 6 + 3 * 53 = 165, so the view has to scroll by 159.
        writePopupPresets(dir.path(), 80);
        GradientButton_P store;
        store.loadGrdData(dir.path());
        Popup popup(QString(), &store);
        // The index is set before the popup is shown, so the first showing already has to scroll
        // to it.
        popup.setLastGradientIndex(30);
        popup.show();
        const QRect cell = popup.listWidget->items.at(30).rect;
        QVERIFY(popup.scrollArea->verticalScrollBar()->value() > 0);
        // Mapping into the viewport takes the scroll offset into account; the cell's own rectangle
        // is in list coordinates.
        QCOMPARE(popup.listWidget->mapTo(popup.scrollArea->viewport(), cell.topLeft()).y(), 6);
    }

    // In single-colour use the editor shows the pair recoloured.
    void monoStore()
    {
        QTemporaryDir dir;
        writePopupPresets(dir.path(), 1);
        GradientButton_P store;
        store.loadGrdData(dir.path());
        store.setMonoColor(Qt::red);
        Popup popup(QString(), &store);
        popup.setGradient(gradientOf(QStringLiteral("0 128,128,128,255")),
                          gradientOf(QStringLiteral("0 255,255,255,255")));
        // Red is lightened until it is as bright as the grey: with the usual weights, 0.299 * 255
        // + 0.701 * 74 is about 128.
        QCOMPARE(GradientFixture::textOf(popup.slider->colorGradient.stops()), QStringLiteral("0 255,74,74,255"));
    }
};

LV_TEST_CLASS(TstGradientPopup)
#include "tst_gradientpopup.moc"
