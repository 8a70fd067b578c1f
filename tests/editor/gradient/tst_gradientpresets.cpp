// The gradient presets of the built bundle, read as the gradient buttons read them:
// every file of the three preset folders gives named gradients whose stops the
// renderers can draw.
#include "LvTest.h"

#include "CoResource.h"
#include "GrdParser.h"

#include <QDir>

class TstGradientPresets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath())); }

    void folders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("gradient fill and map") << "://res/filter/grd";
        QTest::newRow("object fills") << ":/res/object/grd/poly";
        QTest::newRow("single-colour object fills") << ":/res/object/grd/mono";
    }
    void folders()
    {
        QFETCH(QString, folder);
        const QDir dir(CoResource::path(folder));
        const QStringList files = dir.entryList({QStringLiteral("*.grd")}, QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable(folder));
        QSet<QString> names;
        for (const QString &file : files) {
            GradientEngine::GrdParser parser(dir.filePath(file));
            QVERIFY(parser.headerParse());
            QVERIFY2(parser.numGradient() > 0, qPrintable(file));
            for (int i = 0; i < parser.numGradient(); ++i) {
                QString name;
                vSliderHandle colors, opacities;
                QVERIFY(parser.getStops(i, name, colors, opacities));
                const QString where = file + QLatin1Char(' ') + QString::number(i) + QLatin1Char(' ') + name;
                QVERIFY2(!name.isEmpty() && !names.contains(name), qPrintable(where));
                names.insert(name);
                // Both lists cover the whole line, in order, and every colour is one.
                for (const vSliderHandle &stops : {colors, opacities}) {
                    QVERIFY2(!stops.isEmpty(), qPrintable(where));
                    QCOMPARE(stops.first().location, 0.0f);
                    QCOMPARE(stops.last().location, 100.0f);
                    for (int s = 0; s < stops.size(); ++s) {
                        QVERIFY2(stops.at(s).color.isValid(), qPrintable(where));
                        QVERIFY2(s == 0 || stops.at(s).location > stops.at(s - 1).location, qPrintable(where));
                    }
                }
                QVERIFY2(colors.size() >= 2, qPrintable(where));
            }
        }
    }
};

LV_TEST_CLASS(TstGradientPresets)
#include "tst_gradientpresets.moc"
