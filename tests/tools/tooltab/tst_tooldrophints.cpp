// The drop hint of every tool tab's empty canvas: the sentence ends with the open
// link, and following the link from the keyboard opens the tab's open dialog.
#include "LvTest.h"
#include "TestModal.h"

#include "CoLanguage.h"
#include "CoResource.h"
#include "CommTabRegistry.h"
#include "CommWidget.h"
#include "GraphicsView.h"
#include "ToolsModule.h"

#include <QFileDialog>
#include <QTextDocument>

#include <memory>

// Creates each tab by name through CommTabRegistry, with no main window around it, and inspects
// the DropHintLabel found inside. The resource bundle, the language and the tool module's
// registration come first, because the rows create tabs by name and compare the hint's wording. A
// row whose hint is hidden still has its text checked, but ends before the keyboard part.
class TstToolDropHints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
        CoLanguage::load();
        ToolsModule::registerModule();
    }

    void hintEndsWithOpenLink_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("shown");
        // The collage shows its template's empty regions at once, not the hint.
        QTest::newRow("combine") << "combine" << true;
        QTest::newRow("collage") << "collage" << false;
        QTest::newRow("anigif") << "anigif" << true;
        QTest::newRow("cutout") << "cutout" << true;
        QTest::newRow("print") << "print" << true;
    }
    void hintEndsWithOpenLink()
    {
        QFETCH(QString, tab);
        QFETCH(bool, shown);
        std::unique_ptr<CommWidget> widget(CommTabRegistry::create(tab, nullptr));
        QVERIFY(widget);
        widget->created();
        widget->resize(1100, 760);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        DropHintLabel *hint = widget->findChild<DropHintLabel *>(QStringLiteral("dropHintLabel"));
        QVERIFY(hint);
        QCOMPARE(hint->isVisible(), shown);
        // Parsing the hint as HTML drops its tags, and simplified() folds line breaks and runs of
        // spaces, so only the wording is compared.
        QTextDocument document;
        document.setHtml(hint->hintText());
        QCOMPARE(document.toPlainText().simplified(), QStringLiteral("Drop a photo here, or Open"));
        // The plain text above has lost the link, so its target is looked for in the raw markup.
        QVERIFY(hint->hintText().contains(QStringLiteral("<a href=\"lvq://open\">Open</a>")));
        if (!shown)
            return;

        bool opened = false;
        // Set up before the keys are sent: a dialog that runs its own event loop would hold
        // keyClick until something closes it.
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            opened = true;
            static_cast<QDialog *>(dialog)->reject();
        });
        hint->setFocus(Qt::TabFocusReason);
        QTest::keyClick(hint, Qt::Key_Tab);
        QTest::keyClick(hint, Qt::Key_Return);
        QVERIFY(LvTest::waitFor([&] { return opened; }, 3000));
    }
};

LV_TEST_CLASS(TstToolDropHints)
#include "tst_tooldrophints.moc"
