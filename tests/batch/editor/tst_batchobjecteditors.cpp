// Objects placed over every photo, as the user adds them in the batch editor: the
// popup of object kinds opened from an empty row, objects pasted from the
// clipboard, a picker cancelled, the property dialog and the tab's visibility,
// and the objects and their tags in the photos a save run writes.
#include "BatchEditorFixture.h"

#include "BatchControlFrame.h"
#include "BatchControlGroupFrame.h"
#include "BatchControlObjectListFrame.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSettings.h"
#include "CoToast.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectKindRegistry.h"
#include "EditorObjectTextItem.h"
#include "ProjectWriter.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"
#include "ShowInFinderDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QTimer>

using namespace BatchEditorFixture;

namespace {

// Shows the tab with the photos (one of its own when none are given; the panel
// takes edits once a photo is listed) and the insert group open, as the user sees it.
void objectEditorsShow(BatchWidget &tab, QStringList files = {})
{
    static QTemporaryDir own;
    if (files.isEmpty())
        files << writePhoto(own.path(), QStringLiteral("own.png"), QSize(64, 48));
    tab.resize(1200, 800);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QVERIFY(loadAndWait(&tab, files));
    BatchControlGroupFrame *group = tab.controlFrame()->insertGroup();
    if (!tab.controlFrame()->objectList()->isVisible())
        QTest::mouseClick(group->titleButton(), Qt::LeftButton);
    QVERIFY(tab.controlFrame()->objectList()->isVisible());
}

// Opens the popup of object kinds from row index's add button.
QWidget *objectEditorsPopup(BatchControlFrame *panel, int index)
{
    QTest::mouseClick(panel->objectList()->rowAddButton(index), Qt::LeftButton);
    return panel->objectPopup();
}

CoIconButton *objectEditorsKind(QWidget *popup, const char *command)
{
    return popup ? popup->findChild<CoIconButton *>(QLatin1String(command) + QStringLiteral("Button")) : nullptr;
}

QImage objectEditorsSolid(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

bool objectEditorsMagenta(const QColor &colour)
{
    return colour.red() > 200 && colour.blue() > 200 && colour.green() < 60;
}

} // namespace

class TstBatchObjectEditors : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    int mCase = 0;
    QTimer mNoticeCloser;

    QString freshFolder(const QString &name)
    {
        const QString folder = QStringLiteral("%1/%2-%3").arg(mDir, name).arg(++mCase);
        QDir().mkpath(folder);
        return folder;
    }

    // Saves every photo of the tab as PNG into out with the prefix "out_".
    static bool saveAll(BatchWidget &tab, const QString &out)
    {
        SaveLocationConfig location;
        location.type = SaveLocationConfig::CustomFolder;
        location.customFolder = out;
        SaveNameConfig name;
        name.mode = SaveNameConfig::Basic;
        name.basicType = SaveNameConfig::Prefix;
        name.basicPrefix = QStringLiteral("out_");
        SaveOptionConfig option;
        option.format = QStringLiteral("png");
        option.keepFileTime = false;
        tab.startSave(&location, &name, &option);
        return LvTest::waitFor([&] { return tab.processing()->mode() != BatchWidgetPrivate::Mode::Save; }, 30000);
    }

    // A visible magenta image object over the middle of the photos, in row index.
    static EditorObjectItem *addPicture(BatchControlFrame *panel, EditorObjectLayer *layer, int index)
    {
        auto *item = new EditorObjectImageItem;
        item->loadImage(objectEditorsSolid(QSize(16, 16), QColor(255, 0, 255)));
        item->setRect(QRectF(-8, -8, 16, 16));
        item->setAnchor(EditorObjectItem::anchorFromId(QStringLiteral("middle-center")));
        panel->objectList()->addItem(index, item);
        layer->addItem(item);
        return item;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
        mNoticeCloser.setInterval(10);
        connect(&mNoticeCloser, &QTimer::timeout, this, [] {
            if (auto *notice = qobject_cast<ShowInFinderDialog *>(QApplication::activeModalWidget()))
                notice->reject();
        });
        mNoticeCloser.start();
        BatchWidget tab;
        QVERIFY2(tab.controlFrame()->insertGroup() && tab.controlFrame()->objectList(),
                 "the objects area supplies the layer and its dialog");
    }

