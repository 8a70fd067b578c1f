// Unsaved work in the editor of the program's own main window, with its modes
// registered as the program registers them: object edits of a reopened project, and
// pictures that are in no file (a screen capture, a paste, a new picture), ask
// before the Open button or Ctrl+Q drops them, and a name typed at the question
// does not answer it with No; a close clicked while a redo runs is taken, with its
// question, once the redo ends, and so is a close of the window right after a brush
// stroke.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CommTabRegistry.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorBrush.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushFactory.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "CoWaitingWidget.h"
#include "EditorCreateNewDialog.h"
#include "EditorImageItem.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectMode.h"
#include "EditorObjectRubberBand.h"
#include "EditorObjectRubberBandItems.h"
#include "EditorObjectTextPropFrame.h"
#include "EditorPropertyWidget.h"
#include "EditorSaveDialog.h"
#include "EditorSaver.h"
#include "EditorSideFrame.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "HistoryManager.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "MimeUtils.h"
#include "TestModal.h"
#include "TestTabs.h"
#include "TestTools.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSpinBox>
#include <QWindow>

#include <cmath>
#include <memory>

namespace editorunsaved {
bool writePhoto(const QString &path, const QSize &size, int shade)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = y > size.height() * 2 / 3 ? qRgb(40, 90, shade) : qRgb(60 + y * 120 / size.height(), 120, 200);
    }
    return image.save(path, "JPEG", 90);
}

// A press, moves in steps and a release of the left button on the canvas, between
// scene points.
void drag(GraphicsView *view, const QPointF &from, const QPointF &to)
{
    QWidget *port = view->viewport();
    const QPoint a = view->mapFromScene(from);
    const QPoint b = view->mapFromScene(to);
    QTest::mouseMove(port, a);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, a);
    for (int i = 1; i <= 8; ++i) {
        const QPoint p = a + (b - a) * i / 8;
        QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
    }
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, b);
}

// The program's main window with the editor as the program registers it.
struct Program
{
    Program()
    {
        d.onInit();
        window = d.mainWindow();
        exposed = window && QTest::qWaitForWindowExposed(window);
    }
    EditorWidget *editor() const { return qobject_cast<EditorWidget *>(window->tabs().value(QStringLiteral("editor"))); }
    EditorArea *area() const { return editor()->editorArea(); }
    bool opened(const QString &name) const
    {
        return LvTest::waitFor([&] { return editor() && area()->imageName() == name; }, 15000);
    }
    // Clicks the bottom bar's Open button; a question about unsaved changes is
    // answered with Cancel (its text kept in asked), the file dialog with path.
    void clickOpen(const QString &path)
    {
        whenShown([] { return QApplication::activeModalWidget(); },
                  [this, path](QWidget *modal) {
                      if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                          asked << box->text();
                          box->button(QMessageBox::Cancel)->click();
                      } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                          chooseFile(files, path);
                          static_cast<QDialog *>(files)->accept();
                      }
                  },
                  5000);
        QTest::mouseClick(LvTest::child<QAbstractButton>(area(), "openButton"), Qt::LeftButton);
    }

    MainApplicationPrivate d;
    MainWindow *window = nullptr;
    bool exposed = false;
    QStringList asked;
};

QAction *toolsEntry(const QMenu *menu, const QString &command)
{
    for (QAction *action : menu->actions())
        if (action->property("_cmd").toString() == command)
            return action;
    return nullptr;
}

// Opens the tool from the catalogue beside the canvas and applies it.
bool applyTool(EditorArea *area, const QString &id)
{
    EditorSideFrame *side = area->sideFrame();
    CoIconButton *button = side ? side->toolButton(id) : nullptr;
    if (!button)
        return false;
    for (EditorSideFrame_GroupFrame *group : side->findChildren<EditorSideFrame_GroupFrame *>())
        if (group->isVisible() && !button->isVisible())
            QTest::mouseClick(group->titleButton(), Qt::LeftButton);
    const int entries = area->historyManager()->entryCount();
    QTest::mouseClick(button, Qt::LeftButton);
    EditorPropertyWidget *tool = nullptr;
    if (!LvTest::waitFor([&] {
            for (EditorPropertyWidget *candidate : area->findChildren<EditorPropertyWidget *>())
                if (candidate->isVisible())
                    tool = candidate;
            return tool && !tool->isTaskRunning() && !tool->isInternalRequestPending() && tool->applyButton()
                   && tool->applyButton()->isEnabled();
        }, 30000))
        return false;
    QTest::mouseClick(tool->applyButton(), Qt::LeftButton);
    return LvTest::waitFor([&] { return area->historyManager()->entryCount() == entries + 1 && !area->isWaiting(); },
                           30000);
}

