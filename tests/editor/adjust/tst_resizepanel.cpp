// The resize tool's panel in an editor tab, opened by its tool id through the
// property box and the tool registry: the size editor, slider, aspect lock and presets kept together,
// apply with the canvas objects, a resize that fails, and what it remembers.
#include "EditorTabDoubles.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSliderBox.h"
#include "CoToast.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyResize.h"
#include "FilterResizeWorker.h"
#include "HistoryManager.h"
#include "ImageSizeWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace EditorTest;

namespace {

struct EditorResizepanel
{
    explicit EditorResizepanel(const QSize &size)
    {
        window.open(picture(120, size));
    }
    EditorArea *area() const { return window.area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    // Opens the tool and waits until its source is prepared.
    EditorPropertyResize *open()
    {
        box()->showPropertyWidget(QStringLiteral("Resize"));
        auto *panel = qobject_cast<EditorPropertyResize *>(box()->currentWidget());
        if (panel)
            LvTest::waitFor([&] { return !panel->originalSizeLabel()->text().isEmpty(); });
        return panel;
    }
    Layers layers;
    ModeSlots modes;
    Window window;
};

QSize sizeOf(EditorPropertyResize *panel)
{
    return panel->sizeWidget()->sizePx();
}

// What the user types into the width or height box of the pixel page.
void typeSide(EditorPropertyResize *panel, const char *box, int value)
{
    auto *combo = panel->sizeWidget()->findChild<QComboBox *>(QLatin1String(box));
    QVERIFY(combo);
    combo->setEditText(QString::number(value));
}

// The preset popup's buttons by their text.
QHash<QString, CoIconButton *> presetButtons(EditorPropertyResize *panel)
{
    panel->presetButton()->click();
    QHash<QString, CoIconButton *> buttons;
    if (CoPopup *popup = panel->presetPopup()) {
        for (CoIconButton *button : popup->findChildren<CoIconButton *>())
            buttons.insert(button->text(), button);
    }
    return buttons;
}

void clearSettings()
{
    CoConfig::setValue(QStringLiteral("Editor/resize"), QVariantMap());
    CoConfig::setValue(QStringLiteral("Editor/Resize.LastUsedType"), 0);
}

class TstResizePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }
    void init() { clearSettings(); }

    void startsFromThePhoto()
    {
        EditorResizepanel editor(QSize(4000, 3000));
        EditorPropertyResize *panel = editor.open();
        QVERIFY(panel);
        QCOMPARE(panel->originalSizeLabel()->text(), QStringLiteral("4000 x 3000"));
        QCOMPARE(panel->resultSizeLabel()->text(), QStringLiteral("4000 x 3000"));
        QCOMPARE(sizeOf(panel), QSize(4000, 3000));
        QVERIFY(!panel->applyButton()->isEnabled());
        QCOMPARE(panel->ratioSlider()->value(), 100.0);
    }

