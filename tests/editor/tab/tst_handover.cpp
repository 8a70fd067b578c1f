// The editor-only window's result: the harness plays the photo library that hands a
// copy (or a file to edit in place) over and waits for the result when the window
// closes.
#include "EditorTabDoubles.h"

#include "HistoryManager.h"

#include <QDir>
#include <QMessageBox>

#include <cstdio>

using namespace EditorTest;

namespace {
// The largest entry of the first quantisation table of a JPEG file: 12 for the
// standard tables at quality 95 (15 at 94, 10 at 96); -1 without a table.
int largestLumaStep(const QByteArray &jpeg)
{
    const int marker = jpeg.indexOf(QByteArray("\xff\xdb", 2));
    if (marker < 0 || marker + 5 + 64 > jpeg.size())
        return -1;
    int largest = 0;
    for (int i = 0; i < 64; ++i)
        largest = qMax(largest, int(quint8(jpeg.at(marker + 5 + i))));
    return largest;
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The window as the photo library opens it, with the handed-over file loaded.
struct HandOver
{
    HandOver(const QString &path, bool inPlace)
    {
        w.tab->setExtensionMode(true);
        w.tab->setExtensionOverwrite(inPlace);
        w.tab->loadImage(path);
        loaded = LvTest::waitFor([&] { return !w.area()->qImage().isNull(); });
    }
    ModeSlots modes;
    Window w;
    bool loaded = false;
};
} // namespace

class TstHandOver : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    int mCount = 0;

