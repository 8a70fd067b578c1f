// The editor of the running program offers the viewer's information dialog: its more
// menu has the entry, which opens the dialog with the open photo beside the canvas.
#include "LvTest.h"

#include "CoConfig.h"
#include "CommTabRegistry.h"
#include "EditorArea.h"
#include "EditorBottomFrame.h"
#include "EditorWidget.h"
#include "ImageInfoDialog.h"
#include "ImageInfoFrame.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "TestTabs.h"
#include "ViewerModule.h"
#include "ViewerWidgetRegistry.h"

#include <QMenu>

// Runs the real program inside the test: a photo on disk goes in through the application object,
// the editor tab loads it, and the information dialog is reached by the menu's own action rather
// than by a direct call. The tabs live in registries outside the test object, so they are filled
// before the window exists and undone in cleanup.
class TstEditorInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadShellBundle()); }
    // Runs after a failed test too: a failing QVERIFY returns at once, so undoing at the end of
    // the test body would be skipped.
    void cleanup()
    {
        CommTabRegistry::unregisterTab(QStringLiteral("editor"));
        ViewerWidgetRegistry::registerFactory(ViewerWidgetRegistry::ImageInfoDialog, nullptr);
    }

    void editorShowsTheInformationDialog()
    {
        // Declared before the program object and so destroyed after it.
        QTemporaryDir holder;
        const QString photo = LvTest::newTempDir(holder) + "/field.jpg";
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 60));
        QVERIFY(image.save(photo, "JPEG", 90));
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        // With the viewer registered, files from outside go to the editor only when
        // the user chose so.
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("editor"));
        ViewerModule::registerModule();
        EditorWidget::registerTab();

        MainApplicationPrivate d;
        d.onInit();
        MainWindow *window = d.mainWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        d.openFile(photo);
        auto *editor = qobject_cast<EditorWidget *>(window->tabs().value(QStringLiteral("editor")));
        QVERIFY(editor);
        EditorArea *area = editor->editorArea();
        QVERIFY(LvTest::waitFor([&] { return area->imageName() == QLatin1String("field.jpg"); }, 15000));

        // The cast gives null for a missing dialog and for one of another class, so the one check
        // below covers both.
        auto *dialog = qobject_cast<ImageInfoDialog *>(area->infoDialog());
        QVERIFY(dialog);
        QAction *entry = nullptr;
        for (QAction *action : area->bottomFrame()->moreMenu()->actions()) {
            if (action->objectName() == QLatin1String("showInfoAction"))
                entry = action;
        }
        QVERIFY(entry);
        QVERIFY(!dialog->isVisible());
        entry->trigger();
        QVERIFY(dialog->isVisible());
        // Visibility is checked at once, but the photo's path may arrive later, so it is waited
        // for.
        QVERIFY(LvTest::waitFor([&] { return dialog->infoFrame()->shownPath() == photo; }, 5000));
        // The same entry is a toggle: its second trigger hides the dialog.
        entry->trigger();
        QVERIFY(!dialog->isVisible());
        window->close();
    }
};

LV_TEST_CLASS(TstEditorInfo)
#include "tst_editorinfo.moc"
