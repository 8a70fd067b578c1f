/*
 * Compares CoStandardPaths with Qt's own locations outside a sandbox, with Pictures as a symbolic
 * link, and with the sandbox switched on. The last two tests put the link at the toolkit's
 * Pictures location themselves and remove it at the end, because the link test needs that place to
 * be free when it starts. The sandbox switch is shared state, so it is turned off after every
 * test.
 */
#include "LvTest.h"

#include "CoSandbox.h"
#include "CoStandardPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

class TstStandardPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { CoSandbox::setEnabledForTesting(false); }

    void notSandboxedUsesToolkitLocations()
    {
        QCOMPARE(CoStandardPaths::home(), QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
        QCOMPARE(CoStandardPaths::documents(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QVERIFY(CoStandardPaths::data().endsWith(QStringLiteral("/LumivandraX")));
        QVERIFY(!CoStandardPaths::data().endsWith('/'));
    }

    void linksResolvedOnlyWhereTheyExist()
    {
        // The temporary home holds no Pictures folder: it comes back as the toolkit says.
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(!QFileInfo::exists(pictures));
        QCOMPARE(CoStandardPaths::pictures(), pictures);

        QTemporaryDir dir;
        const QString real = dir.path() + "/real";
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(real, pictures));
        QCOMPARE(CoStandardPaths::pictures(), real);
        // Removes the link itself, not the folder it points to.
        QFile::remove(pictures);
    }

    void sandboxedDerivesFromPictures()
    {
        QTemporaryDir dir;
        const QString realHome = dir.path() + "/u";
        QVERIFY(QDir().mkpath(realHome + "/Pictures"));
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(QFile::link(realHome + "/Pictures", pictures));
        CoSandbox::setEnabledForTesting(true);
        // The link leads to <dir>/u/Pictures, so home is that target's parent, <dir>/u. Documents
        // is then derived from home, although no such folder was made.
        QCOMPARE(CoStandardPaths::home(), realHome);
        QCOMPARE(CoStandardPaths::documents(), realHome + "/Documents");
        QFile::remove(pictures);
    }
};

LV_TEST_CLASS(TstStandardPaths)
#include "tst_standardpaths.moc"
