// The 3D LUT tool in an editor tab, opened by its tool id: drops, the hald box and
// saving the table of a Hald result.
#include <QAbstractButton>

#include "EditorTabDoubles.h"

#include "EditorProperty3Dlut.h"
#include "EditorPropertyBox.h"
#include "CoIconButton.h"
#include "Lut3D.h"
#include "SaveUtils.h"
#include "../kernels/KernelHarness.h"

#include <QCheckBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using namespace EditorTest;

namespace {

struct EditorLutpanel
{
    explicit EditorLutpanel(const QImage &photo = picture(120)) { window.open(photo); }
    EditorProperty3Dlut *open()
    {
        window.area()->propertyBox()->showPropertyWidget(QStringLiteral("3Dlut"));
        return qobject_cast<EditorProperty3Dlut *>(window.area()->propertyBox()->currentWidget());
    }
    ModeSlots modes;
    Window window;
};

// A negative table written as a cube file under name in dir.
QString negativeCube(const QString &dir, const QString &name)
{
    Lut3D table;
    table.reset(17);
    table.negative();
    const QString path = dir + QLatin1Char('/') + name;
    return table.writeCube(path, 17) ? path : QString();
}

// Drags or drops urls on the panel; whether the event was accepted.
bool deliver(QWidget *panel, const QList<QUrl> &urls, bool drop)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = panel->rect().center();
    if (drop) {
        // As a drag does: enter first, so that the panel is the drop target.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &enter);
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        QCoreApplication::sendEvent(panel, &event);
        return event.isAccepted();
    }
    QDragEnterEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    QCoreApplication::sendEvent(panel, &event);
    return event.isAccepted();
}

} // namespace

class TstLutPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void suffixes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        for (const char *n : {"a.cube", "LOOK.CUBE", "b.3dl", "c.dat", "d.m3d", "e.MGA", "f.look"})
            QTest::newRow(n) << QString::fromLatin1(n) << true;
        for (const char *n : {"a.png", "cube", "a.cube.png", "a."})
            QTest::newRow(n) << QString::fromLatin1(n) << false;
    }
    void suffixes()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(EditorProperty3Dlut::isLutFile("/tmp/x/" + name), accepted);
    }

    // A PNG then a cube file: the drag is refused (its first URL is no table), the
    // drop applies the cube file.
    void dropTakesTheFirstTableFile()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        const QString cube = negativeCube(dir, "LOOK.CUBE");
        QVERIFY(!cube.isEmpty());
        EditorLutpanel e;
        EditorProperty3Dlut *tool = e.open();
        QVERIFY(tool);
        QVERIFY(LvTest::waitFor([&] { return !tool->currentImage().isNull(); }));
        const QImage before = tool->currentImage();
        const QList<QUrl> pair{QUrl::fromLocalFile(dir + "/a.png"), QUrl::fromLocalFile(cube)};
        QVERIFY(!deliver(tool, pair, false));
        QVERIFY(deliver(tool, {QUrl::fromLocalFile(cube)}, false));
        QVERIFY(deliver(tool, pair, true));
        QCOMPARE(tool->lutPath(), cube);
        QVERIFY(LvTest::waitFor([&] {
            const QImage now = tool->currentImage();
            return !now.isNull() && qAbs(255 - qRed(before.pixel(7, 7)) - qRed(now.pixel(7, 7))) <= 1;
        }));
        QVERIFY(!deliver(tool, {QUrl::fromLocalFile(dir + "/a.png")}, true));
        QCOMPARE(tool->lutPath(), cube);
    }

    // A file that cannot be read keeps the photo and says so, and why.
    void unreadableFileIsReported()
    {
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        QVERIFY(LvTest::writeFile(dir + "/bad.cube", "not a table"));
        EditorLutpanel e;
        EditorProperty3Dlut *tool = e.open();
        QVERIFY(tool);
        QVERIFY(LvTest::waitFor([&] { return !tool->currentImage().isNull(); }));
        const QImage before = tool->currentImage();
        QVERIFY(deliver(tool, {QUrl::fromLocalFile(dir + "/bad.cube")}, true));
        QVERIFY(toastShows(EditorProperty3Dlut::tr("load/failed")
                           + QStringLiteral(": the file names no LUT_3D_SIZE or LUT_1D_SIZE")));
        QVERIFY(KernelHarness::firstDifference(tool->currentImage(), before).isEmpty());
    }

    // The hald box: the identity Hald image as the preview, saving enabled; the
    // save names by filter, and a name typed with the other kind's extension is of
    // that kind.
    void haldBoxAndSaving_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("cube keeps .CUBE") << "x.CUBE" << "Cube (*.cube)" << "x.CUBE";
        QTest::newRow("cube appends") << "x" << "Cube (*.cube)" << "x.cube";
        QTest::newRow("3dl chosen, .cube typed") << "x.cube" << "3dl (*.3dl)" << "x.cube";
        QTest::newRow("cube chosen, .3dl typed") << "x.3dl" << "Cube (*.cube)" << "x.3dl";
        QTest::newRow("3dl keeps .3DL") << "y.3DL" << "3dl (*.3dl)" << "y.3DL";
    }
    void haldBoxAndSaving()
    {
        QFETCH(QString, answer);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QTemporaryDir holder;
        const QString dir = LvTest::newTempDir(holder);
        EditorLutpanel e;
        EditorProperty3Dlut *tool = e.open();
        QVERIFY(tool);
        QVERIFY(LvTest::waitFor([&] { return !tool->currentImage().isNull(); }));
        QVERIFY(!tool->saveButton()->isEnabled());
        tool->haldBox()->click();
        QVERIFY(tool->saveButton()->isEnabled());
        QVERIFY(LvTest::waitFor([&] { return tool->currentImage().size() == QSize(512, 512); }));
        QVERIFY(KernelHarness::firstDifference(tool->currentImage(), Lut3D::generateHaldImage()).isEmpty());
        QString startFolder;
        SaveUtils::setSaveDialogForTesting([&](SaveUtils::SaveDialogRequest &request) {
            startFolder = request.path;
            if (request.caption != "test.cube" || request.filter != "Cube (*.cube);;3dl (*.3dl)")
                return QString();
            request.selectedFilter = filter;
            return dir + "/" + answer;
        });
        tool->saveButton()->click();
        SaveUtils::setSaveDialogForTesting(nullptr);
        QVERIFY(QFileInfo::exists(dir + "/" + written));
        Lut3D back;
        QVERIFY(back.load(dir + "/" + written));
        QCOMPARE(back.getLutsize(), written.endsWith(".3dl", Qt::CaseInsensitive) ? 17 : 32);
        // An identity table: a colour maps to itself.
        QCOMPARE(back.getValue(0xff804020u), 0xff804020u);
        QVERIFY(!startFolder.isEmpty());
    }
};

LV_TEST_CLASS(TstLutPanel)
#include "tst_lutpanel.moc"