CoIconButton *insertButton(EditorObjectMode *mode, const char *key)
{
    for (CoIconButton *button : mode->insertButtons())
        if (button->text() == CoLanguage::value(QLatin1String(key)).toUpper())
            return button;
    return nullptr;
}
} // namespace editorunsaved

class TstEditorUnsaved : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    QString mProject;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        mDir = LvTest::newTempDir(mHolder);
        QVERIFY(editorunsaved::writePhoto(mDir + "/hill.jpg", QSize(3000, 2000), 50));
        QVERIFY(editorunsaved::writePhoto(mDir + "/lake.jpg", QSize(3000, 2000), 150));
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        EditorWidget::registerTab();
        EditorBasicMode::registerModule();
        EditorObjectMode::registerModule();
        EditorBrushMode::registerModule();

        // An editor project of the photo with one text object, inserted from the
        // object mode's row.
        editorunsaved::Program p;
        QVERIFY(p.exposed);
        p.d.openFile(mDir + "/hill.jpg");
        QVERIFY(p.opened("hill.jpg"));
        p.area()->topFrame()->setMode(EditorTopFrame::ObjectMode);
        auto *mode = qobject_cast<EditorObjectMode *>(p.area()->topFrame()->currentModeFrame());
        QVERIFY(mode);
        QTest::mouseClick(mode->insertButton(), Qt::LeftButton);
        CoIconButton *text = editorunsaved::insertButton(mode, "object/text");
        QVERIFY(text);
        QTest::mouseClick(text, Qt::LeftButton);
        QCOMPARE(mode->objectLayer()->allItemList().size(), 1);
        mProject = mDir + "/card.lvqprj";
        EditorSaver saver;
        bool done = false;
        bool written = false;
        connect(&saver, &EditorSaver::finished, this, [&](QString, bool ok, QString) {
            done = true;
            written = ok;
        });
        saver.saveProject(p.area(), mProject);
        QVERIFY(LvTest::waitFor([&] { return done; }, 20000));
        QVERIFY(written);
    }

    void cleanup() { QApplication::clipboard()->clear(); }

    // A user types at the question that comes before the file dialog: each key goes
    // to the window in front at that moment, as the window system sends it. A name
    // typed ahead of the file dialog never drops the edits (its space answers Save,
    // the default); only a click on No, or Alt with its letter, does.
    void keysAtTheSaveQuestion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key"); // pressed after the text, 0 for none
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("next"); // the dialog that came after the question
        QTest::newRow("a name and Return") << "new photo" << int(Qt::Key_Return) << 0 << "save dialog";
        QTest::newRow("n") << "n" << 0 << 0 << "none, the question still open";
        QTest::newRow("Shift+N") << "" << int(Qt::Key_N) << int(Qt::ShiftModifier) << "none, the question still open";
        QTest::newRow("Return") << "" << int(Qt::Key_Return) << 0 << "save dialog";
        QTest::newRow("Escape") << "" << int(Qt::Key_Escape) << 0 << "none";
        QTest::newRow("Alt+N") << "" << int(Qt::Key_N) << int(Qt::AltModifier) << "file dialog";
    }
    void keysAtTheSaveQuestion()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, next);
        const QString photo = mDir + "/hill.jpg";
        const QByteArray before = LvTest::readFile(photo);
        editorunsaved::Program p;
        QVERIFY(p.exposed);
        p.d.openFile(photo);
        QVERIFY(p.opened("hill.jpg"));
        EditorArea *area = p.area();
        QVERIFY(editorunsaved::applyTool(area, QStringLiteral("Blur")));
        const int entries = area->historyManager()->entryCount();

        // The dialogs that come, in turn.
        QStringList came;
        QString question;
        auto kind = [](QWidget *modal) -> QString {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                return box->text() == CoLanguage::value("save/querysave") ? "question" : "message";
            if (qobject_cast<EditorSaveDialog *>(modal))
                return "save dialog";
            if (qobject_cast<QFileDialog *>(modal))
                return qobject_cast<EditorSaveDialog *>(modal->parentWidget()) ? "folder chooser" : "file dialog";
            return modal ? QString::fromLatin1(modal->metaObject()->className()) : QString();
        };
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString now = kind(QApplication::activeModalWidget());
            if (!now.isEmpty() && came.value(came.size() - 1) != now)
                came << now;
        });
        watch.start();
        // Once all keys are in and things have settled, what is in front is noted;
        // it and whatever comes after it are sent away (Cancel, the dialog's close).
        QString inFront;
        QTimer sweeper;
        sweeper.setInterval(20);
        connect(&sweeper, &QTimer::timeout, this, [&] {
            QWidget *open = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(open)) {
                if (QAbstractButton *cancel = box->button(QMessageBox::Cancel))
                    cancel->click();
                else
                    box->reject();
            } else if (auto *dialog = qobject_cast<QDialog *>(open)) {
                dialog->reject();
            }
        });
        // The keys, at a brisk typist's pace, from the moment the question is in
        // front; each is pressed from an event of its own, since a key may open a
        // dialog that runs until it is sent away.
        int sent = 0;
        const int keys = typed.size() + (key ? 1 : 0);
        QTimer typist;
        typist.setInterval(150);
        connect(&typist, &QTimer::timeout, this, [&] {
            QWindow *window = QGuiApplication::focusWindow();
            if (sent == keys) {
                typist.stop();
                QTimer::singleShot(1000, this, [&] {
                    inFront = kind(QApplication::activeModalWidget());
                    sweeper.start();
                });
            } else if (window) {
                const int at = sent++;
                QTimer::singleShot(0, window, [window, at, &typed, key, modifiers] {
                    if (at < typed.size())
                        QTest::keyClick(window, typed.at(at).toLatin1());
                    else
                        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                });
            }
        });
        whenShown(
            [] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return box && QGuiApplication::focusWindow() == box->windowHandle() ? box : nullptr;
            },
            [&](QWidget *box) {
                if (box)
                    question = static_cast<QMessageBox *>(box)->text();
                typist.start();
            },
            5000);
        QTest::mouseClick(LvTest::child<QAbstractButton>(area, "openButton"), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return sweeper.isActive() && !QApplication::activeModalWidget(); }, 30000));
        watch.stop();

        QCOMPARE(question, CoLanguage::value("save/querysave"));
        QCOMPARE(came.value(0), QStringLiteral("question"));
        const QString after = came.size() > 1 ? came.at(1)
                              : inFront == QLatin1String("question") ? QStringLiteral("none, the question still open")
                                                                     : QStringLiteral("none");
        QCOMPARE(after, next);
        if (next == QLatin1String("file dialog"))
            return;
        // The photo with its edit is still there, and its file as it was.
        QVERIFY2(!came.contains(QStringLiteral("file dialog")), qPrintable(came.join(", ")));
        QCOMPARE(area->imageName(), QStringLiteral("hill.jpg"));
        QCOMPARE(area->historyManager()->entryCount(), entries);
        QVERIFY(area->prepareClose());
        QCOMPARE(LvTest::readFile(photo), before);
    }

    void objectEditsOfAProjectAskBeforeAnotherPhoto_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("turned by its grip") << "grip";
        QTest::newRow("25 typed into the angle box") << "typed";
        QTest::newRow("nudged by an arrow key") << "nudge";
    }

    void objectEditsOfAProjectAskBeforeAnotherPhoto()
    {
        QFETCH(QString, edit);
        editorunsaved::Program p;
        QVERIFY(p.exposed);
        p.d.openFile(mProject);
        QVERIFY(p.opened("card.lvqprj"));
        EditorArea *area = p.area();
        area->topFrame()->setMode(EditorTopFrame::ObjectMode);
        auto *mode = qobject_cast<EditorObjectMode *>(area->topFrame()->currentModeFrame());
        QVERIFY(mode);
        EditorObjectControlItem *layer = mode->objectLayer();
        QCOMPARE(layer->allItemList().size(), 1);
        EditorObjectItem *text = layer->allItemList().first();
        const QPointF centre = text->scenePos();
        GraphicsView *view = area->graphicsView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(centre));
        EditorObjectRubberBand *band = layer->rubberBand();
        QCOMPARE(band->selectedItems(), QList<EditorObjectItem *>({text}));

        if (edit == QLatin1String("grip")) {
            // The grip, above the band's centre, follows the pointer round it: released
            // about 25 degrees clockwise from straight above (the pointer's whole view
            // pixels at the fit zoom make it a few degrees more or less).
            const QPointF pivot = band->mapToScene(QPointF(0, 0));
            const QPointF grip = band->rotateHandleItem()->scenePos();
            const double r = QLineF(pivot, grip).length();
            const double a = 25 * M_PI / 180;
            editorunsaved::drag(view, grip, pivot + QPointF(r * std::sin(a), -r * std::cos(a)));
            QVERIFY(text->rotation() > 15 && text->rotation() < 35);
        } else if (edit == QLatin1String("typed")) {
            // The property dialog shows the text's page a moment after the selection.
            EditorObjectTextPropFrame *page = nullptr;
            QVERIFY(LvTest::waitFor([&] {
                page = p.window->findChild<EditorObjectTextPropFrame *>();
                return page && page->isVisible();
            }));
            QSpinBox *angle = page->angleSpinBox();
            angle->setFocus();
            angle->selectAll();
            QTest::keyClicks(angle, QStringLiteral("25"));
            QCOMPARE(int(text->rotation()), 25);
        } else {
            const QPointF before = text->pos();
            QTest::keyClick(view->viewport(), Qt::Key_Left);
            QVERIFY(text->pos() != before);
        }

        p.clickOpen(mDir + "/lake.jpg");
        QCOMPARE(p.asked, QStringList({CoLanguage::value("save/querysave")}));
        QCOMPARE(area->imageName(), QStringLiteral("card.lvqprj"));
        if (edit != QLatin1String("grip"))
            return;

        // Undone to the project as it was opened: the text is back as it was, and
        // the other photo opens without a question.
        QTest::mouseClick(LvTest::child<QAbstractButton>(area, "undoButton"), Qt::LeftButton);
        QCOMPARE(layer->activeItemList(true), QList<EditorObjectItem *>({text}));
        QVERIFY(text->isVisible());
        QCOMPARE(text->rotation(), 0.0);
        p.clickOpen(mDir + "/lake.jpg");
        QVERIFY(p.opened("lake.jpg"));
        QCOMPARE(p.asked.size(), 1);
    }

    // The window closed (as by its title bar) right after a brush stroke on a
    // 24-megapixel photo, while the stroke still goes in: the draw and scatter
    // brushes draw its dabs on threads of their own, the blur brush filters it under
    // the busy overlay. The close is taken, and asks about the photo, once the stroke
    // is in.
    void aCloseRightAfterAStrokeAsksOnceItIsIn_data()
    {
        QTest::addColumn<QString>("brush");
        QTest::addColumn<bool>("underOverlay"); // the close comes while the overlay is up
        QTest::newRow("draw") << "Draw" << false;
        QTest::newRow("scatter") << "Scatter" << false;
        QTest::newRow("blur") << "Blur" << true;
    }
    void aCloseRightAfterAStrokeAsksOnceItIsIn()
    {
        QFETCH(QString, brush);
        QFETCH(bool, underOverlay);
        const QString photo = mDir + "/wide.jpg";
        if (!QFileInfo::exists(photo))
            QVERIFY(editorunsaved::writePhoto(photo, QSize(6000, 4000), 120));
        editorunsaved::Program p;
        QVERIFY(p.exposed);
        p.d.openFile(photo);
        QVERIFY(p.opened("wide.jpg"));
        EditorArea *area = p.area();
        QVERIFY(LvTest::waitFor([&] { return !area->isWaiting(); }, 30000));
        auto *mode = qobject_cast<EditorBrushMode *>(area->topFrame()->modeFrame(EditorTopFrame::BrushMode));
        QVERIFY(mode);
        QTest::mouseClick(mode->modeButton(), Qt::LeftButton);
        EditorBrushPropertyDialog *dialog = mode->existingPropertyDialog();
        QVERIFY(dialog && dialog->isVisible());
        EditorBrushEngine *engine = static_cast<EditorBrushControlItem *>(area->brushControlItem())->brushEngine();
        CoIconButton *button = nullptr;
        for (EditorBrush *candidate : engine->factory()->brushList())
            if (candidate->configName() == brush)
                button = dialog->brushButton(candidate->type());
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(engine->brush()->configName(), brush);

        HistoryManager *history = area->historyManager();
        const int entries = history->entryCount();
        QStringList asked;
        int entriesAsked = -1;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            asked << box->text();
            entriesAsked = history->entryCount();
            box->button(QMessageBox::No)->click();
        }, 30000);
        // The window's close is pressed as the overlay comes up, else right after the
        // release.
        int closes = 0;
        bool closedUnderOverlay = false;
        auto closeWindow = [&] {
            if (closes++ != 0)
                return;
            closedUnderOverlay = p.window->waitingWidget()->isVisible();
            p.window->windowHandle()->close();
        };
        const QMetaObject::Connection onOverlay = connect(
            p.window->waitingWidget(), &CoWaitingWidget::visibilityChanged, this, [&](bool visible) {
                if (visible)
                    closeWindow();
            });
        const QPointF origin = area->imageItem()->imageRect().topLeft();
        editorunsaved::drag(area->graphicsView(), origin + QPointF(400, 1500), origin + QPointF(5600, 1500));
        closeWindow();
        disconnect(onOverlay);
        QCOMPARE(closedUnderOverlay, underOverlay);
        QVERIFY(LvTest::waitFor([&] { return !p.window->isVisible(); }, 30000));
        QCOMPARE(asked, QStringList({CoLanguage::value("save/querysave")}));
        QCOMPARE(entriesAsked, entries + 1);
    }

    // Redo of a tool on a 24-megapixel photo replays it under the busy overlay; a
    // click on the close button meanwhile lands on the overlay, as a user's does, and
    // the photo closes once the replay has ended, after the question.
    void aCloseDuringARedoIsTakenWhenItEnds()
    {
        QVERIFY(editorunsaved::writePhoto(mDir + "/big.jpg", QSize(6000, 4000), 90));
        editorunsaved::Program p;
        QVERIFY(p.exposed);
        p.d.openFile(mDir + "/big.jpg");
        QVERIFY(p.opened("big.jpg"));
        EditorArea *area = p.area();
        QVERIFY(editorunsaved::applyTool(area, QStringLiteral("Blur")));
        QTest::mouseClick(LvTest::child<QAbstractButton>(area, "undoButton"), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !area->isWaiting(); }, 30000));

        QTest::mouseClick(LvTest::child<QAbstractButton>(area, "redoButton"), Qt::LeftButton);
        QVERIFY(area->isWaiting());
        QAbstractButton *close = nullptr;
        for (CoIconButton *button : area->findChildren<CoIconButton *>())
            if (button->isVisible() && button->iconName() == QLatin1String("common_close") && button->shortcut() == QKeySequence(Qt::CTRL + Qt::Key_W))
                close = button;
        QVERIFY(close);
        const QPoint global = close->mapToGlobal(close->rect().center());
        QWidget *under = p.window->childAt(p.window->mapFromGlobal(global));
        QVERIFY(under && under != close);
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(global));
        QVERIFY(area->isWaiting());
        QCOMPARE(area->imageName(), QStringLiteral("big.jpg"));

        QStringList asked;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            asked << box->text();
            box->button(QMessageBox::No)->click();
        }, 30000);
        QVERIFY(LvTest::waitFor([&] { return area->qImage().isNull(); }, 30000));
        QCOMPARE(asked, QStringList({CoLanguage::value("save/querysave")}));
    }

    // A picture that came from no file is lost if dropped: the Open button and Ctrl+Q
    // ask until it has been saved.
    void picturesInNoFileAskBeforeTheyGo_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("screen capture") << "capture";
        QTest::newRow("pasted from the clipboard") << "paste";
        QTest::newRow("new picture") << "new";
    }

    void picturesInNoFileAskBeforeTheyGo()
    {
        QFETCH(QString, source);
        TestTools tools({"screencapture"});
        editorunsaved::Program p;
        QVERIFY(p.exposed);
        QImage picture(1600, 1000, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        if (source == QLatin1String("capture")) {
            // The capture tool's window opened from the tools menu hands its picture over.
            QAction *capture = editorunsaved::toolsEntry(p.window->toolsMenu(), "screencapture");
            QVERIFY(capture);
            capture->trigger();
            QCOMPARE(tools.made.size(), 1);
            tools.made.first()->capture(picture, QStringLiteral("capture-20240501-101500.png"));
        } else if (source == QLatin1String("paste")) {
            QApplication::clipboard()->setImage(picture);
            p.window->showTab(QStringLiteral("editor"));
            QVERIFY(p.editor());
            p.editor()->createImageFromClipboard();
        } else {
            p.window->showTab(QStringLiteral("editor"));
            QVERIFY(p.editor());
            whenModal<EditorCreateNewDialog>([](EditorCreateNewDialog *dialog) { dialog->accept(); });
            p.editor()->createImage();
        }
        QVERIFY(p.editor());
        QVERIFY(LvTest::waitFor([&] { return !p.area()->qImage().isNull(); }));
        const QString name = p.area()->imageName();

        p.clickOpen(mDir + "/lake.jpg");
        QCOMPARE(p.asked, QStringList({CoLanguage::value("save/querysave")}));
        QCOMPARE(p.area()->imageName(), name);

        QString quitQuestion;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            quitQuestion = box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window));
        QTest::keyClick(p.window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quitQuestion, CoLanguage::value("save/querysave"));
        QVERIFY(p.window->isVisible());
    }
};

LV_TEST_CLASS(TstEditorUnsaved)
#include "tst_editorunsaved.moc"
