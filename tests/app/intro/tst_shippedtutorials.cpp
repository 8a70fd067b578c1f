// The tutorial folder as shipped: every thumbnail of the lists has its tutorial in
// the column, in the same order; every image an entry names can be read; every
// text reference has an English text; both themes have the entry buttons.
#include "IntroFixture.h"

#include "CoResource.h"
#include "TutorialContentFrame.h"
#include "TutorialContentItem.h"
#include "TutorialListWidget.h"

#include <QRegularExpression>

// Works on the real tutorial folder instead of generated data, so a failure usually points at a
// content mistake. The messages therefore carry the name, key or file concerned. initTestCase()
// selects the folder first and then reads the parsed map that the list test walks.
class TstShippedTutorials : public QObject
{
    Q_OBJECT

    QVariantMap mFile;
    QString mFolder;

private Q_SLOTS:
    void initTestCase()
    {
        mFolder = TutorialResource::defaultResourcePath();
        IntroFixture::useFolder(mFolder);
        mFile = TutorialResource::instance()->resourceMap();
        // An empty map would leave the loops below with nothing to check, so it stops the run here
        // and prints the folder.
        QVERIFY2(!mFile.isEmpty(), qPrintable(mFolder));
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
        CoLanguage::load(QStringLiteral("en"));
    }

    // Walks groups and rows in display order, collecting the names, and then expects the column to
    // hold the same names in the same order.
    void listsMatchTheColumn()
    {
        const QVariantMap definitions = mFile.value("list").toMap();
        int rows = 0;
        QStringList names;
        for (const QVariant &group : mFile.value("display").toList()) {
            const QVariantMap map = group.toMap();
            QVERIFY(!map.value("name").toString().isEmpty());
            TutorialListWidget list(map.value("name").toString());
            const QVariantList groupRows = map.value("list").toList();
            QCOMPARE(list.count(), groupRows.size());
            for (int i = 0; i < groupRows.size(); ++i) {
                const QVariantList row = groupRows.at(i).toList();
                // The column makes no entry for a row with a single cell or without a definition,
                // so either would shift all later thumbnails against their entries.
                QVERIFY(row.size() >= 2);
                const QVariantMap definition = definitions.value(row.at(0).toString()).toMap();
                QVERIFY2(!definition.isEmpty(), qPrintable(row.at(0).toString()));
                names << definition.value("name").toString();
                // The thumbnail is there, at the size the list asks for.
                const QImage thumb(list.item(i).value("path").toString());
                // A file that is missing or unreadable gives a null image of size 0 x 0, so this
                // covers its existence as well.
                QCOMPARE(thumb.size(), QSize(120, 120));
            }
            rows += groupRows.size();
        }
        // Catches definitions that no row uses: with 12 definitions and 11 rows the counts differ.
        QCOMPARE(definitions.size(), rows);
        QWidget area;
        TutorialContentFrame column(&area);
        // rows counts every row whatever its platform, so a row or group that the column filters
        // out fails here.
        QCOMPARE(column.items().size(), rows);
        for (int i = 0; i < rows; ++i)
            QCOMPARE(column.items().at(i)->name(), names.at(i));
    }

    void entriesNameImagesThatExist()
    {
        QWidget area;
        TutorialContentFrame column(&area);
        for (TutorialContentItem *item : column.items()) {
            QVERIFY2(item->frames().size() >= 2 && item->frames().size() <= 5, qPrintable(item->name()));
            QVERIFY(!item->helpId().isEmpty());
            for (const QVariant &frame : item->frames()) {
                const QVariantMap map = frame.toMap();
                QStringList images;
                // "images" is either one name or a list of maps that each have a "name". toList()
                // on a string is empty, so just one of the two branches below adds names.
                const QVariant value = map.value("images");
                if (value.userType() == QMetaType::QString)
                    images << value.toString();
                for (const QVariant &element : value.toList())
                    images << element.toMap().value("name").toString();
                if (map.contains("spots"))
                    images << map.value("spots").toMap().value("name").toString();
                for (const QString &name : images) {
                    // Both the plain and the dense picture must be present; the load afterwards
                    // shows that the picture can also be decoded.
                    QVERIFY2(QFileInfo::exists(mFolder + "/" + name + ".png"), qPrintable(name));
                    QVERIFY2(QFileInfo::exists(mFolder + "/" + name + "@2x.png"), qPrintable(name));
                    QVERIFY2(!TutorialResource::instance()->loadImage(name, false).isNull(), qPrintable(name));
                }
            }
        }
        // The screencast button has a picture for each pointer state. The location button has only
        // the plain one, which an image button shows in every state when there is no other.
        for (const char *theme : {"basic", "darkgray"})
            for (const char *file : {"tutorial_screencast_nor", "tutorial_screencast_hov", "tutorial_screencast_pre",
                                     "tutorial_location"})
                QVERIFY2(QFileInfo::exists(mFolder + "/" + theme + "/" + file + ".png"), file);
    }

    void everyReferenceHasEnglishText()
    {
        // Reads the raw text rather than the parsed map, so references are found in whatever field
        // they stand.
        QFile file(mFolder + "/tutorial.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Captures the key between two dollar signs, for example Some_Key from "$Some_Key$".
        // Excluding the quote keeps a match from running out of one JSON string into the next.
        const QRegularExpression reference(QStringLiteral("\\$([^$\"]+)\\$"));
        int count = 0;
        for (auto m = reference.globalMatch(text); m.hasNext(); ++count) {
            const QString key = m.next().captured(1);
            QVERIFY2(!CoLanguage::englishValue(key).isEmpty(), qPrintable(key));
        }
        // Without a single match the loop would pass without checking anything.
        QVERIFY(count > 0);
    }
};

LV_TEST_CLASS(TstShippedTutorials)
#include "tst_shippedtutorials.moc"
