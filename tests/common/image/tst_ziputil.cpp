/*
 * Checks reading and replacing zip archives on real files in a temporary directory. The input
 * archives are built by makeArchive through plain libzip, so the reading tests do not rest on
 * zip_write_qt. The two read tests share the archive that initTestCase creates; the tests that
 * write make their own files and do not depend on order. The write tests install a sync handler
 * through FS and take it out again before their first comparison on the result.
 */
#include "LvTest.h"

#include "FS.h"
#include "ZipUtil.h"

#include <QDir>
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
        // The final 0 leaves ownership of the bytes with the caller. libzip reads them only when
        // the archive is closed, so the entries must stay alive and unchanged until zip.close()
        // returns.
        zip_source_t *src = zip_source_buffer(zip.get(), e.second.constData(), zip_uint64_t(e.second.size()), 0);
        // A successful zip_file_add takes over the source. After a failure it still belongs to the
        // caller and has to be freed here; freeing a null source does nothing.
        if (!src || zip_file_add(zip.get(), e.first.constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            return false;
        }
    }
    // libzip writes the file while closing, so errors such as a full disk show up here and not
    // when entries are added.
    return zip.close();
}
} // namespace

class TstZipUtil : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mPath;

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails.
    void initTestCase()
    {
        mPath = mDir.path() + QStringLiteral("/fotó ü.zip");
        // readByIndex relies on this order: a.txt is entry 0, empty is 1 and Bild/ä.bin is 2.
        QVERIFY(makeArchive(mPath, {{"a.txt", "hello"}, {"empty", ""}, {"Bild/ä.bin", QByteArray(70000, 'z')}}));
    }

    void readByName()
    {
        int code = -1;
        ZipArchive zip(zip_open_qt(mPath, ZIP_RDONLY, &code));
        QVERIFY(zip);
        // Filled beforehand to show that a read replaces the old content and does not append to
        // it.
        QByteArray out("old");
        QVERIFY(zip_fread_qt(zip.get(), "a.txt", &out));
        QCOMPARE(out, QByteArray("hello"));
        QVERIFY(zip_fread_qt(zip.get(), QStringLiteral("Bild/ä.bin"), &out));
        QCOMPARE(out, QByteArray(70000, 'z'));

        out = "old";
        QVERIFY(zip_fread_qt(zip.get(), "empty", &out));
        QVERIFY(out.isEmpty());

        out = "old";
        // A failed read clears the output too, so the caller cannot mistake stale bytes for the
        // entry.
        QVERIFY(!zip_fread_qt(zip.get(), "missing", &out));
        QVERIFY(out.isEmpty());
        out = "old";
        // Names are matched case-sensitively: A.TXT does not find a.txt.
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
        // With three entries, index 3 is one past the end. The name comes back null, not just
        // empty.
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

    // An archive written in place of a file goes to the disk before it takes the
    // file's name, and keeps the file's mode: while it is synced, the file still holds
    // the old archive whole.
    void writtenArchiveIsSyncedBeforeItReplaces()
    {
        // A directory of its own lets the listing at the end show exactly what the write left
        // behind.
        QVERIFY(QDir().mkpath(mDir.path() + "/write"));
        const QString path = mDir.path() + "/write/p.zip";
        QVERIFY(makeArchive(path, {{"old", "before"}}));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QByteArray synced;
        QByteArray heldThen;
        // Runs inside zip_write_qt and opens the target by its own handle to see what it holds at
        // that moment. Returning true lets the write go on.
        FS::setSyncHandlerForTesting([&](const QByteArray &name) {
            synced = name;
            ZipArchive zip(zip_open_qt(path, ZIP_RDONLY, nullptr));
            zip_fread_qt(zip.get(), "old", &heldThen);
            return true;
        });
        const QByteArray bytes(100000, 'n');
        const ZipWriteResult result = zip_write_qt(path, [&](zip_t *zip) {
            zip_source_t *source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
            return source && zip_file_add(zip, "new", source, ZIP_FL_ENC_UTF_8) >= 0;
        });
        // Must come before the comparisons: a failing QCOMPARE returns at once, and the handler
        // would stay installed with references to dead locals.
        FS::setSyncHandlerForTesting(nullptr);
        QCOMPARE(result.step, ZipWriteResult::Done);
        // The synced name is the target path plus a suffix, so the temporary file lies in the same
        // directory.
        QVERIFY(synced.startsWith(QFile::encodeName(path) + ".lvtmp-"));
        QCOMPARE(heldThen, QByteArray("before"));
        ZipArchive zip(zip_open_qt(path, ZIP_RDONLY, nullptr));
        QByteArray out;
        QVERIFY(zip_fread_qt(zip.get(), "new", &out));
        QCOMPARE(out, bytes);
        // A count of 1 shows that the entry "old" was not carried over into the new archive.
        QCOMPARE(zip_get_num_entries(zip.get(), 0), zip_int64_t(1));
        // ReadUser and WriteUser describe the access of the current user, which Qt reports besides
        // the owner bits, so they are masked out.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(QDir(mDir.path() + "/write").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"p.zip"});
    }

    // A write that fails at any step leaves the old file as it was and nothing
    // beside it, and says where it failed.
    void failedWritesLeaveTheFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("zipError");
        // Here the callback itself gives up, so libzip has no error to report and zipError stays
        // 0.
        QTest::newRow("an entry") << "fill" << int(ZipWriteResult::Fill) << 0;
        QTest::newRow("no entries") << "empty" << int(ZipWriteResult::Close) << int(ZIP_ER_INVAL);
        // A refused sync is reported under the Close step as a write error.
        QTest::newRow("the sync") << "sync" << int(ZipWriteResult::Close) << int(ZIP_ER_WRITE);
    }
    void failedWritesLeaveTheFile()
    {
        QFETCH(QString, failure);
        QFETCH(int, step);
        QFETCH(int, zipError);
        QVERIFY(QDir().mkpath(mDir.path() + "/failed"));
        const QString path = mDir.path() + "/failed/p.zip";
        QVERIFY(makeArchive(path, {{"old", "before"}}));
        const QByteArray before = LvTest::readFile(path);
        FS::setSyncHandlerForTesting([&](const QByteArray &) { return failure != "sync"; });
        const ZipWriteResult result = zip_write_qt(path, [&](zip_t *zip) {
            if (failure == "empty")
                return true;
            zip_source_t *source = zip_source_buffer(zip, "x", 1, 0);
            // The operands run from left to right, so in the "fill" case the entry is already
            // added when the callback reports failure. The write has to drop an archive with
            // pending changes.
            return source && zip_file_add(zip, "new", source, ZIP_FL_ENC_UTF_8) >= 0 && failure != "fill";
        });
        FS::setSyncHandlerForTesting(nullptr);
        QCOMPARE(int(result.step), step);
        QCOMPARE(result.zipError, zipError);
        QCOMPARE(LvTest::readFile(path), before);
        QCOMPARE(QDir(mDir.path() + "/failed").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"p.zip"});
    }
};

LV_TEST_CLASS(TstZipUtil)
#include "tst_ziputil.moc"