    // The kinds offered from an empty row: the smart kind only in developer
    // testing mode, and the clipboard entry only while the clipboard holds an
    // image or an object package.
    void popupKinds()
    {
        const bool testing = CoSettings::isTesting();
        BatchWidget tab;
        objectEditorsShow(tab);
        BatchControlFrame *panel = tab.controlFrame();
        QApplication::clipboard()->clear();

        CoSettings::setTesting(false);
        QWidget *popup = objectEditorsPopup(panel, 0);
        QVERIFY(popup && popup->isVisible());
        for (const char *kind : {"sticker", "image", "figure", "filter", "text"})
            QVERIFY2(objectEditorsKind(popup, kind), kind);
        QVERIFY(!objectEditorsKind(popup, "smart"));
        QVERIFY(!objectEditorsKind(popup, "clipboard")->isEnabled());
        popup->close();

        CoSettings::setTesting(true);
        QApplication::clipboard()->setImage(objectEditorsSolid(QSize(8, 8), Qt::red));
        popup = objectEditorsPopup(panel, 3);
        const bool smartModule = EditorObjectKindRegistry::hasConstructor(QStringLiteral("smart"))
                                 && EditorObjectDialogRegistry::hasPage(EditorObjectItem::SmartItemType);
        QCOMPARE(bool(objectEditorsKind(popup, "smart")), smartModule);
        QVERIFY(objectEditorsKind(popup, "clipboard")->isEnabled());
        QCOMPARE(objectEditorsKind(popup, "text")->property("_index").toInt(), 3);
        popup->close();
        CoSettings::setTesting(testing);
        QApplication::clipboard()->clear();
    }

    // A text object chosen from the popup fills the row it was asked from, visible
    // and anchored in the middle.
    void textFromThePopup()
    {
        BatchWidget tab;
        objectEditorsShow(tab);
        BatchControlFrame *panel = tab.controlFrame();
        QSignalSpy changed(panel->objectList(), &BatchControlObjectListFrame::changed);
        QTest::mouseClick(objectEditorsKind(objectEditorsPopup(panel, 2), "text"), Qt::LeftButton);
        EditorObjectItem *item = panel->objectList()->itemAt(2);
        QVERIFY(item);
        QCOMPARE(item->anchor(), EditorObjectItem::anchorFromId("middle-center"));
        QVERIFY(item->isVisible());
        QVERIFY(panel->objectList()->rowCheckBox(2)->isChecked());
        QVERIFY(changed.count() >= 1);
        QVERIFY(panel->insertGroup()->isModified());
        QVERIFY(panel->isModified());
        QVERIFY(!panel->objectPopup() || !panel->objectPopup()->isVisible());
    }

