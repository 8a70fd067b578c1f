// Return typed straight after a value in a tool's number box, in the program's own
// window: the editor tab in the main window, whose busy overlay takes the keyboard
// focus while a preview runs, on photos of a user's sizes. The one Return applies
// the typed value's result and closes the panel.
#include "LvTest.h"

#include "CoSliderBox.h"
#include "EditorPropertyColorBalance.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyHDR.h"
#include "EditorPropertyVignette.h"
#include "FilterProcessor.h"
#include "HistoryManager.h"
#include "TestEditorWindow.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QAbstractSpinBox>
#include <QMessageBox>

namespace {

// A photo with gradients and texture, on which both tools change every pixel.
bool writeReturnPhoto(const QString &path, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(40 + x * 160 / size.width(), 30 + y * 170 / size.height() + (x % 7) * 5, 60 + (x ^ y) % 90);
    }
    return image.save(path, "JPEG", 92);
}

// Opens the tool from its row of the catalogue.
EditorPropertyWidget *openFromCatalogue(EditorArea *area, const QString &id)
{
    CoIconButton *button = shownCatalogueButton(area, id);
    if (!button)
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    return area->propertyBox()->currentWidget();
}

// The number box the user types in: the amount, or colour balance's cyan-red.
CoSliderBox *typedBox(EditorPropertyWidget *panel)
{
    if (auto *hdr = qobject_cast<EditorPropertyHDR *>(panel))
        return hdr->amountBox();
    if (auto *vignette = qobject_cast<EditorPropertyVignette *>(panel))
        return vignette->amountBox();
    if (auto *balance = qobject_cast<EditorPropertyColorBalance *>(panel))
        return balance->sliderBox(0);
    return nullptr;
}

} // namespace

class TstEditorReturn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }
    void cleanup() { forgetEditorWindow(); }

    void returnAppliesTheTypedValue_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("typed");
        // The parameter of the panel's runs that holds the typed value.
        QTest::addColumn<QString>("key");
        QTest::newRow("HDR, 640 x 480") << "Hdr" << QSize(640, 480) << "90" << "amount";
        QTest::newRow("HDR, 27 MP") << "Hdr" << QSize(6000, 4500) << "85" << "amount";
        QTest::newRow("vignette, 640 x 480") << "Vignette" << QSize(640, 480) << "90" << "amount";
        // Its previews run as tasks behind a short timer, with no busy overlay.
        QTest::newRow("colour balance, 640 x 480") << "ColorBalance" << QSize(640, 480) << "40" << "red1";
    }

    void returnAppliesTheTypedValue()
    {
        QFETCH(QString, tool);
        QFETCH(QSize, size);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QTemporaryDir holder;
        const QString photo = LvTest::newTempDir(holder) + "/dusk.jpg";
        QVERIFY(writeReturnPhoto(photo, size));
        MainApplicationPrivate d;
        EditorArea *area = openInEditorWindow(d, photo, size);
        QVERIFY(area);

        EditorPropertyWidget *panel = openFromCatalogue(area, tool);
        QVERIFY(panel);
        CoSliderBox *box = typedBox(panel);
        QVERIFY(box);
        QVERIFY(LvTest::waitFor([&] { return !panel->currentImage().isNull() && !area->isWaiting(); }, 60000));
        QVERIFY(box->value() != typed.toDouble());

        // The preview of the typed value, as the panel computes it.
        QImage typedPreview;
        connect(panel->filterProcessor(), &FilterProcessor::processFinished, panel,
                [&](const QImage &image, const ActionProperty &property, int result) {
                    if (result == 0 && property.value(key).toDouble() == typed.toDouble())
                        typedPreview = image;
                });
        const int steps = area->historyManager()->undoCount();

        QAbstractSpinBox *spin = box->spinBoxWidget();
        QTest::mouseClick(spin, Qt::LeftButton);
        QVERIFY(spin->hasFocus());
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, typed);
        QTest::keyClick(spin, Qt::Key_Return);

        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 30000));
        QCOMPARE(area->historyManager()->undoCount(), steps + 1);
        QVERIFY(!typedPreview.isNull());
        QCOMPARE(area->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 typedPreview.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // The edit is not kept: the save question at the window's close is answered No.
        whenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
        d.mainWindow()->close();
    }
};

LV_TEST_CLASS(TstEditorReturn)
#include "tst_editorreturn.moc"
