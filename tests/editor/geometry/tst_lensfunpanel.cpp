// The lens-profile panel over our own profiles, opened from the catalogue on photos
// whose metadata names a camera and lens: the preselection, the hint, the boxes the
// profile offers, the cascading lists, the aperture rules, reset and apply.
#include "LensExifFixture.h"
#include "LensfunFixture.h"

#include "../adjust/ColorPickDriver.h"
#include "../kernels/KernelHarness.h"
#include "CoSliderBox.h"
#include "EditorPropertyLensfun.h"
#include "FilterLensfunEngine.h"
#include "IMGImage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <memory>

namespace {

QString panelAperture(const char *number)
{
    return FilterLensfunEngine::getAperturePrefix() + QLatin1String(number);
}

QImage lensPanelPhoto()
{
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 5) % 256, (y * 3) % 256, 120));
    return image;
}

// An editor tab showing the photo with the metadata of tags (Exif id texts).
struct LensPanelEditor
{
    explicit LensPanelEditor(const QVariantMap &tags) : editor(lensPanelPhoto())
    {
        IMG::Image image(editor.photo);
        image.setExif(LensExifFixture::exif(tags));
        editor.area()->loadImage(QStringLiteral("/photos"), QStringLiteral("photo.jpg"), image);
        LvTest::waitFor([&] { return !editor.area()->exif().tag(IMG::Exif::TagMake).value.isNull() || tags.isEmpty(); });
    }
    EditorPropertyLensfun *open()
    {
        panel = editor.open<EditorPropertyLensfun>("Lensfun");
        return panel;
    }
    // Waits until the runs asked for so far have finished.
    bool settled() const
    {
        return LvTest::waitFor([&] { return !editor.area()->isWaiting() && !panel->isTaskRunning(); });
    }

    ColorPickDriver::PickEditor editor;
    EditorPropertyLensfun *panel = nullptr;
};

QVariantMap zetaTags(const QString &fstop = QStringLiteral("28/10"))
{
    return {{"make", "Zeta"},
            {"model", "Zeta Z5"},
            {"lensmodel", "Zeta Zoom 18-55mm f/2.8-22"},
            {"fstop", fstop},
            {"focallength", "35/1"}};
}

