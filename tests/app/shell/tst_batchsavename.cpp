// The batch editor's save dialog in the program's main window over camera photos,
// saving into the photos' own folder: a name rule that leaves the names as they are
// would write over the photos, which the save does not do. The example line says
// so before OK, and OK says why the run does not start, fills in the prefix and
// starts nothing; the run that follows writes the new names beside the untouched
// photos.
#include "LvTest.h"

#include "BatchBottomFrame.h"
#include "BatchModule.h"
#include "BatchSaveDialog.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "MainWindow.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "ShowInFinderDialog.h"
#include "TestCameraPhoto.h"
#include "TestModal.h"
#include "TnListModel.h"
#include "ViewerModule.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

class TstBatchSaveName : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        ViewerModule::registerModule();
        BatchModule::registerModule();
    }

    // With each rule that keeps the name, into the photos' own folder.
    void keptNamesAreRefusedWithTheReason_data()
    {
        QTest::addColumn<QString>("rule"); // the radio of the rule, its edit emptied
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("filled"); // what OK puts into the edit
        QTest::addColumn<QStringList>("written"); // the run after a second OK
        QTest::newRow("prefix emptied") << "prefixRadio" << "prefixEdit" << "batch_"
                                        << QStringList{"DSC_0001.jpg", "DSC_0002.jpg", "batch_DSC_0001.jpg",
                                                       "batch_DSC_0002.jpg"};
        QTest::newRow("suffix emptied") << "suffixRadio" << "suffixEdit" << "_batch"
                                        << QStringList{"DSC_0001.jpg", "DSC_0001_batch.jpg", "DSC_0002.jpg",
                                                       "DSC_0002_batch.jpg"};
    }
    void keptNamesAreRefusedWithTheReason()
    {
        QFETCH(QString, rule);
        QFETCH(QString, edit);
        QFETCH(QString, filled);
        // A folder of the case's own.
        const QString dir = LvTest::newTempDir(mHolder) + QLatin1Char('/')
                            + QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-zA-Z]+"), "-");
        QVERIFY(QDir().mkpath(dir));
        const QStringList photos{dir + "/DSC_0001.jpg", dir + "/DSC_0002.jpg"};
        QVERIFY(writeCameraPhoto(photos.at(0), QSize(4000, 3000), 20)
                && writeCameraPhoto(photos.at(1), QSize(4000, 3000), 200));
        const QByteArray first = LvTest::readFile(photos.at(0));
        CoConfig::deleteCategory(QStringLiteral("Batch"));
        QFile::remove(BatchWidget::automaticRecipePath());
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("batch"));

        MainWindow window(false);
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *tab = qobject_cast<BatchWidget *>(window.tabs().value(QStringLiteral("batch")));
        QVERIFY(tab);
        tab->loadFiles(photos);
        QVERIFY(LvTest::waitFor([&] { return tab->listModel()->rowCount() == 2 && !tab->previewImage().isNull(); },
                                60000));

        QString exampleLine;
        QString told;
        QString prefixAfter;
        bool stayedOpen = false;
        whenModal<BatchSaveDialog>([&](BatchSaveDialog *dialog) {
            // The photos' own folder, the rule's edit emptied by the keys.
            auto *location = LvTest::child<QWidget>(dialog, "saveLocation");
            auto *name = LvTest::child<QWidget>(dialog, "saveName");
            QTest::mouseClick(LvTest::child<QRadioButton>(location, "originalRadio"), Qt::LeftButton, {},
                              QPoint(4, 4));
            QTest::mouseClick(LvTest::child<QRadioButton>(name, qPrintable(rule)), Qt::LeftButton, {}, QPoint(4, 4));
            auto *field = LvTest::child<QLineEdit>(name, qPrintable(edit));
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            exampleLine = LvTest::child<QLabel>(name, "exampleLabel")->text();
            QPushButton *ok = LvTest::child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok);
            whenModal<QMessageBox>([&told](QMessageBox *box) {
                told = box->text();
                box->button(QMessageBox::Ok)->click();
            });
            QTest::mouseClick(ok, Qt::LeftButton);
            stayedOpen = dialog->isVisible();
            prefixAfter = field->text();
            // OK again, with the name the rule now gives.
            whenModal<ShowInFinderDialog>([](ShowInFinderDialog *notice) { notice->reject(); }, 60000);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(LvTest::child<CoIconButton>(tab->bottomFrame(), "saveButton"), Qt::LeftButton);

        QCOMPARE(exampleLine, QString::fromUtf8("Example: example.jpg \u2794 example.jpg "
                                                "(the photo written over: not allowed)"));
        QCOMPARE(told, QStringLiteral("In the photos' own folder the names must change, or the photos would be "
                                      "written over. Complete the name rule, or choose another folder."));
        QVERIFY(stayedOpen);
        QCOMPARE(prefixAfter, filled);
        QVERIFY(LvTest::waitFor([&] { return tab->processing()->mode() == BatchWidgetPrivate::Mode::Preview; },
                                60000));
        QTEST(QDir(dir).entryList(QDir::Files, QDir::Name), "written");
        // The photo itself is as it was.
        QCOMPARE(LvTest::readFile(photos.at(0)), first);
    }
};

LV_TEST_CLASS(TstBatchSaveName)
#include "tst_batchsavename.moc"