    // Pasted objects come without an anchor and get the middle; a package that
    // cannot be read adds nothing and says so.
    void pastedObjects()
    {
        BatchWidget tab;
        objectEditorsShow(tab);
        BatchControlFrame *panel = tab.controlFrame();
        auto *layer = qobject_cast<EditorObjectControlItem *>(tab.objectControlItem());
        QVERIFY(layer);

        EditorObjectTextItem source;
        source.setText("copied");
        source.setPos(120, 80);
        layer->copyItemToClipboard(&source);
        QTest::mouseClick(objectEditorsKind(objectEditorsPopup(panel, 1), "clipboard"), Qt::LeftButton);
        EditorObjectItem *pasted = panel->objectList()->itemAt(1);
        QVERIFY(pasted);
        QCOMPARE(pasted->titleText(), QString("copied"));
        QCOMPARE(pasted->anchor(), EditorObjectItem::anchorFromId("middle-center"));
        QCOMPARE(layer->activeItemList(false).size(), 1);

        // An image on the clipboard becomes an image object of the row.
        QApplication::clipboard()->setImage(objectEditorsSolid(QSize(10, 10), Qt::green));
        QTest::mouseClick(objectEditorsKind(objectEditorsPopup(panel, 4), "clipboard"), Qt::LeftButton);
        EditorObjectItem *image = panel->objectList()->itemAt(4);
        QVERIFY(qobject_cast<EditorObjectImageItem *>(image));
        QCOMPARE(image->anchor(), EditorObjectItem::anchorFromId("middle-center"));

        auto *broken = new QMimeData;
        broken->setData(QLatin1String(EditorObjectLayer::ObjectMimeType), "not a package");
        QApplication::clipboard()->setMimeData(broken);
        CoIconButton *clipboard = objectEditorsKind(objectEditorsPopup(panel, 5), "clipboard");
        QVERIFY(clipboard->isEnabled());
        QTest::mouseClick(clipboard, Qt::LeftButton);
        QVERIFY(!panel->objectList()->itemAt(5));
        QCOMPARE(layer->activeItemList(false).size(), 2);
        const QString unsupported = QCoreApplication::translate("BatchControlFrame", "error/unsupportedformat");
        QVERIFY(LvTest::waitFor([&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *toast = qobject_cast<CoToastWidget *>(widget);
                if (toast && toast->isVisible() && toast->currentText() == unsupported)
                    return true;
            }
            return false;
        }));
        QApplication::clipboard()->clear();
    }

    // The popups of the pickers opened by the test's row, other than the list of kinds.
    static QList<CoPopup *> openPickers(const QWidget *kinds)
    {
        QList<CoPopup *> pickers;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *picker = qobject_cast<CoPopup *>(widget);
            if (picker && picker != kinds && picker->isVisible())
                pickers << picker;
        }
        return pickers;
    }

    // An object that a picker delivers with an anchor keeps it in its row.
    void anchoredObjectKeepsItsAnchor()
    {
        BatchWidget tab;
        objectEditorsShow(tab);
        BatchControlFrame *panel = tab.controlFrame();
        EditorObjectLayer *layer = tab.objectControlItem();
        CoIconButton *sticker = objectEditorsKind(objectEditorsPopup(panel, 6), "sticker");
        QWidget *kinds = panel->objectPopup();
        EditorObjectTextItem *delivered = nullptr;
        QTimer deliver;
        deliver.setInterval(20);
        connect(&deliver, &QTimer::timeout, [&] {
            const QList<CoPopup *> pickers = openPickers(kinds);
            if (pickers.isEmpty() || delivered)
                return;
            delivered = new EditorObjectTextItem;
            delivered->setText("anchored");
            delivered->setAnchor(EditorObjectItem::anchorFromId("bottom-right"));
            layer->addItem(delivered);
            for (CoPopup *picker : pickers)
                picker->reject();
        });
        deliver.start();
        QTest::mouseClick(sticker, Qt::LeftButton);
        deliver.stop();
        QVERIFY(delivered);
        QCOMPARE(panel->objectList()->itemAt(6), delivered);
        QCOMPARE(delivered->anchor(), EditorObjectItem::anchorFromId("bottom-right"));
    }

    // Closing the sticker picker without a choice adds nothing.
    void cancelledPickerAddsNothing()
    {
        BatchWidget tab;
        objectEditorsShow(tab);
        BatchControlFrame *panel = tab.controlFrame();
        CoIconButton *sticker = objectEditorsKind(objectEditorsPopup(panel, 0), "sticker");
        QVERIFY(sticker);
        QWidget *kinds = panel->objectPopup();
        bool closed = false;
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [&] {
            for (CoPopup *picker : openPickers(kinds)) {
                picker->reject();
                closed = true;
            }
        });
        closer.start();
        QTest::mouseClick(sticker, Qt::LeftButton);
        closer.stop();
        QVERIFY(closed);
        QVERIFY(!panel->objectList()->itemAt(0));
        QVERIFY(tab.objectControlItem()->activeItemList(false).isEmpty());
        QVERIFY(!panel->insertGroup()->isModified());
    }

    // Selecting a listed object shows the property dialog; hiding the tab hides
    // it, and showing the tab again with the object selected brings it back.
    void dialogFollowsTheTab()
    {
        QTemporaryDir dir;
        BatchWidget tab;
        objectEditorsShow(tab, {writePhoto(dir.path(), "a.png", QSize(64, 48))});
        BatchControlFrame *panel = tab.controlFrame();
        addPicture(panel, tab.objectControlItem(), 0);
        tab.objectControlItem()->clearSelection();
        QVERIFY(!panel->propertyDialog() || !panel->propertyDialog()->isVisible());

        QTest::mouseClick(panel->objectList()->rowTitleButton(0), Qt::LeftButton);
        QVERIFY(panel->propertyDialog());
        QVERIFY(LvTest::waitFor([&] { return panel->propertyDialog()->isVisible(); }));
        tab.visibilityChanged(false);
        QVERIFY(!panel->propertyDialog()->isVisible());
        tab.visibilityChanged(true);
        QVERIFY(LvTest::waitFor([&] { return panel->propertyDialog()->isVisible(); }));
    }

    // A switched-on image object is in every photo a run writes; switched off, in
    // none.
    void objectsInSavedPhotos_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void objectsInSavedPhotos()
    {
        QFETCH(bool, visible);
        const QString sources = freshFolder("src");
        const QString out = freshFolder("out");
        const QStringList files{writePhoto(sources, "a.png", QSize(64, 48)), writePhoto(sources, "b.png", QSize(80, 60))};
        BatchWidget tab;
        objectEditorsShow(tab, files);
        BatchControlFrame *panel = tab.controlFrame();
        addPicture(panel, tab.objectControlItem(), 2);
        if (!visible) {
            QCheckBox *check = panel->objectList()->rowCheckBox(2);
            QTest::mouseClick(check, Qt::LeftButton);
            QVERIFY(!check->isChecked());
        }
        QVERIFY(saveAll(tab, out));
        for (const QString &name : QStringList{"a.png", "b.png"}) {
            const QImage written(out + "/out_" + name);
            QVERIFY2(!written.isNull(), qPrintable(name));
            const QColor middle = written.pixelColor(written.width() / 2, written.height() / 2);
            QCOMPARE(objectEditorsMagenta(middle), visible);
            QVERIFY(!objectEditorsMagenta(written.pixelColor(1, written.height() - 2)));
        }
    }

    // Objects go into a recipe file with their rows and come back in another tab,
    // replacing what its layer held; the object rows take part in the panel's
    // modified flag.
    void objectsInRecipeFiles()
    {
        const QString path = freshFolder("recipe") + "/objects.lvqbat";
        {
            BatchWidget tab;
            objectEditorsShow(tab);
            BatchControlFrame *panel = tab.controlFrame();
            panel->clearModified();
            QVERIFY(!panel->isModified());
            QTest::mouseClick(objectEditorsKind(objectEditorsPopup(panel, 3), "text"), Qt::LeftButton);
            QVERIFY(panel->objectList()->itemAt(3));
            QVERIFY(panel->isModified());
            panel->clearModified();
            QVERIFY(!panel->isModified() && !panel->objectList()->isModified());
            addPicture(panel, tab.objectControlItem(), 6);
            QVERIFY(panel->isModified());
            tab.saveBatch(path);
            QVERIFY(LvTest::waitFor([&] { return tab.findChildren<ProjectWriter *>().isEmpty(); }, 10000));
        }
        BatchWidget other;
        objectEditorsShow(other);
        addPicture(other.controlFrame(), other.objectControlItem(), 0);
        other.loadBatch(path);
        BatchControlObjectListFrame *rows = other.controlFrame()->objectList();
        QVERIFY(LvTest::waitFor([&] { return rows->itemAt(6) != nullptr; }, 10000));
        QVERIFY(qobject_cast<EditorObjectTextItem *>(rows->itemAt(3)));
        QVERIFY(qobject_cast<EditorObjectImageItem *>(rows->itemAt(6)));
        QVERIFY(!rows->itemAt(0));
        QCOMPARE(other.objectControlItem()->activeItemList(false).size(), 2);
        QVERIFY(other.controlFrame()->insertGroup()->isModified());
    }

    // A text object's tags take each photo's values as the run reaches the photo.
    void textTagsPerPhoto()
    {
        const QString sources = freshFolder("tags");
        const QStringList files{writePhoto(sources, "first.png", QSize(64, 48)),
                                writePhoto(sources, "second.png", QSize(64, 48))};
        BatchWidget tab;
        objectEditorsShow(tab, files);
        BatchControlFrame *panel = tab.controlFrame();
        auto *text = new EditorObjectTextItem;
        text->setText("[NAMEEXT]");
        panel->objectList()->addItem(0, text);
        tab.objectControlItem()->addItem(text);
        QStringList seen;
        connect(tab.processing(), &BatchWidgetPrivate::imageLoaded, this,
                [&](QString, IMG::Image) { seen << text->exifTagMap().value("NAMEEXT"); });
        QVERIFY(saveAll(tab, freshFolder("tags-out")));
        QVERIFY2(seen.contains("first.png") && seen.contains("second.png"), qPrintable(seen.join(',')));
        QVERIFY(seen.indexOf("first.png") < seen.lastIndexOf("second.png"));
    }
};

LV_TEST_CLASS(TstBatchObjectEditors)
#include "tst_batchobjecteditors.moc"