// A click on a check box's indicator.
void lensClick(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

QStringList lensItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

class TstLensfunPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(EditorTest::loadTexts());
        LensfunFixture::useFixtureDatabase();
    }

    // A known camera and lens: everything preselected, the profile's boxes checked,
    // a check box previews without enabling reset, another maker rebuilds the
    // lists, reset brings the metadata choice back, apply is one step.
    void knownProfile()
    {
        LensPanelEditor e(zetaTags());
        EditorPropertyLensfun *panel = e.open();
        QVERIFY(panel);
        QVERIFY(e.settled());
        QCOMPARE(panel->makerBox()->currentText(), QString("Zeta"));
        QCOMPARE(panel->makerBox()->itemText(0), QString("<Camera Maker>"));
        QCOMPARE(panel->modelBox()->currentText(), QString("Zeta Z5"));
        QCOMPARE(panel->lensBox()->currentText(), QString("Zeta Zoom 18-55mm f/2.8-22"));
        QCOMPARE(panel->apertureBox()->currentText(), panelAperture("2.8"));
        QVERIFY(panel->apertureBox()->isEnabled());
        QCOMPARE(panel->focalBox()->value(), 35.0);
        QVERIFY(panel->focalBox()->isEnabled());
        QVERIFY(panel->noProfileHint()->isHidden());
        for (QCheckBox *box : {panel->vignettingBox(), panel->chromaticBox(), panel->distortionBox()}) {
            QVERIFY(box->isChecked());
            QVERIFY(box->isEnabled());
        }
        QVERIFY(!panel->scaleBox()->isChecked());
        QVERIFY(panel->scaleBox()->isEnabled());
        QVERIFY(!panel->resetButton()->isEnabled());
        // The preview is corrected.
        QVERIFY(panel->currentImage() != panel->sourceImage());
        const QVariantMap info = panel->lastActionProperty().value("lensinfo").toMap();
        QCOMPARE(info.value("lensmodel").toString(), QString("Zeta Zoom 18-55mm f/2.8-22"));
        QCOMPARE(info.value("aperture").toFloat(), 2.8f);

        // A check box previews again but is no reason to reset.
        const int runs = e.editor.finishedRuns();
        lensClick(panel->vignettingBox());
        QVERIFY(e.editor.runsFinished(runs + 1));
        QVERIFY(!panel->lastActionProperty().value("vignetting").toBool());
        QVERIFY(!panel->resetButton()->isEnabled());

        // Another maker: its one model is chosen, and the first of its two lenses.
        panel->makerBox()->setCurrentIndex(panel->makerBox()->findText("Orbis"));
        QCOMPARE(lensItems(panel->modelBox()), (QStringList{"<Camera Model>", "Orbis One"}));
        QCOMPARE(panel->modelBox()->currentIndex(), 1);
        QCOMPARE(lensItems(panel->lensBox()),
                 (QStringList{"<Lens Model>", "Orbis Tele 90mm f/4", "Orbis Wide 20mm f/2.8-3.2"}));
        QCOMPARE(panel->lensBox()->currentIndex(), 1);
        // The photo's 2.8 is held to the lens's smallest f-number.
        QCOMPARE(panel->apertureBox()->currentText(), panelAperture("4.0"));
        QVERIFY(!panel->focalBox()->isEnabled());
        QCOMPARE(panel->focalBox()->value(), 90.0);
        QVERIFY(!panel->vignettingBox()->isEnabled() && !panel->vignettingBox()->isChecked());
        QVERIFY(panel->distortionBox()->isChecked());
        QVERIFY(panel->resetButton()->isEnabled());
        QVERIFY(e.settled());
        QCOMPARE(panel->lastActionProperty().value("lensinfo").toMap().value("make").toString(), QString("Orbis"));

        // Reset: the metadata's camera, lens and values, the profile's boxes.
        lensClick(panel->scaleBox());
        QVERIFY(panel->scaleBox()->isChecked());
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QCOMPARE(panel->makerBox()->currentText(), QString("Zeta"));
        QCOMPARE(panel->modelBox()->currentText(), QString("Zeta Z5"));
        QCOMPARE(panel->lensBox()->currentText(), QString("Zeta Zoom 18-55mm f/2.8-22"));
        QCOMPARE(panel->apertureBox()->currentText(), panelAperture("2.8"));
        QCOMPARE(panel->focalBox()->value(), 35.0);
        QVERIFY(panel->vignettingBox()->isChecked());
        QVERIFY(!panel->scaleBox()->isChecked());
        QVERIFY(!panel->resetButton()->isEnabled());
        QVERIFY(panel->noProfileHint()->isHidden());

        // Apply: one step, the photo corrected.
        QVERIFY(e.settled());
        const int steps = e.editor.undoCount();
        const QImage before = e.editor.area()->qImage();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive() && !e.editor.area()->isWaiting(); }, 30000));
        QCOMPARE(e.editor.undoCount(), steps + 1);
        QCOMPARE(e.editor.area()->qImage().size(), before.size());
        QVERIFY(e.editor.area()->qImage() != before);
    }

    // The photo's f-number against the lens's list.
    void aperture_data()
    {
        QTest::addColumn<QVariantMap>("tags");
        QTest::addColumn<QString>("selected");
        QVariantMap orbis{{"make", "Orbis"},
                          {"model", "Orbis One"},
                          {"lensmodel", "Orbis Wide 20mm f/2.8-3.2"},
                          {"fstop", "3/1"},
                          {"focallength", "20/1"}};
        QTest::newRow("3.0 between 2.8 and 3.2: the first stays") << orbis << panelAperture("2.8");
        QTest::newRow("1.4 below 2.8: 2.8") << zetaTags("14/10") << panelAperture("2.8");
        QTest::newRow("32 above 22: 22") << zetaTags("32/1") << panelAperture("22.0");
        QTest::newRow("5.6 listed") << zetaTags("56/10") << panelAperture("5.6");
    }

    void aperture()
    {
        QFETCH(QVariantMap, tags);
        LensPanelEditor e(tags);
        EditorPropertyLensfun *panel = e.open();
        QVERIFY(panel);
        QVERIFY(e.settled());
        QTEST(panel->apertureBox()->currentText(), "selected");
        QVERIFY(panel->noProfileHint()->isHidden());
        QVERIFY(!panel->resetButton()->isEnabled());
    }

    // No profile for the photo: the hint, the maker found by name, placeholders,
    // a preview that changes nothing and no apply, neither its button nor Return;
    // a camera chosen by hand offers apply while one of its corrections is on; a
    // second opening keeps the maker list it built.
    void noProfile()
    {
        LensPanelEditor e({{"make", "ZETA"}, {"model", "Zeta Q77"}, {"fstop", "4/1"}});
        EditorPropertyLensfun *panel = e.open();
        QVERIFY(panel);
        QVERIFY(e.settled());
        QVERIFY(panel->noProfileHint()->isVisible());
        QVERIFY(!panel->applyButton()->isEnabled());
        const int steps = e.editor.undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        e.editor.window->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&e.editor.window->window));
        QTest::keyClick(panel, Qt::Key_Return);
        QTest::qWait(100);
        QVERIFY(e.settled());
        QVERIFY(panel->isActive());
        QCOMPARE(e.editor.undoCount(), steps);
        QCOMPARE(panel->makerBox()->currentText(), QString("Zeta"));
        QCOMPARE(panel->modelBox()->currentIndex(), 0);
        QVERIFY(panel->modelBox()->isEnabled());
        QCOMPARE(lensItems(panel->lensBox()), QStringList{"<Lens Model>"});
        QVERIFY(!panel->lensBox()->isEnabled());
        QCOMPARE(lensItems(panel->apertureBox()), QStringList{"<Aperture>"});
        QVERIFY(!panel->apertureBox()->isEnabled());
        for (QCheckBox *box : {panel->vignettingBox(), panel->chromaticBox(), panel->distortionBox(),
                               panel->scaleBox()})
            QVERIFY(!box->isEnabled() && !box->isChecked());
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(), panel->sourceImage()), QString());

        // A camera chosen by hand: its one lens; nothing came from the metadata,
        // so there is nothing to reset to.
        panel->modelBox()->setCurrentIndex(panel->modelBox()->findText("Zeta K1"));
        QCOMPARE(panel->lensBox()->currentText(), QString("Zeta Prime 50mm f/2.8"));
        QVERIFY(panel->chromaticBox()->isChecked() && !panel->vignettingBox()->isEnabled());
        QVERIFY(!panel->resetButton()->isEnabled());
        QVERIFY(panel->noProfileHint()->isVisible());
        QVERIFY(e.settled());
        QCOMPARE(panel->lastActionProperty().value("lensinfo").toMap().value("model").toString(), QString("Zeta K1"));
        QVERIFY(panel->applyButton()->isEnabled());
        // Every correction off: the photo would stay as it is.
        for (QCheckBox *box : {panel->chromaticBox(), panel->distortionBox()}) {
            if (box->isChecked())
                lensClick(box);
        }
        QVERIFY(!panel->applyButton()->isEnabled());
        lensClick(panel->chromaticBox());
        QVERIFY(panel->applyButton()->isEnabled());
        QVERIFY(e.settled());

        const int makers = panel->makerBox()->count();
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        panel->makerBox()->addItem("kept from before");
        EditorPropertyLensfun *again = e.open();
        QCOMPARE(again, panel);
        QVERIFY(e.settled());
        QCOMPARE(panel->makerBox()->count(), makers + 1);
        QCOMPARE(panel->makerBox()->itemText(makers), QString("kept from before"));
    }
};

} // namespace

LV_TEST_CLASS(TstLensfunPanel)
#include "tst_lensfunpanel.moc"
