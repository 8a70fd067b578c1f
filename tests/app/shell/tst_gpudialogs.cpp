// The GPU information and selection dialogs over device lists of the test's own,
// the GPU link of the preferences, and one run on the machine's OpenCL drivers.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoConfigStore.h"
#include "CoIconButton.h"
#include "CoSettings.h"
#include "GpuDeviceSource.h"
#include "GpuinfoDialog.h"
#include "GpuselectDialog.h"
#include "PreferencesDialog.h"
#include "TestTabs.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>

namespace {

// A device map as the OpenCL layer makes it: "DEVICE TYPE" and "DEVICE NAME"
// lines, then any further lines.
QVariantMap device(uint devno, const QString &name, bool gpu, const QStringList &more = {})
{
    // Each line is a label, a tab and a value with a line end; the information dialog splits it at
    // the tab to make the two cells of a row.
    QVariantList info{QStringLiteral("DEVICE TYPE:\t%1\n").arg(gpu ? "GPU" : "CPU"),
                      QStringLiteral("DEVICE NAME:\t%1\n").arg(name)};
    for (const QString &line : more)
        info << line;
    // The name and number are repeated outside the info lines, since this pair is what a stored
    // selection is compared with.
    QVariantMap map{{"info", info}, {"devno", devno}, {"devname", name}};
    // A CPU's map has no "isgpu" key at all, rather than one that is false.
    if (gpu)
        map.insert(QStringLiteral("isgpu"), true);
    return map;
}

// Wraps each inner list as one platform, in the order given. An empty inner list makes a platform
// without devices, which is not the same as having no platform.
QVariantMap description(const QList<QVariantList> &platforms)
{
    QVariantList list;
    for (const QVariantList &devices : platforms)
        list << QVariantMap{{"vendor", "Vendor"}, {"device", devices}};
    return QVariantMap{{"num", uint(platforms.size())}, {"platform", list}};
}

// Platform 0: a CPU "Gamma" and a GPU "Alpha"; platform 1: a GPU "Beta".
QVariantMap twoPlatforms()
{
    // The numbers leave a gap on purpose: counted over both platforms, Gamma is 0, Alpha 1 and
    // Beta 2, while Beta's own device number is 100. A mix-up of position and number therefore
    // shows.
    return description({{device(0, "Gamma", false), device(1, "Alpha", true)}, {device(100, "Beta", true)}});
}

void feed(const QVariantMap &map)
{
    // The lambda holds its own copy of the map, so the source stays valid after the caller's map
    // is gone, until cleanup() replaces it.
    GpuDeviceSource::setSource([map] { return map; });
}

// Sets the three settings together, so that no test depends on what an earlier one left. An empty
// name with index -1 stands for no selection.
void store(bool accelerationOn, const QString &name, int index)
{
    CoConfig::setValue(QStringLiteral("System/GpuAccelerationOn"), accelerationOn);
    CoConfig::setValue(QStringLiteral("System/GpuSelection.Name"), name);
    CoConfig::setValue(QStringLiteral("System/GpuSelection.Index"), index);
    // Read back as the store gives it after a start.
    CoConfigStore::instance()->flush();
}

// The fallbacks "?" and -2 differ from the cleared state, an empty name and -1, so a key that is
// absent cannot pass for a cleared selection.
QPair<QString, int> stored()
{
    return {CoConfig::stringValue(QStringLiteral("System/GpuSelection.Name"), QStringLiteral("?")),
            CoConfig::intValue(QStringLiteral("System/GpuSelection.Index"), -2)};
}

// The tests rely on the order of this list: position 0 is the first GPU offered.
QList<QRadioButton *> radios(const QDialog &dialog)
{
    return dialog.findChildren<QRadioButton *>();
}

// Gives the text as a reader sees it: tags are gone and entities such as &amp; are characters
// again.
QString shownText(const QDialog &dialog)
{
    return LvTest::child<QTextBrowser>(&dialog, "description")->toPlainText();
}

} // namespace

