/*
 * Checks how SaveUtils turns a folder, a suggested name and the user's answer into the path and
 * format to write. init() installs two hooks in place of the save dialog and the replace question;
 * they record what they are asked and reply from a script. A test loads the script with
 * answerWith(), calls SaveUtils, then compares both the result and the records. An exhausted
 * script means cancel for the dialog and No for the question, so asking again comes to an end. One
 * test swaps in its own dialog hook, and the last one removes the hook to drive a real
 * QFileDialog.
 */
#include "LvTest.h"

#include "CoStandardPaths.h"
#include "IMGImage.h"
#include "SaveUtils.h"
#include "TestModal.h"

#include <QFileDialog>
#include <QTimer>

// Save-as names with the save dialog and the replace question answered by the test.
class TstSaveUtils : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Set once and shared by the tests, so files made here are seen by later ones unless removed.
    // mHolder has to live as long, since QTemporaryDir deletes its folder when destroyed.
    QString mRoot;
    // One copy for each dialog, in order; the second entry shows what the dialog was reopened
    // with.
    QList<SaveUtils::SaveDialogRequest> mRequests;
    // Taken from the front, one for each dialog.
    QStringList mAnswers;
    QStringList mQuestions;
    // Taken from the front, one for each question; true means replace.
    QList<bool> mReplies;

    // Also clears the records, so a test can play several rounds and count the dialogs and
    // questions of each round by itself. An empty list of answers cancels the first dialog.
    void answerWith(const QStringList &answers, const QList<bool> &replies = {})
    {
        mRequests.clear();
        mQuestions.clear();
        mAnswers = answers;
        mReplies = replies;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder);
    }

    // Qt Test runs this before each test function and data row, so a test may replace or remove a
    // hook without affecting the next one.
    void init()
    {
        SaveUtils::setSaveDialogForTesting([this](const SaveUtils::SaveDialogRequest &request) {
            mRequests << request;
            // An empty path is how a cancelled dialog reports itself.
            return mAnswers.isEmpty() ? QString() : mAnswers.takeFirst();
        });
        SaveUtils::setReplaceQuestionForTesting([this](QWidget *, const QString &, const QString &path) {
            mQuestions << path;
            return mReplies.isEmpty() ? false : mReplies.takeFirst();
        });
    }

    // The hooks hold a pointer to this object and must not stay installed after it is gone.
    void cleanup()
    {
        SaveUtils::setSaveDialogForTesting(nullptr);
        SaveUtils::setReplaceQuestionForTesting(nullptr);
    }

    // The suffix goes in before the last dot: "a.b.tif" with "-tile" becomes "a.b-tile.tif". An
    // extension that can't be written is replaced in the proposal, "photo.heic" to
    // "photo-side.jpg", whereas a typed one is kept and added to. The format is the lower-case
    // format name, so "tif" gives "tiff" and "PNG" gives "png", while the path keeps the spelling.
    void proposal_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("nameSuffix");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("format");
        QTest::newRow("unwritable format, suffix") << "/data/in" << "photo.heic" << "-side" << "/data/in/photo-side.jpg"
                                                   << "jpeg";
        QTest::newRow("no extension") << "/data/in" << "photo" << "-down" << "/data/in/photo-down.jpg" << "jpeg";
        QTest::newRow("writable format kept") << "/data/in" << "scan.PNG" << "" << "/data/in/scan.PNG" << "png";
        QTest::newRow("several dots") << "/data/in" << "a.b.tif" << "-tile" << "/data/in/a.b-tile.tif" << "tiff";
        // Without a folder the proposal falls back to the pictures folder.
        QTest::newRow("empty folder") << "" << "photo.gif" << "" << CoStandardPaths::pictures() + "/photo.gif"
                                      << "gif";
    }

    void proposal()
    {
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        QFETCH(QString, nameSuffix);
        QFETCH(QString, format);
        // No answers, so the dialog is cancelled and only its request is examined.
        answerWith({});
        QWidget parent;
        // Filled beforehand to show that a cancelled call leaves both outputs as they were.
        QString path = "untouched";
        QString outFormat = "untouched";
        QVERIFY(!SaveUtils::getSaveImageFileName(&parent, "Save As", folder, fileName, nameSuffix, path, outFormat));
        QCOMPARE(path, QStringLiteral("untouched"));
        QCOMPARE(outFormat, QStringLiteral("untouched"));
        QCOMPARE(mRequests.size(), 1);
        const SaveUtils::SaveDialogRequest &request = mRequests.first();
        QCOMPARE(request.parent, &parent);
        QCOMPARE(request.caption, QStringLiteral("Save As"));
        QTEST(request.path, "proposed");
        QCOMPARE(request.selectedFilter, IMG::Image::fileDialogFilter(format));
        // The proposed format's entry leads the list of every writable format.
        const QStringList entries = request.filter.split(";;");
        QCOMPARE(entries.first(), request.selectedFilter);
        // The proposed entry is moved to the front, not added there a second time, so the number
        // of entries still equals the number of writable formats.
        QCOMPARE(entries.size(), IMG::Image::formatList(true).size());
        QVERIFY(request.filter.contains("*.png") && request.filter.contains("*.bmp"));
        QVERIFY(!request.filter.contains("*.heic") && !request.filter.contains("*.psd"));
        // This stays "jpg" in every row, also where the proposal is a PNG or TIFF.
        QCOMPARE(request.defaultSuffix, QStringLiteral("jpg"));
    }

    void answer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("format");
        // The extension in the answer decides the format, though the proposal was "photo.jpg" with
        // the JPEG filter.
        QTest::newRow("png whatever the filter") << "/out/pic.png" << "/out/pic.png" << "png";
        QTest::newRow("upper-case extension") << "/out/pic.JPEG" << "/out/pic.JPEG" << "jpeg";
        QTest::newRow("no extension") << "/out/pic" << "/out/pic.jpg" << "jpeg";
        // An extension that can't be written is treated as part of the name: "pic.xyz" becomes
        // "pic.xyz.jpg", not "pic.jpg".
        QTest::newRow("unknown extension kept") << "/out/pic.xyz" << "/out/pic.xyz.jpg" << "jpeg";
        QTest::newRow("readable only") << "/out/pic.heic" << "/out/pic.heic.jpg" << "jpeg";
        // Only the file name is searched for an extension, so the ".png" of the folder doesn't
        // count.
        QTest::newRow("dot in a folder name") << "/out.png/pic" << "/out.png/pic.jpg" << "jpeg";
    }

    void answer()
    {
        QFETCH(QString, answer);
        answerWith({answer});
        QString path;
        QString format;
        QVERIFY(SaveUtils::getSaveImageFileName(nullptr, "Save", "/in", "photo.jpg", "", path, format));
        QTEST(path, "path");
        QTEST(format, "format");
        // Nothing is expected to exist under these paths, so there is nothing to replace, even
        // where the name was completed.
        QVERIFY(mQuestions.isEmpty());
    }

    // The same repair of names as after the dialog, but with no dialog or question involved.
    void fixSaveImageFileName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("format");
        QTest::newRow("bmp") << "/out" << "image.bmp" << "/out/image.bmp" << "bmp";
        QTest::newRow("xyz") << "/out" << "image.xyz" << "/out/image.xyz.jpg" << "jpeg";
        QTest::newRow("no extension") << "/out" << "image" << "/out/image.jpg" << "jpeg";
        // Folder and name are joined with a slash without looking at the folder's end, hence the
        // double slash.
        QTest::newRow("folder with a slash") << "/out/" << "image.tiff" << "/out//image.tiff" << "tiff";
    }

    void fixSaveImageFileName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QString path;
        QString format;
        SaveUtils::fixSaveImageFileName(folder, name, path, format);
        QTEST(path, "path");
        QTEST(format, "format");
    }

    // A name with an unknown extension becomes another file than the one the dialog
    // confirmed; when that one exists, the user decides.
    void repairedNameThatExists()
    {
        const QString typed = mRoot + "/photo.xyz";
        const QString repaired = typed + ".jpg";
        // Only the completed name exists, not the typed one, so a dialog that checks what was
        // typed would have had nothing to confirm.
        QVERIFY(LvTest::writeFile(repaired, "old"));

        answerWith({typed}, {true});
        QString path;
        QString format;
        QVERIFY(SaveUtils::getSaveImageFileName(nullptr, "Save", mRoot, "photo.jpg", "", path, format));
        QCOMPARE(mQuestions, QStringList{repaired});
        QCOMPARE(path, repaired);
        QCOMPARE(format, QStringLiteral("jpeg"));

        // No: the dialog comes back with what was typed, and asks again for that name.
        answerWith({typed, typed, mRoot + "/other.png"}, {false, false});
        path.clear();
        QVERIFY(SaveUtils::getSaveImageFileName(nullptr, "Save", mRoot, "photo.jpg", "", path, format));
        QCOMPARE(mQuestions, (QStringList{repaired, repaired}));
        // Three dialogs but two questions: the typed name is refused twice, and "other.png"
        // doesn't exist, so it is accepted without asking.
        QCOMPARE(mRequests.size(), 3);
        QCOMPARE(mRequests.at(1).path, typed);
        QCOMPARE(path, mRoot + "/other.png");
        QCOMPARE(format, QStringLiteral("png"));

        // No, then cancel: nothing is chosen.
        answerWith({typed}, {false});
        path = "untouched";
        // The script holds a single answer, so the dialog that comes back after No is cancelled.
        QVERIFY(!SaveUtils::getSaveImageFileName(nullptr, "Save", mRoot, "photo.jpg", "", path, format));
        QCOMPARE(path, QStringLiteral("untouched"));

        // A path the dialog confirmed as it is: the dialog asks nothing, the program
        // does. No brings the dialog back.
        answerWith({repaired, repaired}, {false, true});
        QVERIFY(SaveUtils::getSaveImageFileName(nullptr, "Save", mRoot, "photo.jpg", "", path, format));
        QCOMPARE(mQuestions, (QStringList{repaired, repaired}));
        // The first No reopens the dialog, and the Yes to the second question accepts the same
        // path.
        QCOMPARE(mRequests.size(), 2);
        QCOMPARE(path, repaired);
    }

    // A file of the dialog's own kind (a project, a recipe) saved under a name typed
    // without its extension gets it, so that the open dialog's filter lists it.
    void ownKindGetsItsExtension_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QList<bool>>("replies");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("questions");
        QTest::newRow("no extension") << QStringList{"kind/collage_proj"} << "" << QList<bool>{}
                                      << "kind/collage_proj.lvqcol" << 0;
        // The extension is compared without regard to case, and the typed spelling is kept.
        QTest::newRow("its extension in capitals") << QStringList{"kind/A.LVQCOL"} << "" << QList<bool>{}
                                                   << "kind/A.LVQCOL" << 0;
        // A dot alone doesn't make an extension: ".v2" isn't this kind's, so the right one is
        // added after it.
        QTest::newRow("a dot in the name") << QStringList{"kind/trip.v2"} << "" << QList<bool>{}
                                           << "kind/trip.v2.lvqcol" << 0;
        QTest::newRow("completed name there, replaced")
            << QStringList{"kind/old"} << "kind/old.lvqcol" << QList<bool>{true} << "kind/old.lvqcol" << 1;
        QTest::newRow("completed name there, asked again")
            << QStringList{"kind/old", "kind/new"} << "kind/old.lvqcol" << QList<bool>{false}
            << "kind/new.lvqcol" << 1;
        QTest::newRow("typed name there, replaced")
            << QStringList{"kind/old.lvqcol"} << "kind/old.lvqcol" << QList<bool>{true} << "kind/old.lvqcol" << 1;
        QTest::newRow("typed name there, asked again")
            << QStringList{"kind/old.lvqcol", "kind/new"} << "kind/old.lvqcol" << QList<bool>{false}
            << "kind/new.lvqcol" << 1;
        // No answer at all: the result is an empty path and no question is asked.
        QTest::newRow("cancelled") << QStringList{} << "" << QList<bool>{} << "" << 0;
    }

    void ownKindGetsItsExtension()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, existing);
        QFETCH(QList<bool>, replies);
        QFETCH(QString, chosen);
        QVERIFY(QDir().mkpath(mRoot + "/kind"));
        // The rows give paths relative to the shared folder. Changing them in place also makes
        // answers.at(0) absolute for the comparison with the second request.
        for (QString &answer : answers)
            answer = mRoot + "/" + answer;
        if (!existing.isEmpty())
            QVERIFY(LvTest::writeFile(mRoot + "/" + existing, "old"));
        answerWith(answers, replies);
        SaveUtils::SaveDialogRequest request;
        request.caption = "Save Project";
        request.path = mRoot + "/kind/collage.lvqcol";
        request.defaultSuffix = "lvqcol";
        const QString path = SaveUtils::getSaveFileName(request);
        // Cancelling must return an empty string, not the bare folder.
        QCOMPARE(path, chosen.isEmpty() ? QString() : mRoot + "/" + chosen);
        QTEST(mQuestions.size(), "questions");
        // The dialog reopens with the name as it was typed: "old" rather than the completed
        // "old.lvqcol".
        if (mRequests.size() > 1)
            QCOMPARE(mRequests.at(1).path, answers.at(0));
        // The rows share the folder, so a file left behind would be found by a later one. Removing
        // it also proves that a Yes doesn't delete the old file; only its name is returned.
        if (!existing.isEmpty())
            QVERIFY(QFile::remove(mRoot + "/" + existing));
    }

    // A dialog of several file types: a bare name gets the extension of the entry
    // chosen (the default for the proposed one and for an entry naming none), a name
    // typed with an entry's extension keeps it and is of that entry's type, the
    // entry is handed back, and the dialog asks again with the entry chosen.
    void chosenFileTypeGivesTheExtension_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("entries"); // the entry chosen in each dialog, empty: left as proposed
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("chosenEntry");
        const QString cube = "Cube (*.cube)";
        const QString threeDl = "3dl (*.3dl)";
        // In these rows an empty first entry means the Cube filter stays selected, so a bare "x"
        // becomes "x.cube".
        QTest::newRow("proposed entry") << QStringList{"x"} << QStringList{""} << "" << "x.cube" << cube;
        QTest::newRow("another entry") << QStringList{"x"} << QStringList{threeDl} << "" << "x.3dl" << threeDl;
        // A typed extension of one of the entries chooses the type, whichever entry
        // is chosen.
        QTest::newRow("another entry, the proposed one's extension typed")
            << QStringList{"x.cube"} << QStringList{threeDl} << "" << "x.cube" << cube;
        QTest::newRow("proposed entry, another one's extension typed")
            << QStringList{"x.3dl"} << QStringList{""} << "" << "x.3dl" << threeDl;
        // The extension is matched without regard to case against all the entries, so the type
        // changes from "Any (*)" to 3dl.
        QTest::newRow("an entry naming no extension, a known one typed")
            << QStringList{"x.3Dl"} << QStringList{"Any (*)"} << "" << "x.3Dl" << threeDl;
        // No entry names "lut", so it counts as part of the name and the entry's extension follows
        // it.
        QTest::newRow("an unknown extension typed") << QStringList{"x.lut"} << QStringList{""} << "" << "x.lut.cube"
                                                    << cube;
        QTest::newRow("its extension in capitals") << QStringList{"x.3DL"} << QStringList{threeDl} << "" << "x.3DL"
                                                   << threeDl;
        // This entry offers no extension, so the default suffix fills in, yet the entry handed
        // back is still the one chosen.
        QTest::newRow("an entry naming no extension") << QStringList{"x"} << QStringList{"Any (*)"} << "" << "x.cube"
                                                      << "Any (*)";
        // The first dialog turns "x" into "x.3dl", which exists, and the question is answered No.
        // The second opens with the 3dl entry and leaves it alone, so "y" becomes "y.3dl", not
        // "y.cube".
        QTest::newRow("completed name there, asked again")
            << QStringList{"x", "y"} << QStringList{threeDl, ""} << "x.3dl" << "y.3dl" << threeDl;
    }

    void chosenFileTypeGivesTheExtension()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, entries);
        QFETCH(QString, existing);
        const QString folder = mRoot + "/types";
        QVERIFY(QDir().mkpath(folder));
        if (!existing.isEmpty())
            QVERIFY(LvTest::writeFile(folder + "/" + existing, "old"));
        QList<SaveUtils::SaveDialogRequest> asked;
        // Replaces the hook from init(). It takes the request by a non-const reference, because
        // writing selectedFilter is how a dialog reports the entry chosen. It also refers to local
        // variables, so it must be removed when the test ends, which cleanup() does.
        SaveUtils::setSaveDialogForTesting([&](SaveUtils::SaveDialogRequest &request) {
            asked << request;
            const int n = asked.size() - 1;
            // Beyond the scripted answers the dialog counts as cancelled.
            if (n >= answers.size())
                return QString();
            if (!entries.at(n).isEmpty())
                request.selectedFilter = entries.at(n);
            return folder + "/" + answers.at(n);
        });
        // Only the reply is used here, as this hook has its own answers; it gives No to a first
        // question.
        answerWith({}, {false});
        SaveUtils::SaveDialogRequest request;
        // The path is a bare folder, so no file name is proposed.
        request.path = folder;
        request.filter = "Cube (*.cube);;3dl (*.3dl);;Any (*)";
        request.selectedFilter = "Cube (*.cube)";
        request.defaultSuffix = "cube";
        QString entry = "untouched";
        const QString path = SaveUtils::getSaveFileName(request, &entry);
        QFETCH(QString, chosen);
        QCOMPARE(path, folder + "/" + chosen);
        QTEST(entry, "chosenEntry");
        // A question comes only in the row with an existing file, and it names the completed path.
        QCOMPARE(mQuestions, existing.isEmpty() ? QStringList() : QStringList{folder + "/" + existing});
        if (asked.size() > 1) {
            QCOMPARE(asked.at(1).path, folder + "/" + answers.at(0));
            QCOMPARE(asked.at(1).selectedFilter, entries.at(0));
        }
        // Every scripted answer was used and no further dialog was opened.
        QCOMPARE(asked.size(), answers.size());
        if (!existing.isEmpty())
            QVERIFY(QFile::remove(folder + "/" + existing));
    }

    // A free name for a picture in no file: the name itself, else the first numbered
    // name after it whose written path (an unwritable extension gets ".jpg" after
    // it) names nothing; a link that leads nowhere takes its name.
    void freeImageName_data()
    {
        QTest::addColumn<QStringList>("there");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("free");
        QTest::newRow("free") << QStringList{"other.jpg"} << "harbour.jpg" << "harbour.jpg";
        QTest::newRow("taken") << QStringList{"harbour.jpg"} << "harbour.jpg" << "harbour (1).jpg";
        QTest::newRow("taken twice") << QStringList{"harbour.jpg", "harbour (1).jpg"} << "harbour.jpg"
                                     << "harbour (2).jpg";
        // A number already in the name is counted up, giving "pier (4).png" and not "pier (3)
        // (1).png".
        QTest::newRow("numbered goes on") << QStringList{"pier (3).png"} << "pier (3).png" << "pier (4).png";
        // "shot.heic" would be written as "shot.heic.jpg", which is taken. The number goes into
        // the name itself, and the result comes back without the added ".jpg".
        QTest::newRow("written with .jpg") << QStringList{"shot.heic.jpg"} << "shot.heic" << "shot (1).heic";
        // The reverse case: "shot.heic" exists, but the path that would be written,
        // "shot.heic.jpg", is free, so the name can stay.
        QTest::newRow("its source under the written name") << QStringList{"shot.heic"} << "shot.heic"
                                                           << "shot.heic";
        // The "@" tells the test to make a link instead of a file. QFile::exists() follows links
        // and reports false for a broken one, so that check alone would take the name for free.
        QTest::newRow("a link that leads nowhere") << QStringList{"@gone.png"} << "gone.png" << "gone (1).png";
    }

    void freeImageName()
    {
        QFETCH(QStringList, there);
        QFETCH(QString, name);
        // A new folder for each row, so names made for one can't occupy those of another.
        QTemporaryDir holder;
        const QString folder = LvTest::newTempDir(holder);
        for (const QString &entry : there) {
            if (entry.startsWith('@'))
                QVERIFY(QFile::link(folder + "/nowhere", folder + "/" + entry.mid(1)));
            else
                QVERIFY(LvTest::writeFile(folder + "/" + entry, "taken"));
        }
        QTEST(SaveUtils::freeImageName(folder, name), "free");
    }

    // The real dialog: it proposes the name in the folder with the JPEG filter, and
    // a name typed without an extension gets the JPEG one before it is checked.
    void realDialogAddsTheJpegExtension()
    {
        // Without the hook the call opens a real dialog; init() installs it again for the next
        // test.
        SaveUtils::setSaveDialogForTesting(nullptr);
        const QString folder = mRoot + "/real";
        QVERIFY(QDir().mkpath(folder));
        QString proposed;
        QString filter;
        QString suffix;
        // The call below blocks until the dialog closes, so the answer has to be queued first. The
        // timer fires in the dialog's own event loop, when it is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Read before the name is typed, since typing changes the selection.
            proposed = dialog->selectedFiles().value(0);
            filter = dialog->selectedNameFilter();
            suffix = dialog->defaultSuffix();
            chooseFile(dialog, folder + "/typed");
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. As it is
            // virtual, QFileDialog's own version still runs and adds the default suffix to
            // "typed".
            static_cast<QDialog *>(dialog)->accept();
        });
        QString path;
        QString format;
        // Kept rather than checked at once, so that a wrong proposal is reported before a failed
        // choice.
        const bool chosen = SaveUtils::getSaveImageFileName(nullptr, "Save", folder, "photo.heic", "-side", path, format);
        QCOMPARE(proposed, folder + "/photo-side.jpg");
        QCOMPARE(filter, IMG::Image::fileDialogFilter("jpeg"));
        QCOMPARE(suffix, QStringLiteral("jpg"));
        QVERIFY(chosen);
        QCOMPARE(path, folder + "/typed.jpg");
        QCOMPARE(format, QStringLiteral("jpeg"));
    }
};

LV_TEST_CLASS(TstSaveUtils)
#include "tst_saveutils.moc"