    void slider_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QSize>("size");
        QTest::newRow("50 on 4000 x 3000") << QSize(4000, 3000) << 50 << QSize(2000, 1500);
        QTest::newRow("50 on 1001 x 501, halves up") << QSize(1001, 501) << 50 << QSize(501, 251);
        QTest::newRow("200 on 1001 x 501") << QSize(1001, 501) << 200 << QSize(2002, 1002);
    }
    void slider()
    {
        QFETCH(QSize, photo);
        QFETCH(int, percent);
        QFETCH(QSize, size);
        EditorResizepanel editor(photo);
        EditorPropertyResize *panel = editor.open();
        panel->ratioSlider()->setValue(percent);
        QCOMPARE(sizeOf(panel), size);
        QCOMPARE(panel->resultSizeLabel()->text(), QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
        QVERIFY(panel->applyButton()->isEnabled());
        // Back to the photo's size: nothing to apply.
        panel->ratioSlider()->setValue(100);
        QCOMPARE(sizeOf(panel), photo);
        QVERIFY(!panel->applyButton()->isEnabled());
    }

    // Without the lock the sides change apart; locking again makes the height
    // follow the width at the photo's ratio.
    void aspectLock()
    {
        EditorResizepanel editor(QSize(4000, 3000));
        EditorPropertyResize *panel = editor.open();
        typeSide(panel, "widthCombo", 2000);
        QCOMPARE(sizeOf(panel), QSize(2000, 1500));
        panel->aspectRatioCheckBox()->click();
        QVERIFY(!panel->aspectRatioCheckBox()->isChecked());
        typeSide(panel, "heightCombo", 1000);
        QCOMPARE(sizeOf(panel), QSize(2000, 1000));
        typeSide(panel, "widthCombo", 3000);
        QCOMPARE(sizeOf(panel), QSize(3000, 1000));
        panel->aspectRatioCheckBox()->click();
        QCOMPARE(sizeOf(panel), QSize(3000, 2250));
        QCOMPARE(panel->resultSizeLabel()->text(), QStringLiteral("3000 x 2250"));
        // Typing does not move the slider.
        QCOMPARE(panel->ratioSlider()->value(), 100.0);
    }

    void presets()
    {
        EditorResizepanel editor(QSize(1024, 768));
        EditorPropertyResize *panel = editor.open();
        QHash<QString, CoIconButton *> buttons = presetButtons(panel);
        QVERIFY(panel->presetPopup());
        for (const QString &size : {QStringLiteral("1024"), QStringLiteral("1080"), QStringLiteral("8000")}) {
            QVERIFY2(buttons.value(size), qPrintable(size));
            QVERIFY2(!buttons.value(size)->isEnabled(), qPrintable(size));
        }
        QVERIFY(buttons.value(QStringLiteral("1000"))->isEnabled());
        QVERIFY(buttons.value(QStringLiteral("1/5"))->isEnabled());
        buttons.value(QStringLiteral("800"))->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->presetPopup() || !panel->presetPopup()->isVisible(); }));
        QCOMPARE(sizeOf(panel), QSize(800, 600));
        // Fractions apply to the photo's size whatever the lock.
        panel->aspectRatioCheckBox()->click();
        buttons = presetButtons(panel);
        buttons.value(QStringLiteral("1/2"))->click();
        QCOMPARE(sizeOf(panel), QSize(512, 384));
        QVERIFY(panel->applyButton()->isEnabled());
    }

    void applyScalesObjects_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("same shape") << QSize(2000, 1500);
        QTest::newRow("taller: the smaller factor") << QSize(2000, 3000);
    }
    void applyScalesObjects()
    {
        QFETCH(QSize, size);
        EditorResizepanel editor(QSize(4000, 3000));
        EditorPropertyResize *panel = editor.open();
        panel->aspectRatioCheckBox()->click();
        panel->sizeWidget()->setSizePx(size.width(), size.height());
        const int states = editor.layers.objects->state;
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return editor.area()->imageSize() == size; }));
        QCOMPARE(editor.layers.objects->scales, QList<double>{0.5});
        QCOMPARE(editor.layers.objects->state, states + 1);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }

    // A resize that produces nothing (here a side beyond the editor's limit, as a
    // replayed size may have) leaves the photo, the objects and the panel.
    void failedResize()
    {
        EditorResizepanel editor(QSize(400, 300));
        EditorPropertyResize *panel = editor.open();
        panel->aspectRatioCheckBox()->click();
        panel->sizeWidget()->setSizePx(FilterResizeWorker::kMaxResizeSide + 1, 100);
        QVERIFY(panel->applyButton()->isEnabled());
        panel->applyButton()->click();
        const QString failed = QObject::tr("resize/failed");
        QVERIFY(failed != QLatin1String("resize/failed"));
        QVERIFY(LvTest::waitFor([&] { return ::toast() && ::toast()->currentText() == failed; }));
        QCOMPARE(editor.area()->imageSize(), QSize(400, 300));
        QVERIFY(editor.layers.objects->scales.isEmpty());
        QVERIFY(panel->isActive());
        ::toast()->hide();
    }

    // The resampling comes back in the next editor's panel; the unit type at the
    // next preparation; an unknown stored resampling selects the first item.
    void remembers()
    {
        {
            EditorResizepanel editor(QSize(400, 300));
            EditorPropertyResize *panel = editor.open();
            QCOMPARE(panel->interpolationComboBox()->currentIndex(), 0);
            panel->interpolationComboBox()->setCurrentIndex(2);
            panel->sizeWidget()->setType(ImageSizeWidget::Centimetres);
            panel->cancelButton()->click();
        }
        QCOMPARE(CoConfig::mapValue(QStringLiteral("Editor/resize")).value("interpolation").toString(),
                 QStringLiteral("fast"));
        {
            EditorResizepanel editor(QSize(400, 300));
            EditorPropertyResize *panel = editor.open();
            QCOMPARE(panel->interpolationComboBox()->currentData().toString(), QStringLiteral("fast"));
            QCOMPARE(panel->sizeWidget()->type(), int(ImageSizeWidget::Centimetres));
        }
        CoConfig::setValue(QStringLiteral("Editor/resize"), QVariantMap{{"interpolation", "Sharper"}});
        EditorResizepanel editor(QSize(400, 300));
        QCOMPARE(editor.open()->interpolationComboBox()->currentIndex(), 0);
    }
};

} // namespace

LV_TEST_CLASS(TstResizePanel)
#include "tst_resizepanel.moc"
