// A photo copied in the editor of the program's window and made a new picture from
// the clipboard, while the photo lies in the pictures folder (where the editor saves
// to): the picture, in no file, is named as a new file there ("harbour (1).jpg"),
// Save to Folder and Save As propose free names, and a name taken meanwhile is
// replaced only after a Yes. The photo itself is never touched.
#include "LvTest.h"

#include "CoElidedLabel.h"
#include "CoIconButton.h"
#include "CoStandardPaths.h"
#include "EditorBottomFrame.h"
#include "EditorSaveDialog.h"
#include "ShareHelper.h"
#include "TestEditorWindow.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>

class TstPastedSave : public QObject
{
    Q_OBJECT

    QString mPictures;
    QString mPhoto;
    const QSize mSize{6000, 4000};

    // The more menu's entry of that object name.
    static QAction *moreAction(EditorArea *area, const char *name)
    {
        for (QAction *action : area->bottomFrame()->moreMenu()->actions())
            if (action->objectName() == QLatin1String(name))
                return action;
        qFatal("the more menu has no entry %s", name);
    }

    // The save dialog of the more menu's Save entry: the name Save to Folder shows,
    // then act runs on the dialog, which is closed afterwards if still open.
    static QString inSaveDialog(EditorArea *area, const std::function<void(EditorSaveDialog *)> &act)
    {
        QString shown;
        whenModal<EditorSaveDialog>([&](EditorSaveDialog *dialog) {
            shown = LvTest::child<CoElidedLabel>(dialog, "saveToNameLabel")->text();
            act(dialog);
            if (dialog->isVisible() && !dialog->isSaving())
                dialog->reject();
        });
        moreAction(area, "saveAction")->trigger();
        return shown;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        ShareHelper::registerModule();
        mPictures = CoStandardPaths::pictures();
        QVERIFY(QDir().mkpath(mPictures));
        mPhoto = mPictures + "/harbour.jpg";
        QImage image(mSize, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgb(x * 255 / image.width(), y * 255 / image.height(), 120);
        }
        QVERIFY(image.save(mPhoto, "JPEG", 90));
    }
    void cleanup()
    {
        forgetEditorWindow();
        QApplication::clipboard()->clear();
    }

    void aPastedPhotoIsGivenAFreeName()
    {
        const QByteArray photoBytes = LvTest::readFile(mPhoto);
        MainApplicationPrivate d;
        EditorArea *area = openInEditorWindow(d, mPhoto, mSize);
        QVERIFY(area);
        // Copied with its name, as the more menu's entry copies it.
        moreAction(area, "copyShareAction")->trigger();
        QVERIFY(QApplication::clipboard()->mimeData()->hasImage());

        moreAction(area, "newFromClipboardAction")->trigger();
        QVERIFY(LvTest::waitFor([&] { return area->imagePath().isEmpty() && !area->isWaiting(); }));
        QCOMPARE(area->imageName(), QStringLiteral("harbour (1).jpg"));
        QCOMPARE(area->imageSize(), mSize);

        // Save to Folder writes the free name beside the photo.
        const QString first = mPictures + "/harbour (1).jpg";
        QString shown = inSaveDialog(area, [](EditorSaveDialog *dialog) {
            QCOMPARE(dialog->saveToFolder(), CoStandardPaths::pictures());
            QTest::mouseClick(dialog->saveToButton(), Qt::LeftButton);
        });
        QCOMPARE(shown, QStringLiteral("harbour (1).jpg"));
        QVERIFY(LvTest::waitFor([&] { return QImage(first).size() == mSize && !area->isWaiting(); }, 30000));
        QCOMPARE(LvTest::readFile(mPhoto), photoBytes);

        // A second picture of the same copy gets the next free name. That taken by
        // another program before a save: Save As and Save to Folder propose the next
        // free one; that taken too while the dialog is open, Save to Folder asks,
        // and No leaves the file as it was.
        moreAction(area, "newFromClipboardAction")->trigger();
        QVERIFY(LvTest::waitFor([&] { return area->imagePath().isEmpty() && !area->isWaiting(); }));
        QCOMPARE(area->imageName(), QStringLiteral("harbour (2).jpg"));
        const QByteArray theirs("another program's file");
        QVERIFY(LvTest::writeFile(mPictures + "/harbour (2).jpg", theirs));
        QString proposed;
        whenModal<QFileDialog>([&](QFileDialog *files) {
            proposed = files->selectedFiles().value(0);
            files->reject();
        });
        moreAction(area, "saveAsAction")->trigger();
        QCOMPARE(proposed, mPictures + "/harbour (3).jpg");
        QString question;
        shown = inSaveDialog(area, [&](EditorSaveDialog *dialog) {
            QVERIFY(LvTest::writeFile(mPictures + "/harbour (3).jpg", theirs));
            whenModal<QMessageBox>([&](QMessageBox *box) {
                question = box->text();
                box->button(QMessageBox::No)->click();
            });
            QTest::mouseClick(dialog->saveToButton(), Qt::LeftButton);
        });
        QCOMPARE(shown, QStringLiteral("harbour (3).jpg"));
        QVERIFY2(question.contains("harbour (3).jpg"), qPrintable(question));
        QTest::qWait(200);
        for (const char *name : {"harbour (2).jpg", "harbour (3).jpg"})
            QCOMPARE(LvTest::readFile(mPictures + "/" + name), theirs);
        QCOMPARE(LvTest::readFile(mPhoto), photoBytes);
        QCOMPARE(QDir(mPictures).entryList(QDir::Files, QDir::Name),
                 (QStringList{"harbour (1).jpg", "harbour (2).jpg", "harbour (3).jpg", "harbour.jpg"}));

        whenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
        d.mainWindow()->close();
    }
};

LV_TEST_CLASS(TstPastedSave)
#include "tst_pastedsave.moc"
