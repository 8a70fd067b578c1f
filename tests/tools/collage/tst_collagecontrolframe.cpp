// The Collage side panel: the save path and format with the JPEG quality question,
// the saved picture without the empty-region pattern, the index bar following the
// chooser's scroll, and the insert menu's clipboard entry and pasted objects.
#include "CollageTabDriver.h"

#include "AddressSpaceLimit.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoScrollArea.h"
#include "CollagePropFrame.h"
#include "CollageTemplateListFrame.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectPropertyDialog.h"
#include "JpegQualityDialog.h"
#include "SaveUtils.h"
#include "ShowInFinderDialog.h"
#include "TestModal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace CollageTabFixture;

namespace {

// Each test shows a collage tab of its own and works it through the panel's buttons or the tab's
// methods. The save dialog is replaced by a function that returns a path, and answers to modal
// dialogs are queued before the call that opens them, because that call blocks. Settings,
// clipboard, save function and popups outlive a tab, so they are reset around every test. The
// insert popup is a top-level window and is therefore looked up in the application, not in the
// panel; null means it is not open or lacks the entry.
CoIconButton *insertEntry(const char *command)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *popup = qobject_cast<CoPopup *>(widget);
        if (popup && popup->isVisible() && popup->objectName() == QLatin1String("insertPopup"))
            return popup->findChild<CoIconButton *>(QLatin1String(command) + QStringLiteral("Button"));
    }
    return nullptr;
}

// Closes every visible CoPopup, not just the insert one, so a popup left open by one test cannot
// be found by the next.
void closeInsertPopups()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<CoPopup *>(widget) && widget->isVisible())
            widget->close();
}

// The group is read from the button's _group property; an empty string means that no button is
// checked.
QString checkedGroup(ShownCollageTab &t)
{
    QAbstractButton *button = t.panel()->indexButtons()->checkedButton();
    return button ? button->property("_group").toString() : QString();
}

} // namespace