    // A fresh folder holding one handed-over file.
    QString handOverFile(const QString &name, const char *format)
    {
        const QString dir = mDir + QString("/case%1").arg(++mCount);
        QDir().mkpath(dir);
        picture(10, QSize(60, 40)).save(dir + "/" + name, format);
        return dir + "/" + name;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadTexts());
        mDir = LvTest::newTempDir(mHolder);
    }

    void unchangedWritesNothing()
    {
        const QString copy = handOverFile("20240101120000.lvqext", "PNG");
        HandOver h(copy, false);
        QVERIFY(h.loaded);
        QVERIFY(h.w.tab->saveImageOnExtensionClose());
        QCOMPARE(entries(QFileInfo(copy).absolutePath()), QStringList({"20240101120000.lvqext"}));
    }

    void changedCopyBecomesAJpegBesideIt()
    {
        const QString copy = handOverFile("20240101120000.lvqext", "PNG");
        HandOver h(copy, false);
        QVERIFY(h.loaded);
        h.w.mode(0)->run(100, 0);
        QVERIFY(h.w.tab->saveImageOnExtensionClose());
        const QString result = copy + ".jpg";
        QCOMPARE(entries(QFileInfo(copy).absolutePath()), QStringList({"20240101120000.lvqext.jpg"}));
        const QByteArray bytes = LvTest::readFile(result);
        QVERIFY(bytes.startsWith("\xff\xd8"));
        QCOMPARE(largestLumaStep(bytes), 12);
        QVERIFY(qAbs(qRed(QImage(result).pixel(30, 20)) - 110) < 6);
        QVERIFY(h.w.area()->historyManager()->isSaved());
    }

    void failedResultKeepsTheCopy_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("result name taken") << true;
        QTest::newRow("write fails") << false;
    }

    void failedResultKeepsTheCopy()
    {
        QFETCH(bool, taken);
        const QString copy = handOverFile("20240101120000.lvqext", "PNG");
        const QByteArray copyBytes = LvTest::readFile(copy);
        const QString dir = QFileInfo(copy).absolutePath();
        if (taken)
            QVERIFY(LvTest::writeFile(copy + ".jpg", "somebody else's file"));
        HandOver h(copy, false);
        QVERIFY(h.loaded);
        h.w.mode(0)->run(100, 0);

        QString text;
        answerBox(QMessageBox::Ok, &text);
        bool closes = true;
        {
            LvTest::FileSizeLimit limit(taken ? (quint64(1) << 40) : 200);
            QVERIFY(limit.isSet());
            closes = h.w.tab->saveImageOnExtensionClose();
        }
        QVERIFY(!closes);
        // Which file, and why.
        QCOMPARE(text, QObject::tr("error/notsaved")
                           .arg("20240101120000.lvqext.jpg", QObject::tr(taken ? "error/nametaken" : "error/nospace")));
        QCOMPARE(LvTest::readFile(copy), copyBytes);
        if (taken) {
            QCOMPARE(LvTest::readFile(copy + ".jpg"), QByteArray("somebody else's file"));
            QCOMPARE(entries(dir), QStringList({"20240101120000.lvqext", "20240101120000.lvqext.jpg"}));
        } else {
            QCOMPARE(entries(dir), QStringList({"20240101120000.lvqext"}));
        }
        // The edit stays unsaved, so the next close tries again.
        QVERIFY(!h.w.area()->historyManager()->isSaved());
        if (taken) {
            QVERIFY(QFile::remove(copy + ".jpg"));
            QVERIFY(h.w.tab->saveImageOnExtensionClose());
            QCOMPARE(entries(dir), QStringList({"20240101120000.lvqext.jpg"}));
        }
    }

    void onlyAPlainCopyIsDeleted()
    {
        // A copy that is a link to a file elsewhere: the result is written, the link
        // and what it points to stay.
        const QString target = handOverFile("elsewhere.png", "PNG");
        const QString dir = mDir + "/linked";
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QFile::link(target, dir + "/20240101120000.lvqext"));
        HandOver h(dir + "/20240101120000.lvqext", false);
        QVERIFY(h.loaded);
        h.w.mode(0)->run(100, 0);
        QVERIFY(h.w.tab->saveImageOnExtensionClose());
        QCOMPARE(entries(dir), QStringList({"20240101120000.lvqext", "20240101120000.lvqext.jpg"}));
        QVERIFY(QFile::exists(target));
    }

    // A copy that another file took the place of since it was opened (renamed onto
    // its name, as anyone may in a folder open to all): the result is written, and
    // that file stays; only the copy the editor read is removed.
    void onlyTheCopyReadIsDeleted()
    {
        const QString copy = handOverFile("20240101120000.lvqext", "PNG");
        const QString dir = QFileInfo(copy).absolutePath();
        HandOver h(copy, false);
        QVERIFY(h.loaded);
        h.w.mode(0)->run(100, 0);
        QVERIFY(LvTest::writeFile(dir + "/other", "another file"));
        QVERIFY(::rename(QFile::encodeName(dir + "/other").constData(), QFile::encodeName(copy).constData()) == 0);
        QVERIFY(h.w.tab->saveImageOnExtensionClose());
        QCOMPARE(entries(dir), QStringList({"20240101120000.lvqext", "20240101120000.lvqext.jpg"}));
        QCOMPARE(LvTest::readFile(copy), QByteArray("another file"));
    }

    void inPlaceKeepsTheNameAndAWritableFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("PNG stays PNG") << "photo.png" << QByteArray("\x89PNG");
        // A format that is read but not written becomes a JPEG under the same name.
        QTest::newRow("SVG becomes JPEG") << "drawing.svg" << QByteArray("\xff\xd8");
    }

    void inPlaceKeepsTheNameAndAWritableFormat()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, magic);
        const QString dir = mDir + QString("/case%1").arg(++mCount);
        QDir().mkpath(dir);
        const QString path = dir + "/" + name;
        if (name.endsWith(".svg"))
            QVERIFY(LvTest::writeFile(path, "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='40'>"
                                            "<rect width='60' height='40' fill='rgb(10,40,90)'/></svg>"));
        else
            QVERIFY(picture(10, QSize(60, 40)).save(path, "PNG"));
        HandOver h(path, true);
        QVERIFY(h.loaded);
        h.w.mode(0)->run(100, 0);
        QVERIFY(h.w.tab->saveImageOnExtensionClose());
        QCOMPARE(entries(dir), QStringList({name}));
        QVERIFY(LvTest::readFile(path).startsWith(magic));
        const QImage written = QImage::fromData(LvTest::readFile(path));
        QCOMPARE(written.size(), QSize(60, 40));
        QVERIFY(qAbs(qRed(written.pixel(30, 20)) - 110) < 6);
    }
};

LV_TEST_CLASS(TstHandOver)
#include "tst_handover.moc"
