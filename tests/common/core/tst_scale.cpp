// The scale factor as the screens report it, and the "@2x" choice it drives. The
// test runs itself again with the screens scaled by 2, which only an environment
// variable read at start-up can do.
#include "LvTest.h"

#include "CoResource.h"
#include "CoSys.h"

// Each slot belongs to one side of the re-run: the parent checks the plain scale and starts the
// child, and the child does the checks at scale 2. LV_SCALE_CHILD tells them apart and keeps the
// child from starting another one.
class TstScale : public QObject
{
    Q_OBJECT

    static bool isChild() { return qEnvironmentVariableIsSet("LV_SCALE_CHILD"); }

private Q_SLOTS:
    void unscaledScreens()
    {
        if (isChild())
            QSKIP("runs in the parent");
        QCOMPARE(CoSys::scaleFactor(nullptr), 1.0);
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        QCOMPARE(CoResource::path(":/res/themes/basic/checkbox_sel.png"),
                 QStringLiteral(":/res/themes/basic/checkbox_sel.png"));
    }

    void doubleDensityScreens()
    {
        if (!isChild()) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("LV_SCALE_CHILD", "1");
            env.insert("QT_SCALE_FACTOR", "2");
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The arguments limit the child to this one slot, which then takes the branch below
            // the if.
            child.start(QCoreApplication::applicationFilePath(), {"scale", "doubleDensityScreens"});
            QVERIFY(child.waitForFinished(60000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitCode() == 0, output.constData());
            // An exit code of 0 does not prove that the slot ran, since a skipped test also ends
            // with 0; the PASS line does.
            QVERIFY2(output.contains("PASS   : TstScale::doubleDensityScreens()"), output.constData());
            return;
        }
        QCOMPARE(CoSys::scaleFactor(nullptr), 2.0);
        QWidget widget;
        QCOMPARE(CoSys::scaleFactor(&widget), 2.0); // no window yet: the screens decide
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(CoSys::scaleFactor(&widget), 2.0);

        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        QCOMPARE(CoResource::path(":/res/themes/basic/checkbox_sel.png"),
                 QStringLiteral(":/res/themes/basic/checkbox_sel@2x.png"));
        QCOMPARE(CoResource::themePath("checkbox_sel.png"), QStringLiteral(":/res/themes/basic/checkbox_sel@2x.png"));
        // The switch overrides the screens: the scale is still 2, yet the plain name comes back.
        // This runs last and in the child, so the parent's setting is untouched.
        CoResource::setHdpiUsage(false);
        QCOMPARE(CoResource::themePath("checkbox_sel.png"), QStringLiteral(":/res/themes/basic/checkbox_sel.png"));
    }
};

LV_TEST_CLASS(TstScale)
#include "tst_scale.moc"