// The tests have only the bundle and the temporary folder in common, and those that write there
// use names of their own.
class TstCollageControlFrame : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in this function makes Qt Test skip the tests, which need both the folder and
        // the bundle.
        mDir = LvTest::newTempDir(mTemp);
        QVERIFY(loadCollageBundle());
    }
    void init() { resetCollageSettings(); }
    void cleanup()
    {
        // Runs after a failed test too. The save functions capture locals of their test by
        // reference, so none may stay installed once that test has returned.
        SaveUtils::setSaveDialogForTesting(nullptr);
        QApplication::clipboard()->clear();
        closeInsertPopups();
    }

    // An empty stored value stands for a setting that is absent. An unknown format falls back to
    // PNG, and jpeg yields the ending .jpg.
    void theStoredFormatNamesTheProposal_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::newRow("unset") << QString() << "collage.png";
        QTest::newRow("unwritable") << "xyz" << "collage.png";
        QTest::newRow("jpeg") << "jpeg" << "collage.jpg";
    }

    void theStoredFormatNamesTheProposal()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        // The unset row must leave the key unwritten, which differs from storing an empty string.
        if (!stored.isEmpty())
            CoConfig::setValue(QStringLiteral("Collage/SaveFormat"), stored);
        CoConfig::setValue(QStringLiteral("Collage/SavePath"), mDir);
        ShownCollageTab t;
        QString proposed;
        // Notes the proposed path and returns an empty one, as a cancelled dialog does, so nothing
        // is saved.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &request) {
            proposed = request.path;
            return QString();
        });
        QTest::mouseClick(t.control<QAbstractButton>("saveButton"), Qt::LeftButton);
        QCOMPARE(proposed, mDir + "/" + name);
    }

    // Three saves in one tab: a JPEG accepted at quality 61, a JPEG cancelled at the question, and
    // a PNG that must not ask. The second depends on the first, whose quality it expects to be
    // offered again.
    void jpegAsksTheQualityPngNever()
    {
        const QString folder = mDir + "/quality";
        QDir().mkpath(folder);
        ShownCollageTab t;
        t.item()->loadRegionImage(0, solidPhoto(photoColor(0)));
        QString target = folder + QStringLiteral("/a.jpg");
        // Captures target by reference, so assigning a new path redirects the next save without
        // installing another function.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &) { return target; });
        // -1 means that the question never came up, which no real quality could be mistaken for.
        int asked = -1;
        whenModal<JpegQualityDialog>([&](JpegQualityDialog *dialog) {
            asked = dialog->quality();
            dialog->setQuality(61);
            dialog->accept();
        });
        whenModal<ShowInFinderDialog>([](ShowInFinderDialog *dialog) { dialog->reject(); });
        t.tab.saveImage();
        // 95 is what the dialog offers while no quality is stored; the 61 chosen in it must then
        // reach the settings along with format and folder.
        QCOMPARE(asked, 95);
        QCOMPARE(QImageReader(target).size(), QSize(800, 800));
        QCOMPARE(CoConfig::intValue(QStringLiteral("Collage/JpegQuality"), 0), 61);
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Collage/SaveFormat"), QString()), QStringLiteral("jpeg"));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Collage/SavePath"), QString()), folder);

        target = folder + QStringLiteral("/b.jpg");
        asked = -1;
        whenModal<JpegQualityDialog>([&](JpegQualityDialog *dialog) {
            asked = dialog->quality();
            dialog->reject();
        });
        t.tab.saveImage();
        // The dialog starts from the stored 61, and rejecting it drops the whole save, so no file
        // may appear. That is why no answer to the dialog after saving is queued here.
        QCOMPARE(asked, 61);
        QVERIFY(!QFileInfo::exists(target));

        target = folder + QStringLiteral("/c.png");
        bool pngAsked = false;
        // Here the expected course is that no dialog comes, so the callback must cope with null
        // and is given a limit of 1500 ms.
        whenModal<JpegQualityDialog>([&](JpegQualityDialog *dialog) {
            if (dialog) {
                pngAsked = true;
                dialog->reject();
            }
        }, 1500);
        whenModal<ShowInFinderDialog>([](ShowInFinderDialog *dialog) { dialog->reject(); });
        t.tab.saveImage();
        QVERIFY(QFileInfo::exists(target));
        // Outlasts the 1500 ms limit, so a late question would still be noticed and the callback
        // is done before pngAsked goes out of scope.
        QTest::qWait(1600);
        QVERIFY(!pngAsked);
    }

    void aFailedWriteSaysSo()
    {
        ShownCollageTab t;
        // The folder in this path does not exist, so the write itself fails and the message box is
        // the only result.
        SaveUtils::setSaveDialogForTesting(
            [&](const SaveUtils::SaveDialogRequest &) { return mDir + QStringLiteral("/missing/dir/out.png"); });
        QString text;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            box->accept();
        });
        t.tab.saveImage();
        // Which file, and why.
        QCOMPARE(text, QObject::tr("error/notsaved").arg("out.png", QObject::tr("error/nofolder")));
    }

    void aCollageTooLargeToHoldFailsClearly()
    {
        ShownCollageTab t;
        t.item()->loadRegionImage(0, solidPhoto(photoColor(0)));
        t.panel()->propFrame()->setTemplateSize(QSize(20000, 20000));
        const QString target = mDir + QStringLiteral("/huge.png");
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &) { return target; });
        QString text;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            // A null box leaves the text empty, and the comparison below then fails instead of the
            // test crashing.
            text = box ? box->text() : QString();
            if (box)
                box->accept();
        });
        // Starts non-empty so that the final check proves a failed share clears the name.
        QString name = QStringLiteral("old");
        IMG::Image shared;
        {
            // 1.6 GB of ARGB pixels cannot be had within 512 MB more.
            LvTest::AddressSpaceLimit limit(512ull << 20);
            // Without the limit in force the huge image might really be allocated, and the test
            // would prove nothing.
            QVERIFY(limit.isSet());
            t.tab.saveImage();
            shared = t.tab.shareCurrentImage(name);
        }
        // Checked outside the block, with the limit lifted again. Both ways out are covered:
        // saving reports the failure and leaves no file, sharing gives a null image.
        QCOMPARE(text, QObject::tr("msg/failedtosave"));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(shared.isNull());
        QVERIFY(name.isEmpty());
    }

    void theSavedPictureHasNoEmptyPattern()
    {
        ShownCollageTab t;
        t.item()->loadRegionImage(0, solidPhoto(photoColor(1)));
        // The canvas as the view paints it, with the pattern in the empty regions.
        QImage canvas(800, 800, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and leftovers could pass for a difference from the
        // saved picture.
        canvas.fill(0);
        {
            QPainter painter(&canvas);
            // The item paints around its centre, so the origin goes to the middle of the 800 x 800
            // canvas to line up with the saved picture pixel for pixel.
            painter.translate(400, 400);
            t.item()->paint(&painter, t.item()->boundingRect());
        }
        const QImage saved = t.panel()->makeImage();
        QCOMPARE(saved.size(), QSize(800, 800));
        // Making the picture must leave the pattern switched on for the view.
        QVERIFY(t.item()->emptyPatternEnabled());
        // Pixel (200, 200) is scene point (-200, -200), in the upper left region that holds the
        // photo.
        QCOMPARE(saved.pixelColor(200, 200).rgb(), photoColor(1).rgb());
        // Region 3 is empty: the canvas shows the pattern there, the picture none of it.
        int differing = 0;
        // The grid takes 43 x 43 points, 450 to 744 each way, all in the lower right region.
        QSet<QRgb> savedColours;
        for (int y = 450; y < 750; y += 7) {
            for (int x = 450; x < 750; x += 7) {
                savedColours.insert(saved.pixel(x, y));
                if (saved.pixel(x, y) != canvas.pixel(x, y))
                    ++differing;
            }
        }
        // Two halves of one proof: the canvas did have something there that the picture lacks, and
        // the picture has a single flat colour.
        QVERIFY(differing > 0);
        QCOMPARE(savedColours.size(), 1);
    }

    void regionPictureIsOneRegionAlone()
    {
        ShownCollageTab t;
        t.item()->loadRegionImage(1, solidPhoto(photoColor(2)));
        const QImage region = t.panel()->makeRegionImage(1);
        // The region's bounds may be fractional; toAlignedRect gives the smallest whole-pixel
        // rectangle around them, which the picture must match.
        const QRect expected = t.item()->collageTemplate()->regionAt(1)->path().boundingRect().toAlignedRect();
        QCOMPARE(region.size(), expected.size());
        QCOMPARE(region.pixelColor(region.width() / 2, region.height() / 2).rgb(), photoColor(2).rgb());
        // An index past the last region or below zero gives a null image.
        QVERIFY(t.panel()->makeRegionImage(4).isNull());
        QVERIFY(t.panel()->makeRegionImage(-1).isNull());
    }

    void theIndexBarFollowsTheScroll()
    {
        // The low window makes the chooser scroll far enough; the check on the maximum below
        // confirms that group 5 can be brought to the top.
        ShownCollageTab t(QSize(1200, 500));
        CollageTemplateListFrame *chooser = t.panel()->templateList();
        QScrollBar *bar = t.panel()->scrollArea()->verticalScrollBar();
        QCOMPARE(checkedGroup(t), QStringLiteral("2"));
        QVERIFY(bar->maximum() > chooser->offsetOfGroup(QStringLiteral("5")));
        bar->setValue(chooser->offsetOfGroup(QStringLiteral("5")));
        QCOMPARE(checkedGroup(t), QStringLiteral("5"));
        QVERIFY(t.panel()->indexButtons()->checkedButton()->objectName().endsWith(QLatin1String("5")));
        // Group 10 may lie too near the end to reach the top, so the value is capped and the next
        // line confirms that the capped offset still belongs to it.
        bar->setValue(std::min(bar->maximum(), chooser->offsetOfGroup(QStringLiteral("10"))));
        QCOMPARE(chooser->groupOfOffset(bar->value()), QStringLiteral("10"));
        QCOMPARE(checkedGroup(t), QStringLiteral("10"));
        // A click on a button scrolls to its group.
        QTest::mouseClick(t.panel()->indexButtons()->buttons().at(2), Qt::LeftButton);
        // The groups begin at 2, so the button at position 2 is that of group 4. The click's
        // scroll is waited for, unlike the direct settings above, whose effect is checked at once.
        QVERIFY(LvTest::waitFor([&] { return bar->value() == chooser->offsetOfGroup(QStringLiteral("4")); }, 3000));
        QCOMPARE(checkedGroup(t), QStringLiteral("4"));
    }

    void theClipboardEntryNeedsAnImage_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("text only") << false;
        QTest::newRow("an image") << true;
    }

    void theClipboardEntryNeedsAnImage()
    {
        QFETCH(bool, image);
        ShownCollageTab t;
        auto *data = new QMimeData;
        if (image)
            data->setImageData(solidPhoto(photoColor(3)));
        else
            data->setText(QStringLiteral("words"));
        // The clipboard takes ownership of the data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(data);
        QTest::mouseClick(t.panel()->insertButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([] { return insertEntry("clipboard") != nullptr; }, 2000));
        QCOMPARE(insertEntry("clipboard")->isEnabled(), image);
        // These entries must be there in both rows; only the clipboard entry depends on the
        // clipboard's content.
        for (const char *command : {"sticker", "image", "figure", "text"})
            QVERIFY(insertEntry(command));
    }

    void aPastedObjectLandsCentred()
    {
        ShownCollageTab t;
        EditorObjectControlItem *layer = t.tab.objectControlItem();
        t.panel()->propertyDialog()->createNewTextItem();
        QCOMPARE(layer->allItemList().size(), 1);
        EditorObjectItem *text = layer->allItemList().first();
        // Moved off the centre so that a paste that merely kept the copied position would be
        // caught.
        text->setCenter(250, -180);
        layer->copyItemToClipboard(text);
        // With nothing selected beforehand, the selection checked at the end can only come from
        // the paste.
        layer->clearSelection();
        QTest::mouseClick(t.panel()->insertButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([] { return insertEntry("clipboard") != nullptr; }, 2000));
        QVERIFY(insertEntry("clipboard")->isEnabled());
        QTest::mouseClick(insertEntry("clipboard"), Qt::LeftButton);
        QCOMPARE(layer->allItemList().size(), 2);
        // The pasted object is the last in the list, behind the original.
        EditorObjectItem *pasted = layer->allItemList().last();
        QCOMPARE(pasted->pos(), QPointF(0, 0));
        QCOMPARE(layer->selectedItemList(), QList<EditorObjectItem *>{pasted});
        QVERIFY(LvTest::waitFor([&] { return t.panel()->existingPropertyDialog()->isVisible(); }, 2000));
    }
};

LV_TEST_CLASS(TstCollageControlFrame)
#include "tst_collagecontrolframe.moc"