// A test calls feed() and, where it matters, store() before it makes a dialog, because the
// constructors already read the devices: the radio buttons and the information text are there
// without a further call. GpuselectDialog is then used in the order numGpu(), select(),
// writeConfig(), and only the last changes the settings.
class TstGpuDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }
    // Each test, and each row of a data-driven one, starts with acceleration off and nothing
    // selected.
    void init() { store(false, QString(), -1); }
    void cleanup()
    {
        // QtTest also calls this after a failed test, so neither a made-up device list nor the
        // testing mode reaches the next one. machineDrivers() needs the empty source, as it feeds
        // no list of its own.
        GpuDeviceSource::setSource({});
        CoSettings::setTesting(false);
    }

    // Devices are counted over all platforms, whatever their device numbers.
    void descriptionNumbersDevicesAcrossPlatforms()
    {
        feed(description({{device(0, "Alpha", true)}, {device(100, "Beta", true)}}));
        // The stored index is the device number 100, yet the page must call this device 1, its
        // position over both platforms.
        store(true, "Beta", 100);
        const QString html = GpuinfoDialog().makeDescription();
        QVERIFY(html.startsWith("<table><tr><td><b>Selected device : 1</b></td></tr>"));
        QVERIFY(html.contains("<tr><td><b>\n#Device : 0 </b></td></tr>"));
        QVERIFY(html.contains("<tr><td><b>\n#Device : 1 <font color=\"red\">[selected]</font></b></td></tr>"));
        QVERIFY(!html.contains("#Device : 100"));
        QCOMPARE(html.count("[selected]"), 1);
        QVERIFY(html.endsWith("</table>"));
    }

    // The column "marked" is the device's position over all platforms, or -1 if none is marked;
    // "index" is the stored device number. For Beta these are 2 and 100.
    void markedDevice_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("marked");
        QTest::newRow("on, both match") << true << "Beta" << 100 << 2;
        // The information dialog marks a CPU as readily as a GPU; the selection dialog would
        // replace this stored choice by a GPU.
        QTest::newRow("on, the CPU stored") << true << "Gamma" << 0 << 0;
        QTest::newRow("acceleration off") << false << "Beta" << 100 << -1;
        // This row and the next show that name and number must both match. Either alone marks
        // nothing, so a device that has changed its number is not taken for the stored one.
        QTest::newRow("name matches, number differs") << true << "Beta" << 101 << -1;
        QTest::newRow("number matches, name differs") << true << "Alpha" << 100 << -1;
        QTest::newRow("nothing stored") << true << "" << -1 << -1;
    }
    void markedDevice()
    {
        QFETCH(bool, on);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, marked);
        feed(twoPlatforms());
        store(on, name, index);
        const QString html = GpuinfoDialog().makeDescription();
        const QString summary = marked < 0 ? QStringLiteral("Selected device : none")
                                           : QStringLiteral("Selected device : %1").arg(marked);
        QVERIFY2(html.startsWith("<table><tr><td><b>" + summary + "</b>"), qPrintable(html.left(80)));
        // The mark in the list must agree with the summary line: one mark if a device is named
        // there, otherwise none.
        QCOMPARE(html.count("[selected]"), marked < 0 ? 0 : 1);
        if (marked >= 0)
            QVERIFY(html.contains(QStringLiteral("#Device : %1 <font color=\"red\">[selected]").arg(marked)));
    }

    // One row per line with a tab, split at the first two parts; a closing empty row
    // per device.
    void rowsFromInfoLines()
    {
        // Of the four extra lines two become rows: the one without a tab and the empty one are
        // skipped. "  MAX SAMPLERS :" loses its leading spaces, and "A:\tfirst\tsecond" keeps "A:"
        // and "first" but drops the third part.
        feed(description({{device(0, "Alpha", true,
                                  {"NO TAB IN THIS LINE\n", "  MAX SAMPLERS :\t16\n", "A:\tfirst\tsecond\n", ""})}}));
        const QString html = GpuinfoDialog().makeDescription();
        // The end of the first cell and the start of the second, so that label + value + text
        // spells out a whole row below.
        const QString value = QStringLiteral("</td><td style='padding-left:10px;'>");
        QVERIFY(html.contains("<tr><td>DEVICE TYPE:" + value + "GPU</td></tr>"));
        QVERIFY(html.contains("<tr><td>DEVICE NAME:" + value + "Alpha</td></tr>"));
        QVERIFY(html.contains("<tr><td>MAX SAMPLERS :" + value + "16</td></tr>"));
        QVERIFY(html.contains("<tr><td>A:" + value + "first</td></tr>"));
        QVERIFY(!html.contains("NO TAB"));
        QVERIFY(!html.contains("second"));
        QVERIFY(html.endsWith("<tr><td>" + value + "</td></tr></table>"));
        // Heading, summary and four rows with two cells, and the empty one.
        QCOMPARE(html.count("<tr>"), 2 + 4 + 1);
    }

    // Driver texts cannot add markup to the table.
    void driverTextsAreEscaped()
    {
        // The name reaches the page through the DEVICE NAME line, and the further line below puts
        // markup characters into a label and a value as well.
        const QString name = QStringLiteral("<img src='/x.png'>GPU & <b>co</b>");
        feed(description({{device(0, name, true, {"DEVICE <VENDOR>:\tA&B\n"})}}));
        GpuinfoDialog dialog;
        const QString html = dialog.makeDescription();
        QVERIFY(!html.contains("<img"));
        QVERIFY(!html.contains("<b>co"));
        QVERIFY(html.contains("&lt;img src='/x.png'&gt;GPU &amp; &lt;b&gt;co&lt;/b&gt;"));
        // Read back as plain text, the escaped name must be the driver's own again; escaping it
        // twice would leave "&lt;" visible here.
        const QString text = shownText(dialog);
        QVERIFY(text.contains(name));
        QVERIFY(text.contains("DEVICE <VENDOR>:"));
        QVERIFY(text.contains("A&B"));
    }

    // Without any platform the dialogs show and offer nothing, and the selection is
    // cleared.
    void noPlatform()
    {
        // The map is empty, without even the "num" and "platform" keys. A selection is stored all
        // the same, so that its clearing by writeConfig() can be seen.
        feed(QVariantMap());
        store(true, "Alpha", 1);
        GpuinfoDialog info;
        QCOMPARE(info.makeDescription(), QStringLiteral("<table><tr><td><b>Selected device : none</b></td></tr></table>"));
        QCOMPARE(shownText(info).trimmed(), QStringLiteral("Selected device : none"));
        GpuselectDialog select;
        QCOMPARE(select.numGpu(), 0);
        QVERIFY(radios(select).isEmpty());
        select.writeConfig();
        QCOMPARE(stored(), qMakePair(QString(), -1));
    }

    // "count" is the number of GPUs offered. "newName" and "newIndex" are what the settings hold
    // after writeConfig(), with an empty name and -1 if there is no GPU.
    void numGpuRepairsTheSelection_data()
    {
        QTest::addColumn<QVariantMap>("devices");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<int>("newIndex");
        QTest::newRow("current selection kept") << twoPlatforms() << "Beta" << 100 << 2 << "Beta" << 100;
        QTest::newRow("stale: first GPU") << twoPlatforms() << "Gone" << 5 << 2 << "Alpha" << 1;
        QTest::newRow("nothing stored: first GPU") << twoPlatforms() << "" << -1 << 2 << "Alpha" << 1;
        QTest::newRow("name matches, number differs") << twoPlatforms() << "Beta" << 101 << 2 << "Alpha" << 1;
        QTest::newRow("number matches, name differs") << twoPlatforms() << "Other" << 100 << 2 << "Alpha" << 1;
        // Name and number both match a device, but it is a CPU, so the choice falls to the first
        // GPU, Alpha with number 1.
        QTest::newRow("the CPU is no GPU") << twoPlatforms() << "Gamma" << 0 << 2 << "Alpha" << 1;
        QTest::newRow("no GPU: cleared") << description({{device(0, "Gamma", false)}}) << "Gamma" << 0 << 0 << ""
                                         << -1;
        // The search goes on past a platform without devices. What is stored is Beta's device
        // number 100, not its position 0.
        QTest::newRow("second platform only")
            << description({{}, {device(100, "Beta", true)}}) << "" << -1 << 1 << "Beta" << 100;
    }
    void numGpuRepairsTheSelection()
    {
        QFETCH(QVariantMap, devices);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QString, newName);
        QFETCH(int, newIndex);
        feed(devices);
        store(true, name, index);
        GpuselectDialog dialog;
        // numGpu() does more than count: it also settles which GPU is selected, keeping the stored
        // one if it is still there and otherwise taking the first. The dialog holds this choice
        // until writeConfig().
        QCOMPARE(dialog.numGpu(), count);
        QCOMPARE(radios(dialog).size(), count);
        // Nothing reaches the settings before writeConfig().
        QCOMPARE(stored(), qMakePair(name, index));
        dialog.writeConfig();
        CoConfigStore::instance()->flush();
        QCOMPARE(stored(), qMakePair(newName, newIndex));
    }

    // Only GPUs are offered, by name, and nothing is checked before select().
    void selectChecksTheSelectedGpu()
    {
        feed(twoPlatforms());
        GpuselectDialog dialog;
        const QList<QRadioButton *> buttons = radios(dialog);
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->text(), QStringLiteral("Alpha"));
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("Beta"));
        QVERIFY(!buttons.at(0)->isChecked() && !buttons.at(1)->isChecked());

        // With nothing stored, numGpu() settles on the first GPU, Alpha, and select() then checks
        // its button. Counting alone changes no button.
        dialog.numGpu();
        dialog.select();
        QVERIFY(buttons.at(0)->isChecked());
        QVERIFY(!buttons.at(1)->isChecked());

        store(true, "Beta", 100);
        // A new dialog is made after the settings have changed, so Beta is checked because it was
        // stored and not through a click.
        GpuselectDialog second;
        second.numGpu();
        second.select();
        QVERIFY(!radios(second).at(0)->isChecked());
        QVERIFY(radios(second).at(1)->isChecked());
    }

    void onChangedTakesTheSendersDevice()
    {
        feed(twoPlatforms());
        GpuselectDialog dialog;
        QCOMPARE(dialog.numGpu(), 2);
        dialog.select();
        // click() sends the button's signals as a user's click does. The dialog starts with Alpha,
        // so a stored Beta with number 100 can only come from the button clicked.
        radios(dialog).at(1)->click();
        dialog.writeConfig();
        QCOMPARE(stored(), qMakePair(QStringLiteral("Beta"), 100));
        // Going back to Alpha shows that a later click replaces the earlier one and that
        // writeConfig() can be called again on the same dialog.
        radios(dialog).at(0)->click();
        dialog.writeConfig();
        QCOMPARE(stored(), qMakePair(QStringLiteral("Alpha"), 1));
    }

    // The Help button and the preferences' GPU link open the information without
    // blocking; it goes when closed.
    void informationOpensWithoutBlocking()
    {
        feed(twoPlatforms());
        GpuselectDialog select;
        QCOMPARE(select.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help)->text(),
                 QStringLiteral("GPU Information"));
        // If the information ran its own event loop, as exec() does, this click would not return
        // and the test would hang here.
        select.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help)->click();

        PreferencesDialog preferences;
        auto *link = LvTest::child<CoIconButton>(&preferences, "gpuInfoLink");
        QCOMPARE(link->text(), QStringLiteral("GPU:"));
        link->click();

        // The casts give the braced list one element type. Both information dialogs are open by
        // now, and each is looked up below the dialog that opened it.
        for (QDialog *parent : {static_cast<QDialog *>(&select), static_cast<QDialog *>(&preferences)}) {
            // A QPointer turns null when its object is deleted, which the wait below relies on; a
            // plain pointer would be left dangling.
            QPointer<GpuinfoDialog> info = parent->findChild<GpuinfoDialog *>();
            QVERIFY(info);
            QVERIFY(info->isVisible());
            QVERIFY(info->testAttribute(Qt::WA_DeleteOnClose));
            QCOMPARE(info->windowTitle(), QStringLiteral("GPU Information"));
            QVERIFY(shownText(*info).contains("Alpha"));
            info->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
            // Closing a dialog with WA_DeleteOnClose only posts its deletion. The deferred delete
            // events are sent by hand, so that the dialog goes while the test function is still
            // running.
            QVERIFY(LvTest::waitFor([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return info.isNull();
            }));
        }
    }

    // This machine's drivers (pocl, a CPU device): the device is listed, but no GPU
    // is offered outside developer testing mode, which also adds the extensions.
    void machineDrivers()
    {
        // No feed() comes first, so the devices are those the machine's drivers report.
        GpuinfoDialog info;
        const QString text = shownText(info);
        QVERIFY2(text.contains("#Device : 0"), "no OpenCL device: install pocl (scripts/deps)");
        // In plain text the two cells of a row are parted by white space whose kind depends on the
        // layout, hence the pattern instead of a fixed string.
        QVERIFY(text.contains(QRegularExpression("DEVICE TYPE:\\s+CPU")));
        QVERIFY(text.contains(QRegularExpression("DEVICE VERSION:\\s+OpenCL .*PoCL")));
        // init() has turned acceleration off, so the device listed is not marked.
        QVERIFY(text.contains("Selected device : none"));
        QVERIFY(!text.contains("EXTENSIONS"));
        GpuselectDialog select;
        QCOMPARE(select.numGpu(), 0);
        QVERIFY(radios(select).isEmpty());

        // The mode is set before a new dialog is made for the description; cleanup() turns it off
        // again.
        CoSettings::setTesting(true);
        QVERIFY(GpuinfoDialog().makeDescription().contains("EXTENSIONS"));
    }
};

LV_TEST_CLASS(TstGpuDialogs)
#include "tst_gpudialogs.moc"
