// The read-name-write pipeline of the worker base: its errors, the destination it
// names and writes, the overwrite modes and the log line of each answer.
#include "BatchFixture.h"

#include "FS.h"
#include "MediaFixture.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"
#include "SharedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <functional>
#include <sys/stat.h>

using BatchFixture::Answer;

namespace {

// The pipeline with its processing step given: what happens to the source while the
// photo is worked on.
class ChangingWorker : public BatchWorker
{
public:
    // Must be set before the worker runs: calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> meanwhile;

protected:
    // Leaves the image and the parameters alone, so whatever differs from a plain run comes from
    // what the callback does to the files between reading and writing.
    int processImage(IMG::Image &, const QVariantMap &) override
    {
        meanwhile();
        return 0;
    }
};

} // namespace

// Qt Test calls init() before each slot and each data row, so every row starts with an empty
// folder and default settings. A test then places its files, changes the settings, runs a worker
// through BatchFixture and compares the answer with what is on disk.
class TstBatchPipeline : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Has no trailing slash; paths are built as mDir + "/" + name.
    QString mDir;
    // Grows for the whole life of the test object and is not reset by init(). Starting over would
    // let files of an earlier row turn up in entries().
    int mRuns = 0;
    // These three settings objects are handed to the request by address. answers() builds its
    // parameters first and changes the settings afterwards, which works only while the request
    // refers to these very objects.
    SaveLocationConfig mLocation;
    SaveNameConfig mNaming;
    SaveOptionConfig mOption;

    QVariantMap parameters(const QString &mode = "ask")
    {
        return BatchFixture::requestParameters(&mLocation, &mNaming, &mOption, mode);
    }
    // Names of everything in a folder, in a fixed order so that two lists can be compared
    // directly.
    QStringList entries(const QString &folder) const
    {
        // Hidden brings in dot files, such as a leftover temporary file, and System brings in
        // broken links and special files. Without them something left behind could go unnoticed.
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
        names.sort();
        return names;
    }

