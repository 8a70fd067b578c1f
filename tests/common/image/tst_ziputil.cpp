#include "LvTest.h"

#include "ZipUtil.h"

#include <QFile>

namespace {
// Writes an archive with the given entries through libzip directly.
bool makeArchive(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int code = 0;
    ZipArchive zip(zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!zip)
        return false;
    for (const auto &e : entries) {
        zip_source_t *src = zip_source_buffer(zip.get(), e.second.constData(), zip_uint64_t(e.second.size()), 0);
        if (!src || zip_file_add(zip.get(), e.first.constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            return false;
        }
    }
    return zip.close();
}
} // namespace

class TstZipUtil : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mPath;

private Q_SLOTS:
    void initTestCase()
    {
        mPath = mDir.path() + QStringLiteral("/fotó ü.zip");
        QVERIFY(makeArchive(mPath, {{"a.txt", "hello"}, {"empty", ""}, {"Bild/ä.bin", QByteArray(70000, 'z')}}));
    }

    void readByName()
    {
        int code = -1;
        ZipArchive zip(zip_open_qt(mPath, ZIP_RDONLY, &code));
        QVERIFY(zip);
        QByteArray out("old");
        QVERIFY(zip_fread_qt(zip.get(), "a.txt", &out));
        QCOMPARE(out, QByteArray("hello"));
        QVERIFY(zip_fread_qt(zip.get(), QStringLiteral("Bild/ä.bin"), &out));
        QCOMPARE(out, QByteArray(70000, 'z'));

        out = "old";
        QVERIFY(zip_fread_qt(zip.get(), "empty", &out));
        QVERIFY(out.isEmpty());

        out = "old";
        QVERIFY(!zip_fread_qt(zip.get(), "missing", &out));
        QVERIFY(out.isEmpty());
        out = "old";
        QVERIFY(!zip_fread_qt(zip.get(), "A.TXT", &out));
        QVERIFY(out.isEmpty());
    }

    void readByIndex()
    {
        ZipArchive zip(zip_open_qt(mPath, ZIP_RDONLY, nullptr));
        QVERIFY(zip);
        QCOMPARE(zip_get_num_entries(zip.get(), 0), zip_int64_t(3));
        QString name;
        QByteArray out;
        QVERIFY(zip_fread_index_qt(zip.get(), 2, &name, &out));
        QCOMPARE(name, QStringLiteral("Bild/ä.bin"));
        QCOMPARE(out.size(), 70000);
        QVERIFY(zip_fread_index_qt(zip.get(), 1, &name, &out));
        QCOMPARE(name, QStringLiteral("empty"));
        QVERIFY(out.isEmpty());

        name = "x";
        out = "x";
        QVERIFY(!zip_fread_index_qt(zip.get(), 3, &name, &out));
        QVERIFY(name.isNull());
        QVERIFY(out.isEmpty());
    }

    void missingArchive()
    {
        int code = 0;
        QVERIFY(!zip_open_qt(mDir.path() + "/none.zip", ZIP_RDONLY, &code));
        QCOMPARE(code, ZIP_ER_NOENT);
        QVERIFY(!zip_open_qt(mDir.path() + "/none.zip", ZIP_RDONLY, nullptr));
    }

    void discardLeavesTheFile()
    {
        const QString path = mDir.path() + "/keep.zip";
        QVERIFY(makeArchive(path, {{"x", "1"}}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        {
            ZipArchive zip(zip_open_qt(path, ZIP_CREATE | ZIP_TRUNCATE, nullptr));
            QVERIFY(zip);
            // dropped without close: the truncation never happens
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
};

LV_TEST_CLASS(TstZipUtil)
#include "tst_ziputil.moc"
