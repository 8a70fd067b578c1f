// The question before objects beyond the picture are merged: a click on a picture
// answers it, Escape and the close button leave it unanswered; the registered asker
// passes the answer on.
#include "LvTest.h"

#include "CoIconButton.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectMergeDialog.h"
#include "ObjectLayerFixture.h"
#include "TestModal.h"

// exec() blocks, so each answer is arranged with whenModal beforehand and given from inside the
// dialog's own event loop.
class TstMergeDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }

    void picturesFillTheButtons()
    {
        EditorObjectMergeDialog dialog;
        dialog.show();
        // The layout gives the buttons their size only once the window is up, so measuring earlier
        // would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (CoIconButton *button : { dialog.clipButton(), dialog.expandButton() })
            QVERIFY(button->width() >= 40 && button->height() >= 30);
    }

    void pictureClickAnswers_data()
    {
        QTest::addColumn<bool>("expandClicked");
        QTest::newRow("clip") << false;
        QTest::newRow("expand") << true;
    }
    void pictureClickAnswers()
    {
        QFETCH(bool, expandClicked);
        EditorObjectMergeDialog dialog;
        whenModal<EditorObjectMergeDialog>([expandClicked](EditorObjectMergeDialog *shown) {
            QTest::mouseClick(expandClicked ? shown->expandButton() : shown->clipButton(), Qt::LeftButton);
        });
        // Both pictures accept the dialog; only isExpand() tells which one was clicked.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.isExpand(), expandClicked);
    }

    void escapeAndCloseReject()
    {
        // A fresh dialog for each way out, so that the second result cannot be left over from the
        // first.
        for (bool escape : { true, false }) {
            EditorObjectMergeDialog dialog;
            whenModal<EditorObjectMergeDialog>([escape](EditorObjectMergeDialog *shown) {
                if (escape)
                    QTest::keyClick(shown, Qt::Key_Escape);
                else
                    shown->close();
            });
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        }
    }

    void registeredAskerPassesTheAnswerOn()
    {
        const EditorObjectDialogRegistry::MergeAsker &ask = EditorObjectDialogRegistry::mergeAsker();
        QVERIFY(ask);
        // Starts as the opposite of the expected answer: clip has to write false over it, so an
        // asker that never stored the answer would fail.
        bool expand = true;
        whenModal<EditorObjectMergeDialog>(
            [](EditorObjectMergeDialog *shown) { QTest::mouseClick(shown->clipButton(), Qt::LeftButton); });
        QVERIFY(ask(nullptr, &expand));
        QVERIFY(!expand);
        // Set to false again so that a rejected question that stored true would be noticed. The
        // return value alone says whether there was an answer.
        expand = false;
        whenModal<EditorObjectMergeDialog>([](EditorObjectMergeDialog *shown) { shown->reject(); });
        QVERIFY(!ask(nullptr, &expand));
        QVERIFY(!expand);
    }
};

LV_TEST_CLASS(TstMergeDialog)
#include "tst_mergedialog.moc"