private Q_SLOTS:
    void init()
    {
        // A folder of its own for every case.
        mDir = LvTest::newTempDir(mTemp) + "/" + QString::number(++mRuns);
        QDir().mkpath(mDir);
        // Fresh settings, since a suffix or subfolder set by one row would otherwise rename the
        // output of the next.
        mLocation = SaveLocationConfig();
        mNaming = SaveNameConfig();
        mOption = SaveOptionConfig();
    }

    // In these rows result 1 is a new file, 2 a skipped one, 3 an overwritten one and 0 a failure;
    // the error is nonzero exactly when the result is 0.
    void answers_data()
    {
        // A word that answers() turns into settings and files; a new word needs a branch there.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("dst");  // relative to the folder; "" for none
        QTest::addColumn<QString>("line"); // the plain text of the log line; "*" for any
        QTest::newRow("no option object") << "no config" << "a.jpg" << 0 << 1 << "" << "*";
        QTest::newRow("missing source") << "" << "gone.jpg" << 0 << 2 << "" << "*";
        QTest::newRow("unreadable") << "" << "bad.jpg" << 0 << 7 << "" << "bad.jpg [error/read]";
        QTest::newRow("custom folder without parent") << "custom missing" << "a.jpg" << 0 << 5 << "" << "*";
        QTest::newRow("link as destination folder") << "subfolder link" << "a.jpg" << 0 << 4 << "" << "*";
        // With default settings the destination is the source itself. The answer names that
        // destination even though the request fails.
        QTest::newRow("same file, asking") << "" << "a.jpg" << 0 << 3 << "a.jpg"
                                           << "a.jpg -> a.jpg [error/destinationexists]";
        QTest::newRow("same file, overwriting") << "overwrite" << "a.jpg" << 3 << 0 << "a.jpg"
                                                << "a.jpg -> a.jpg [filecopy/overwritten]";
        QTest::newRow("same file, skipping") << "skip" << "a.jpg" << 2 << 0 << "a.jpg"
                                             << "a.jpg -> a.jpg [status/skipped]";
        QTest::newRow("new name, same folder") << "suffix" << "a.jpg" << 1 << 0 << "a-x.jpg" << "a.jpg -> a-x.jpg";
        // The log line gives bare names when both files share a folder, and full paths when the
        // folders differ.
        QTest::newRow("other folder") << "subfolder" << "a.jpg" << 1 << 0 << "out/a.jpg" << "{dir}/a.jpg -> {dir}/out/a.jpg";
        QTest::newRow("camera raw as JPEG") << "subfolder" << "shot.dng" << 1 << 0 << "out/shot.jpg" << "*";
        // The log line is HTML, so a name with "<b>" and "&" must come through it as plain
        // characters.
        QTest::newRow("markup in the name") << "suffix" << "<b>x&y.jpg" << 1 << 0 << "<b>x&y-x.jpg"
                                            << "<b>x&y.jpg -> <b>x&y-x.jpg";
        // The names in the two replace rows have no extension, so the replacement decides the
        // whole output name: "a" with "a" replaced by nothing is empty, and "x" becomes "..",
        // which would mean the parent folder.
        QTest::newRow("rule gives an empty name") << "replace a" << "a" << 0 << 1 << "" << "a [error/invalidparameters]";
        QTest::newRow("rule gives ..") << "replace x" << "x" << 0 << 1 << "" << "*";
    }
    void answers()
    {
        QFETCH(QString, setup);
        QFETCH(QString, file);
        const QString src = mDir + "/" + file;
        if (file == "bad.jpg")
            QVERIFY(LvTest::writeFile(src, QByteArray(300, 'z')));
        else if (file.endsWith(".dng"))
            QVERIFY(MediaFixture::writeDng(src));
        else if (file != "gone.jpg")
            QVERIFY(!BatchFixture::writeJpeg(src).isEmpty());
        // Old times, so that a kept time shows.
        FS::setFileTime(src, 0, 1500000000);

        // "overwrite" and "skip" are both the setup word and the mode; every other setup asks.
        QVariantMap params = parameters(setup == "overwrite" || setup == "skip" ? setup : "ask");
        if (setup == "no config")
            params.remove("nameConfig");
        // Neither "missing" nor "deeper" exists, so the chosen folder lacks its parent too.
        if (setup == "custom missing") {
            mLocation.type = SaveLocationConfig::CustomFolder;
            mLocation.customFolder = mDir + "/missing/deeper";
        }
        // Also matches "subfolder link", which then puts a link where the folder "out" would go.
        if (setup.startsWith("subfolder")) {
            mLocation.type = SaveLocationConfig::Subfolder;
            mLocation.subfolder = "out";
        }
        // The link leads to a real folder, so the expected error 4 comes from its being a link and
        // not from a missing target.
        if (setup == "subfolder link") {
            QVERIFY(QDir().mkdir(mDir + "/elsewhere"));
            QVERIFY(QFile::link(mDir + "/elsewhere", mDir + "/out"));
        }
        if (setup == "suffix") {
            mNaming.basicType = SaveNameConfig::Suffix;
            mNaming.basicSuffix = "-x";
        }
        if (setup.startsWith("replace")) {
            mNaming.basicType = SaveNameConfig::Replace;
            // "replace " is 8 characters long, so "replace a" leaves "a" as the text to look for.
            mNaming.basicReplaceFrom = setup.mid(8);
            mNaming.basicReplaceTo = setup == "replace x" ? ".." : "";
        }
        // Taken after the setup has made its own folders and links, so that only the worker's
        // changes can show up as a difference.
        const QStringList before = entries(mDir);
        const QByteArray sourceBytes = LvTest::readFile(src);

        BatchWorker worker;
        const Answer answer = BatchFixture::run(worker, src, params);
        QVERIFY(answer.answered);
        QTEST(answer.result, "result");
        QTEST(answer.error, "error");
        QFETCH(QString, dst);
        QCOMPARE(answer.dst, dst.isEmpty() ? QString() : mDir + "/" + dst);
        QFETCH(QString, line);
        if (line != "*") {
            // Reading the line back as a document drops the markup and decodes the entities,
            // leaving the text a user would see.
            QTextDocument document;
            document.setHtml(answer.line);
            QCOMPARE(document.toPlainText(), QString(line).replace("{dir}", mDir));
        }
        // Comparing the whole listing also catches a destination folder created before the request
        // failed or was skipped.
        if (answer.result == 0 || answer.result == 2) {
            // Nothing written, nothing left behind.
            QCOMPARE(entries(mDir), before);
            // There are no bytes to compare when the source was missing from the start.
            if (!sourceBytes.isEmpty())
                QCOMPARE(LvTest::readFile(src), sourceBytes);
            return;
        }
        // A JPEG in the named place with the source's modification time; an overwrite
        // leaves no temporary file beside it.
        const QByteArray written = LvTest::readFile(answer.dst);
        // FF D8 are the bytes that open a JPEG, so this also shows that the camera raw row was
        // converted and not merely copied.
        QVERIFY(written.startsWith("\xFF\xD8"));
        QCOMPARE(QFileInfo(answer.dst).lastModified().toSecsSinceEpoch(), qint64(1500000000));
        const QString folder = QFileInfo(answer.dst).absolutePath();
        // In the source's folder the earlier entries must remain and the output joins them if it
        // is new: [a.jpg] becomes [a-x.jpg, a.jpg] for the suffix row and stays [a.jpg] for an
        // overwrite. In another folder the output must be alone.
        QStringList expected = folder == mDir ? before : QStringList();
        if (!expected.contains(QFileInfo(answer.dst).fileName()))
            expected << QFileInfo(answer.dst).fileName();
        expected.sort();
        QCOMPARE(entries(folder), expected);
    }

    // An overwritten photo keeps its mode whatever the umask: one only its owner may
    // read stays so. A link at the destination gives way itself; what it points to
    // is left as it was.
    void overwriteKeepsTheReplacedMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("link");
        QTest::newRow("private") << 0600 << false;
        QTest::newRow("shared with the group") << 0640 << false;
        QTest::newRow("a link to a private file") << 0600 << true;
    }
    void overwriteKeepsTheReplacedMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, link);
        const QString src = mDir + "/a.jpg";
        QVERIFY(!BatchFixture::writeJpeg(src).isEmpty());
        const QString dst = mDir + "/a-x.jpg";
        // With a link, the old bytes and the mode belong to elsewhere.jpg, and a-x.jpg merely
        // points there.
        const QString target = link ? mDir + "/elsewhere.jpg" : dst;
        QVERIFY(LvTest::writeFile(target, "the old photo"));
        // Set by chmod because, unlike the mode given when a file is created, it is not narrowed
        // by the umask.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(mode)) == 0);
        if (link)
            QVERIFY(QFile::link(target, dst));
        mNaming.basicType = SaveNameConfig::Suffix;
        mNaming.basicSuffix = "-x";
        // Under 022 a file created with the usual 0666 would end up as 0644, which differs from
        // both 0600 and 0640, so a mode that was not carried over shows. The umask belongs to the
        // whole process, so it is put back before the checks, where a failure would return early.
        const mode_t mask = ::umask(022);
        BatchWorker worker;
        const Answer answer = BatchFixture::run(worker, src, parameters("overwrite"));
        ::umask(mask);
        QCOMPARE(answer.result, 3);
        QCOMPARE(answer.dst, dst);
        QVERIFY(LvTest::readFile(dst).startsWith("\xFF\xD8"));
        // Checked apart from the content, since reading through a link that had survived would
        // show JPEG bytes as well.
        QVERIFY(!QFileInfo(dst).isSymLink());
        QCOMPARE(LvTest::fileMode(dst), mode);
        if (link)
            QCOMPARE(LvTest::readFile(target), QByteArray("the old photo"));
        // Already in sorted order: "-" comes before "." in character code, so a-x.jpg precedes
        // a.jpg.
        QStringList expected{"a-x.jpg", "a.jpg"};
        if (link)
            expected << "elsewhere.jpg";
        QCOMPARE(entries(mDir), expected);
    }

    // An output over its own source, while the photo is worked on, finds another
    // file renamed onto the source's name (as anyone may in a folder open to all) or
    // the source written to by another program: it writes nothing, and says why;
    // that file and what was written stay.
    void anOutputOverItsSourceWritesOnlyTheFileRead_data()
    {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("another file renamed onto its name") << true;
        QTest::newRow("the source written to") << false;
    }
    void anOutputOverItsSourceWritesOnlyTheFileRead()
    {
        QFETCH(bool, renamed);
        const QString src = mDir + "/a.jpg";
        QVERIFY(!BatchFixture::writeJpeg(src).isEmpty());
        QVERIFY(LvTest::writeFile(mDir + "/b.jpg", "another photo"));
        ChangingWorker worker;
        // Either branch leaves "another photo" under the source's name, so one content check
        // serves both rows. A QVERIFY that fails in here records the failure but returns only from
        // the lambda.
        worker.meanwhile = [&] {
            if (renamed)
                QVERIFY(::rename(QFile::encodeName(mDir + "/b.jpg").constData(), QFile::encodeName(src).constData()) == 0);
            else
                QVERIFY(LvTest::writeFile(src, "another photo"));
        };
        // Has to be connected before the run, as a spy records only signals emitted after it is
        // made.
        QSignalSpy told(&worker, &BatchWorker::writeFailed);
        const Answer answer = BatchFixture::run(worker, src, parameters("overwrite"));
        // Default naming makes the destination the source itself, and the answer names it although
        // nothing was written there.
        QCOMPARE(answer.dst, src);
        QCOMPARE(LvTest::readFile(src), QByteArray("another photo"));
        // Also guards the next check, since first() must not be called on an empty list.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().at(2).toString(),
                 QObject::tr("error/notsaved").arg("a.jpg", QObject::tr("error/changedmeanwhile")));
    }

    // An overwritten photo that was shared with another user through its access
    // list, with an attribute of the desktop's and a group of its own, keeps them.
    void overwriteKeepsTheReplacedSharing()
    {
        const QString src = mDir + "/a.jpg";
        QVERIFY(!BatchFixture::writeJpeg(src).isEmpty());
        const QString dst = mDir + "/a-x.jpg";
        QVERIFY(LvTest::writeFile(dst, "the old photo"));
        LvTest::SharedFile shared;
        // The sharing is put on the old file before the run and noted in shared, so that lostOf()
        // can compare the new file with it.
        LVTEST_SHARE_FILE(dst, &shared);
        mNaming.basicType = SaveNameConfig::Suffix;
        mNaming.basicSuffix = "-x";
        BatchWorker worker;
        const Answer answer = BatchFixture::run(worker, src, parameters("overwrite"));
        QCOMPARE(answer.result, 3);
        QVERIFY(LvTest::readFile(dst).startsWith("\xFF\xD8"));
        const QString lost = LvTest::lostOf(dst, shared);
        // The text names what went missing and is printed on failure; empty means everything was
        // kept.
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
    }

    // The serial number moves on for files written, not for a failure between them.
    void serialNumbersSkipFailures()
    {
        mNaming.mode = SaveNameConfig::Advanced;
        mNaming.nameFormat = "S";
        // A folder of its own keeps the three sources out of the listing checked at the end.
        mLocation.type = SaveLocationConfig::Subfolder;
        mLocation.subfolder = "numbered";
        QVERIFY(!BatchFixture::writeJpeg(mDir + "/first.jpg").isEmpty());
        QVERIFY(LvTest::writeFile(mDir + "/broken.jpg", QByteArray(100, 'x')));
        QVERIFY(!BatchFixture::writeJpeg(mDir + "/second.jpg").isEmpty());
        // One worker takes all three photos in turn, so the count can carry on from one run to the
        // next.
        BatchWorker worker;
        QList<int> results;
        for (const char *name : {"first.jpg", "broken.jpg", "second.jpg"})
            results << BatchFixture::run(worker, mDir + "/" + name, parameters()).result;
        QCOMPARE(results, (QList<int>{1, 0, 1}));
        QCOMPARE(entries(mDir + "/numbered"), (QStringList{"01.jpg", "02.jpg"}));
    }

    // Paths as the workers take them apart and compare them: "{cwd}" stands for the
    // working folder.
    void pathsApart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        QTest::newRow("plain") << "/photos/2022/a.jpg" << "/photos/2022" << "a.jpg" << "/photos/2022/a.jpg";
        QTest::newRow("at the root") << "/a.jpg" << "/" << "a.jpg" << "/a.jpg";
        QTest::newRow("dot names") << "/photos/.trip/..a" << "/photos/.trip" << "..a" << "/photos/.trip/..a";
        QTest::newRow("double slash") << "/photos//a.jpg" << "/photos" << "a.jpg" << "/photos/a.jpg";
        QTest::newRow("this folder") << "/photos/./a.jpg" << "/photos" << "a.jpg" << "/photos/a.jpg";
        QTest::newRow("the parent") << "/photos/x/../a.jpg" << "/photos" << "a.jpg" << "/photos/a.jpg";
        // The name is the last part as written, while the folder is the parent of the cleaned
        // path: "/photos/x/.." cleans to "/photos", whose parent is "/". Folder and name therefore
        // do not always join up to the clean path.
        QTest::newRow("ends in the parent") << "/photos/x/.." << "/" << ".." << "/photos";
        // A trailing slash leaves the name empty and makes everything before it the folder, while
        // the clean path just drops the slash.
        QTest::newRow("ends in a slash") << "/photos/a.jpg/" << "/photos/a.jpg" << "" << "/photos/a.jpg";
        QTest::newRow("relative") << "sub/a.jpg" << "{cwd}/sub" << "a.jpg" << "{cwd}/sub/a.jpg";
    }
    void pathsApart()
    {
        QFETCH(QString, path);
        // Relative paths resolve against the folder the test was started in, so it is swapped for
        // "{cwd}" before comparing with the fixed rows.
        const QString cwd = QDir::currentPath();
        QString folder, name;
        BatchWorker::splitPath(path, &folder, &name);
        QTEST(folder.replace(cwd, "{cwd}"), "folder");
        QTEST(name, "name");
        QTEST(BatchWorker::absoluteCleanPath(path).replace(cwd, "{cwd}"), "clean");
    }
};

LV_TEST_CLASS(TstBatchPipeline)
#include "tst_batchpipeline.moc"
