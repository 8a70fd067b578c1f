/*
 * Tests the small helpers behind the editing panels: template filling, blend and composition mode
 * lists, saving and restoring control values, handle images, and opening help pages. Each test
 * drives one helper and stands mostly alone, but the handle tests depend on the theme images that
 * initTestCase writes under a temporary resource root before passing it to CoResource. Resource
 * path, display scale, language texts and prompt handler are static settings, so the code that
 * changes them for a test also has to put them back. The help test runs against a FakeDesktop in
 * place of the user's browser.
 */
#include "FakeDesktop.h"
#include "LvTest.h"

#include "BlendModeComboBox.h"
#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "FS.h"
#include "HandleDrawer.h"
#include "HelpUtil.h"
#include "TextTemplate.h"
#include "WidgetStateHolder.h"
#include "WidgetUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>

class TstEditingHelpers : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Path of the temporary root, set in initTestCase; theme images and template files are written
    // below it.
    QString mRoot;
private:
    // Stands outside the slots section so that Qt Test does not run it as a test. The image is
    // filled with one solid colour, which paintsHandlesCentred later searches for to find the
    // painted area.
    void writeImage(const QString &name, const QSize &size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        const QString path = mRoot + QStringLiteral("/res/themes/basic/") + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(image.save(path));
    }

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder);
        // A theme with handles of odd sizes; the dense twin of the move handle is
        // not exactly twice the plain one.
        writeImage(QStringLiteral("common_handle_big.png"), QSize(21, 15));
        // Exactly twice the plain size, so the logical size is 21 x 15 at either scale.
        writeImage(QStringLiteral("common_handle_big@2x.png"), QSize(42, 30));
        writeImage(QStringLiteral("common_handle_move.png"), QSize(16, 16));
        writeImage(QStringLiteral("common_handle_move@2x.png"), QSize(35, 31));
        writeImage(QStringLiteral("common_handle_small.png"), QSize(9, 9));
        CoResource::setResourcePath(mRoot);
    }

    void cleanupTestCase()
    {
        // The scale and the path outlast this object, while the images they refer to are deleted
        // together with mHolder.
        CoResource::setScaleFactorForTesting(0);
        CoResource::setResourcePath(QString());
    }

    void fillsTemplates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("expected");
        const QVariantMap size{{"W", 10}, {"H", 20}};
        QTest::newRow("one placeholder") << "<img width=\"@W@\">" << size << "<img width=\"10\">";
        QTest::newRow("empty map") << "<img width=\"@W@\">" << QVariantMap() << "<img width=\"@W@\">";
        // The closing at sign of @W@ must be used up with it; otherwise it could pair with the
        // next one and make "@x@" look like a key.
        QTest::newRow("joined by x") << "@W@x@H@" << size << "10x20";
        QTest::newRow("joined by slash") << "@DIR@/@FILE@"
                                         << QVariantMap{{"DIR", "/srv/www"}, {"FILE", "a.gif"}} << "/srv/www/a.gif";
        QTest::newRow("spaces inside") << "@ W @" << size << "@ W @";
        // An unknown key stays as written, at signs included, and the search goes on behind it to
        // find @H@.
        QTest::newRow("unknown key kept, next one filled") << "@X@x@H@" << size << "@X@x20";
        QTest::newRow("dots, dashes, underscores") << "[@a.b-c_d@]" << QVariantMap{{"a.b-c_d", "ok"}} << "[ok]";
        QTest::newRow("case-sensitive keys") << "@w@" << size << "@w@";
        // The text between the first two at signs contains spaces and so is no key. The second
        // sign must stay free to open @W@.
        QTest::newRow("e-mail address") << "me@example.org and @W@" << size << "me@example.org and 10";
        QTest::newRow("lone at signs") << "@@ @" << size << "@@ @";
        QTest::newRow("non-text value") << "@ON@" << QVariantMap{{"ON", true}} << "true";
    }

    void fillsTemplates()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, values);
        QFETCH(QString, expected);
        QCOMPARE(TextTemplate::loadText(text, values), expected);
    }

    void fillsTemplateFiles()
    {
        const QString path = mRoot + QStringLiteral("/page.html");
        QVERIFY(LvTest::writeFile(path, QStringLiteral("<p>\u00e9t\u00e9 @N@</p>").toUtf8()));
        QCOMPARE(TextTemplate::loadFile(path, {{"N", 3}}), QStringLiteral("<p>\u00e9t\u00e9 3</p>"));
        QCOMPARE(TextTemplate::loadFile(mRoot + QStringLiteral("/missing.html"), {{"N", 3}}), QString());
        // A null string marks the unreadable file. The comparison above cannot show this, because
        // QString treats null and empty as equal.
        QVERIFY(TextTemplate::loadFile(mRoot + QStringLiteral("/missing.html"), {}).isNull());
    }

    void mapsBlendRows()
    {
        BlendModeComboBox box;
        // 22 modes and 5 separators make the 27 rows. Row numbers and mode numbers differ: mode 15
        // sits in row 21, for instance.
        QCOMPARE(box.count(), 27);
        QCOMPARE(BlendModeComboBox::indexToBlendMode(21), 15);
        // A separator row and rows outside the list, on either side, all fall back to mode 0.
        QCOMPARE(BlendModeComboBox::indexToBlendMode(1), 0);
        QCOMPARE(BlendModeComboBox::indexToBlendMode(27), 0);
        QCOMPARE(BlendModeComboBox::indexToBlendMode(-1), 0);
        QCOMPARE(box.itemData(21).toString(), QStringLiteral("xor"));
        QCOMPARE(box.itemText(0), QStringLiteral("blendmode/normal"));
        QStringList separators;
        for (int i = 0; i < box.count(); ++i) {
            if (box.itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
                separators << QString::number(i);
        }
        QCOMPARE(separators, (QStringList{"1", "6", "11", "18", "22"}));

        // Every mode the list offers is found again; the others change nothing.
        QSet<int> modes;
        for (int mode = 0; mode <= 30; ++mode) {
            // Going back to row 0 first makes the result readable: an unlisted mode leaves the row
            // alone, so row 0 afterwards means either mode 0 or a mode the list does not offer.
            box.setCurrentIndex(0);
            box.setBlendMode(mode);
            if (box.currentIndex() != 0 || mode == 0) {
                QCOMPARE(BlendModeComboBox::indexToBlendMode(box.currentIndex()), mode);
                modes << mode;
            }
        }
        QCOMPARE(modes.size(), 22);
        for (int unlisted : {9, 11, 17, 25, -1})
            QVERIFY(!modes.contains(unlisted));
        // The spy is made after the loop and so counts just the two calls below. The second one
        // selects the row already current and must stay silent.
        QSignalSpy changed(&box, QOverload<int>::of(&QComboBox::currentIndexChanged));
        box.setBlendMode(16);
        box.setBlendMode(16);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(box.currentIndex(), 13);
    }

    void mapsCompositionRows()
    {
        QWidget window;
        CompositionModeComboBox box(&window);
        QCOMPARE(box.count(), 18);
        QCOMPARE(CompositionModeComboBox::indexToCompositionMode(9), QPainter::CompositionMode_Plus);
        // Rows are 0 to 17, so 18 is one past the end; it gives SourceOver, as row 5 does.
        QCOMPARE(CompositionModeComboBox::indexToCompositionMode(5), QPainter::CompositionMode_SourceOver);
        QCOMPARE(CompositionModeComboBox::indexToCompositionMode(18), QPainter::CompositionMode_SourceOver);

        box.setMode(QPainter::CompositionMode_Multiply);
        QCOMPARE(box.currentIndex(), 3);
        // The Porter-Duff xor is not offered; the raster operation is.
        box.setMode(QPainter::CompositionMode_Xor);
        QCOMPARE(box.currentIndex(), 3);
        box.setMode(QPainter::RasterOp_SourceXorDestination);
        QCOMPARE(box.currentIndex(), 17);
        QCOMPARE(box.mode(), QPainter::RasterOp_SourceXorDestination);

        // While the list is open the highlighted entry is the mode.
        box.setTracking(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box.showPopup();
        // The popup may open with a delay, and mode() looks at the highlighted entry only while
        // the list is open.
        QVERIFY(LvTest::waitFor([&] { return box.view()->isVisible(); }));
        box.view()->setCurrentIndex(box.model()->index(12, 0));
        // mode() follows the highlight in row 12, while currentIndex() still holds row 17 because
        // nothing has been chosen yet.
        QCOMPARE(box.mode(), QPainter::CompositionMode_SoftLight);
        QCOMPARE(box.currentIndex(), 17);
        box.hidePopup();
    }

    // Walks through a panel's life: reset takes the starting values, commit replaces them after a
    // finished run, and revert returns to whichever were stored last. Controls not touched before
    // the commit therefore go back to their starting values.
    void revertsWithoutSignals()
    {
        QWidget panel;
        auto *spin = new QSpinBox(&panel);
        auto *dspin = new QDoubleSpinBox(&panel);
        auto *check = new QCheckBox(&panel);
        // Radio buttons with the same parent exclude each other, so checking one clears the other.
        // The revert has to cope with this link between two controls it holds.
        auto *radioA = new QRadioButton(&panel);
        auto *radioB = new QRadioButton(&panel);
        auto *slider = new CoSlider(&panel);
        slider->setRange(0, 100);
        auto *sliderBox = new CoSliderBox(CoSliderBox::Integer, &panel);
        sliderBox->setRange(0, 100);
        auto *combo = new QComboBox(&panel);
        combo->addItems({"a", "b", "c"});
        spin->setValue(5);
        dspin->setValue(1.5);
        radioA->setChecked(true);
        slider->setValue(40);
        sliderBox->setValue(30);

        WidgetStateHolder holder(&panel);
        holder.addSpinBox(spin);
        holder.addDoubleSpinBox(dspin);
        holder.addCheckBox(check);
        holder.addRadioButton(radioA);
        holder.addRadioButton(radioB);
        holder.addSlider(slider);
        holder.addSliderBox(sliderBox);
        holder.addComboBox(combo);
        holder.reset();
        QCOMPARE(holder.commitCount(), 0);

        // A run with new values finishes: they become the values to return to.
        spin->setValue(7);
        sliderBox->setValue(60);
        holder.commit();
        QCOMPARE(holder.commitCount(), 1);

        // The next run is cancelled after more changes.
        spin->setValue(9);
        dspin->setValue(2.5);
        check->setChecked(true);
        radioB->setChecked(true);
        slider->setValue(90);
        sliderBox->setValue(80);
        combo->setCurrentIndex(2);

        // The spies are created after the changes above, so any signal they count comes from the
        // revert.
        QSignalSpy spinSpy(spin, QOverload<int>::of(&QSpinBox::valueChanged));
        QSignalSpy radioSpy(radioB, &QRadioButton::toggled);
        QSignalSpy sliderSpy(slider, &CoSlider::valueChanged);
        QSignalSpy boxSpy(sliderBox, &CoSliderBox::valueChanged);
        QSignalSpy comboSpy(combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
        check->blockSignals(true); // a control already blocked stays blocked
        holder.revert();
        // 7 and, further down, 60 are the committed values, not the first ones (5 and 30). 1.5 and
        // 40 were the same at the start and at the commit.
        QCOMPARE(spin->value(), 7);
        QCOMPARE(dspin->value(), 1.5);
        QVERIFY(!check->isChecked());
        // Checking radioA again clears radioB, which would emit toggled from radioB. It is thus
        // not enough to silence the control being set; radioB has to be silent at that moment as
        // well.
        QVERIFY(radioA->isChecked() && !radioB->isChecked());
        QCOMPARE(slider->value(), 40);
        QCOMPARE(sliderBox->value(), 60.0);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(spinSpy.count() + radioSpy.count() + sliderSpy.count() + boxSpy.count() + comboSpy.count(), 0);
        // The earlier blocked state is put back rather than simply cleared, so a block set by the
        // caller survives.
        QVERIFY(check->signalsBlocked());
        QVERIFY(!spin->signalsBlocked() && !sliderBox->signalsBlocked() && !radioB->signalsBlocked());
        // A revert is not a finished run and leaves the count alone.
        QCOMPARE(holder.commitCount(), 1);
        // Controls speak again after the revert.
        sliderBox->setValue(61);
        QCOMPARE(boxSpy.count(), 1);
    }

    void blocksSignalsOfTheWholeTree()
    {
        QWidget root;
        auto *inner = new QWidget(&root);
        auto *deep = new QSpinBox(inner);
        // Reaches descendants at every depth but not the widget passed in, which can still emit
        // its own signals. A null root is accepted.
        WidgetUtil::blockSignalsChildren(&root, true);
        QVERIFY(inner->signalsBlocked() && deep->signalsBlocked());
        QVERIFY(!root.signalsBlocked());
        WidgetUtil::blockSignalsChildren(&root, false);
        QVERIFY(!inner->signalsBlocked() && !deep->signalsBlocked());
        WidgetUtil::blockSignalsChildren(nullptr, true);
    }

    void sizesHandles_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }

    void sizesHandles()
    {
        QFETCH(double, scale);
        CoResource::setHdpiUsage(true);
        CoResource::setScaleFactorForTesting(scale);
        const HandleDrawer big(HandleDrawer::Big);
        QCOMPARE(big.logicalSize(), QSize(21, 15));
        // Half the width, 21 / 2, cut down to 10; half the height would give 7.
        QCOMPARE(big.radius(), 10);
        // 35 x 31 at ratio 2 is 17.5 x 15.5, rounded half away from zero.
        const HandleDrawer move(HandleDrawer::Move);
        QCOMPARE(move.logicalSize(), scale > 1 ? QSize(18, 16) : QSize(16, 16));
        // Unknown types take the small handle; a missing image has no size.
        QCOMPARE(HandleDrawer(42).size(), 9);
        // No image was written for this type, so it shows what a missing file gives: zero for size
        // and radius alike, not the small handle used for unknown types.
        QCOMPARE(HandleDrawer(HandleDrawer::SmallRed).size(), 0);
        QCOMPARE(HandleDrawer(HandleDrawer::SmallRed).radius(), 0);
    }

    void paintsHandlesCentred()
    {
        CoResource::setScaleFactorForTesting(1.0);
        const HandleDrawer big(HandleDrawer::Big);
        QImage canvas(60, 60, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&canvas);
            // The factor 2.0 enlarges the 21 x 15 handle to 42 x 30 around the given point.
            big.paint(&painter, QPointF(30.7, 20.2), 2.0);
        }
        // 42 x 30 centred on (30.7, 20.2): left trunc(9.7) = 9, top trunc(5.2) = 5.
        QRect blue;
        // Collects the smallest rectangle around all blue pixels. The expected one ends at 9 + 42
        // = 51 and 5 + 30 = 35, well within the 60 x 60 canvas, so clipping cannot hide a wrong
        // size.
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixelColor(x, y) == QColor(Qt::blue))
                    blue |= QRect(x, y, 1, 1);
        QCOMPARE(blue, QRect(9, 5, 42, 30));
    }

    // Help pages go to the desktop's browser through the real xdg-open, whose far
    // end is a fake browser; where none can be started a message says so.
    void opensHelpPages()
    {
        QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
        // The program's English texts, from the sources, for the message.
        CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::load();
        // The handler below records each message and answers OK at once, so no dialog waits for a
        // user.
        QStringList prompts;
        FS::setPromptHandlerForTesting([&](const FS::Prompt &prompt) {
            prompts << prompt.text;
            return int(QMessageBox::Ok);
        });
        {
            FakeDesktop desktop(FakeDesktop::Generic);
            // An empty page name must open nothing. The call for "crop" after it serves as a
            // marker: once that run is seen, the check that nothing ran before it needs no blind
            // wait.
            HelpUtil::showHelp(QString());
            HelpUtil::showHelp(QStringLiteral("crop"));
            const QString crop = QStringLiteral("https://example.org/help.php?id=crop");
            QCOMPARE(desktop.runsBefore(crop), QStringList());
            QCOMPARE(desktop.runs(), QStringList{crop});
            QCOMPARE(HelpUtil::webUrl(QString()), QUrl(QStringLiteral("https://example.org/")));

            // One setting moves help and web site together; spaces are the URL's to encode.
            CoConfig::setValue(HelpUtil::HostKey, QStringLiteral("http://localhost:8080/"));
            // The configured host ends in a slash, yet the address has just one before help.php,
            // and the space becomes %20.
            HelpUtil::showHelp(QStringLiteral("red eye"));
            QCOMPARE(desktop.runs(2).value(1), QStringLiteral("http://localhost:8080/help.php?id=red%20eye"));
            QCOMPARE(HelpUtil::webUrl(QStringLiteral("index.html")).host(), QStringLiteral("localhost"));
            // Removing the whole category brings back the address made from the domain.
            CoConfig::deleteCategory(QStringLiteral("Web"));
            QCOMPARE(HelpUtil::webHost(), QStringLiteral("https://example.org"));
            QVERIFY(prompts.isEmpty());
        }
        // A browser that fails and none at all: the user is told, once each.
        for (FakeDesktop::Client client : {FakeDesktop::Failing, FakeDesktop::None}) {
            prompts.clear();
            // Lives for one pass of the loop, so each kind of failing desktop is set up afresh,
            // and prompts is emptied beforehand to count per case.
            FakeDesktop desktop(client);
            HelpUtil::showHelp(QStringLiteral("crop"));
            QVERIFY(LvTest::waitFor([&] { return !prompts.isEmpty(); }, 10000));
            // Allows a little time for a second, unwanted message before the count is checked.
            QTest::qWait(100);
            QCOMPARE(prompts.size(), 1);
            QVERIFY2(prompts.first().startsWith(QStringLiteral("The page could not be shown: no web browser could be started.")),
                     qPrintable(prompts.first()));
        }
        // The handler refers to the local list prompts and so has to be removed before this
        // function returns.
        FS::setPromptHandlerForTesting({});
        CoLanguage::setResourcePath(QString());
        CoLanguage::load();
    }
};

LV_TEST_CLASS(TstEditingHelpers)
#include "tst_editinghelpers.moc"
