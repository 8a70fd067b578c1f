// A close, a quit or another photo that comes while the mouse button is still held on
// the editor's canvas, in the program's own main window, on a photo of a camera's
// size: the stroke or drag under the button ends as its release would, and the photo
// is asked about as after any stroke. Cancel keeps the photo with the stroke in it,
// and its undo step; Discard closes it, and every picture of the stroke goes with the
// photo. A change of mode or of tab under the held button keeps the stroke too. The
// same for a cut in the Cutout tab: a brush stroke, a lasso outline or a magic
// eraser click under the button, or one whose work still runs when the photo goes;
// and for a drag beside the editor's canvas: a curve point, a levels handle, a stop
// of a gradient, an object's angle slider.
#include "LvTest.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoSlider.h"
#include "CoSys.h"
#include "CommTabRegistry.h"
#include "CutoutControlFrame.h"
#include "CutoutFilterItem.h"
#include "CutoutImageItem.h"
#include "CutoutWidget.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorBrush.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushFactory.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorCurveFrame.h"
#include "EditorImageItem.h"
#include "EditorLevelFrame.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectMode.h"
#include "EditorObjectTextItem.h"
#include "EditorObjectTextPropFrame.h"
#include "EditorPropertyCurve.h"
#include "EditorPropertyGradientMap.h"
#include "EditorPropertyLevel.h"
#include "EditorSaveDialog.h"
#include "EditorSideFrame.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "GradientButton.h"
#include "GradientPopup.h"
#include "Gradient_Slider.h"
#include "Gradient_SliderHandle.h"
#include "GraphicsView.h"
#include "HistoryManager.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "ResidentMemory.h"
#include "TestModal.h"
#include "TestTabs.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWindow>

namespace heldstroke {

// Columns of four pixels in two shades above a band of one colour: a blur changes
// every column edge it passes over.
bool writePhoto(const QString &path, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = (x / 4) % 2 ? qRgb(230, 200, 60) : qRgb(30, 60, 150);
    }
    return image.save(path, "JPEG", 95);
}

// The program's main window with the editor and its three modes as the program
// registers them.
struct Program
{
    Program()
    {
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        d.onInit();
        window = d.mainWindow();
        exposed = window && QTest::qWaitForWindowExposed(window);
        if (exposed) {
            window->activateWindow();
            exposed = QTest::qWaitForWindowActive(window);
        }
    }
    EditorWidget *editor() const { return qobject_cast<EditorWidget *>(window->tabs().value(QStringLiteral("editor"))); }
    EditorArea *area() const { return editor()->editorArea(); }
    bool open(const QString &photo, const QSize &size)
    {
        d.openFile(photo);
        return LvTest::waitFor([&] { return editor() && area()->imageSize() == size && !area()->isWaiting(); },
                               30000);
    }
    // The editor's close button, in whatever mode is current.
    QAbstractButton *closeButton() const
    {
        for (CoIconButton *button : area()->findChildren<CoIconButton *>())
            if (button->isVisible() && button->iconName() == QLatin1String("common_close")
                && button->shortcut() == QKeySequence(Qt::CTRL + Qt::Key_W))
                return button;
        return nullptr;
    }
    // The brush mode entered from its button and the brush of that name chosen from
    // its list; the brush layer's engine, or null.
    EditorBrushEngine *chooseBrush(const QString &name)
    {
        auto *mode = qobject_cast<EditorBrushMode *>(area()->topFrame()->modeFrame(EditorTopFrame::BrushMode));
        if (!mode)
            return nullptr;
        if (!mode->modeButton()->isChecked())
            QTest::mouseClick(mode->modeButton(), Qt::LeftButton);
        EditorBrushPropertyDialog *dialog = mode->existingPropertyDialog();
        if (!dialog || !dialog->isVisible())
            return nullptr;
        EditorBrushEngine *engine = static_cast<EditorBrushControlItem *>(area()->brushControlItem())->brushEngine();
        for (EditorBrush *brush : engine->factory()->brushList())
            if (brush->configName() == name)
                QTest::mouseClick(dialog->brushButton(brush->type()), Qt::LeftButton);
        return engine->brush() && engine->brush()->configName() == name ? engine : nullptr;
    }
    // The tool of that id opened from the catalogue beside the canvas, once its
    // preview is in; null when it did not open.
    EditorPropertyWidget *openTool(const QString &id) const
    {
        EditorSideFrame *side = area()->sideFrame();
        CoIconButton *button = side ? side->toolButton(id) : nullptr;
        if (!button)
            return nullptr;
        for (EditorSideFrame_GroupFrame *group : side->findChildren<EditorSideFrame_GroupFrame *>())
            if (group->isVisible() && !button->isVisible())
                QTest::mouseClick(group->titleButton(), Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        EditorPropertyWidget *tool = nullptr;
        LvTest::waitFor(
            [&] {
                for (EditorPropertyWidget *candidate : area()->findChildren<EditorPropertyWidget *>())
                    if (candidate->isVisible())
                        tool = candidate;
                return tool && !tool->isTaskRunning() && !tool->isInternalRequestPending()
                       && !tool->currentImage().isNull();
            },
            30000);
        return tool && tool->isVisible() ? tool : nullptr;
    }
    // A text put in from the object mode's row, or null.
    EditorObjectItem *insertText() const
    {
        area()->topFrame()->setMode(EditorTopFrame::ObjectMode);
        auto *mode = qobject_cast<EditorObjectMode *>(area()->topFrame()->currentModeFrame());
        if (!mode)
            return nullptr;
        QTest::mouseClick(mode->insertButton(), Qt::LeftButton);
        for (CoIconButton *button : mode->insertButtons())
            if (button->text() == CoLanguage::value(QStringLiteral("object/text")).toUpper())
                QTest::mouseClick(button, Qt::LeftButton);
        const QList<EditorObjectItem *> items = mode->objectLayer()->allItemList();
        return items.size() == 1 ? items.first() : nullptr;
    }
    // The scene point of a point of the photo.
    QPointF onPhoto(const QPointF &point) const { return area()->imageItem()->imageRect().topLeft() + point; }
    // The left button pressed on the canvas at from and the pointer moved in steps
    // to to, the button still down.
    void hold(const QPointF &from, const QPointF &to) const { hold(area()->graphicsView(), {from, to}); }
    // The same on view along path (scene points), from its first point on.
    void hold(GraphicsView *view, const QList<QPointF> &path) const
    {
        QList<QPoint> points;
        for (const QPointF &point : path)
            points << view->mapFromScene(point);
        hold(view->viewport(), points);
    }
    // The same on a widget along path (its own points).
    static void hold(QWidget *widget, const QList<QPoint> &path)
    {
        QPoint a = path.first();
        QTest::mouseMove(widget, a);
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, a);
        for (int k = 1; k < path.size(); ++k) {
            const QPoint b = path.at(k);
            for (int i = 1; i <= 12; ++i) {
                const QPoint p = a + (b - a) * i / 12;
                QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(widget, &move);
            }
            a = b;
        }
    }
    // The button let go at last, where the pointer was.
    void letGo(const QPointF &at) const { letGo(area()->graphicsView(), at); }
    void letGo(GraphicsView *view, const QPointF &at) const
    {
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(at));
    }

    // The Cutout tab, once it has been made.
    CutoutWidget *cutout() const
    {
        return qobject_cast<CutoutWidget *>(window->tabs().value(QStringLiteral("cutout")));
    }
    // The photo dropped on the Cutout tab's button, as from the file manager; true
    // once the tab shows it.
    bool openInCutout(const QString &photo, const QSize &size)
    {
        QAbstractButton *button = window->tabButton(QStringLiteral("cutout"));
        if (!button)
            return false;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(photo)});
        const QPoint at(button->width() / 2, button->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &drop);
        return LvTest::waitFor(
            [&] { return cutout() && cutout()->imageItem()->image().size() == size && !cutout()->isWaiting(); },
            30000);
    }
    // The cutout's tool of that id chosen by its tab button in the panel.
    bool chooseCutoutTool(const QString &id) const
    {
        auto *button = cutout()->controlFrame()->findChild<QAbstractButton *>(id + QStringLiteral("TabButton"));
        if (!button)
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        CutoutFilterItem *tool = cutout()->imageItem()->filterItem();
        return tool && tool->id() == id;
    }
    // The scene point of a point of the cutout's photo.
    QPointF onCutout(const QPointF &point) const
    {
        return cutout()->imageItem()->boundingRect().topLeft() + point;
    }
    // The photo closed or the program quit in one of the user's ways; false when
    // the way could not be taken.
    bool close(const QString &way)
    {
        // The window is active again once a question over it has closed, as the
        // window system makes it; a key goes to the active window.
        if (way.startsWith(QLatin1String("Ctrl+")) && QApplication::activeWindow() != window) {
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window))
                return false;
        }
        if (way == QLatin1String("Ctrl+W")) {
            QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        } else if (way == QLatin1String("Ctrl+Q")) {
            QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        } else if (way == QLatin1String("Ctrl+O")) {
            // The other photo chosen in the open dialog.
            const QString path = other;
            whenModal<QFileDialog>(
                [path](QFileDialog *dialog) {
                    chooseFile(dialog, path);
                    static_cast<QDialog *>(dialog)->accept();
                },
                60000);
            QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        } else if (way == QLatin1String("close button")) {
            QAbstractButton *button = closeButton();
            if (!button)
                return false;
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (way == QLatin1String("quit from the menu")) {
            auto *quit = window->findChild<QAction *>(QStringLiteral("quitAction"));
            if (!quit)
                return false;
            quit->trigger();
        } else if (way == QLatin1String("window's close")) {
            window->windowHandle()->close();
        } else if (way == QLatin1String("photo handed over")) {
            d.openFile(other);
        } else {
            return false;
        }
        return true;
    }
    // Whether what the way closes is gone: the photo (for a photo handed over from
    // outside or opened, in favour of that one), or for a quit the window.
    bool closed(const QString &way) const
    {
        const bool quit = way.contains(QLatin1String("Ctrl+Q")) || way.contains(QLatin1String("quit"))
                          || way.contains(QLatin1String("window"));
        if (quit)
            return !window->isVisible();
        if (window->currentTab() == QLatin1String("cutout")) {
            const QImage shown = cutout()->imageItem()->image();
            return way == QLatin1String("Ctrl+O") ? shown.size() == otherSize && !cutout()->isWaiting()
                                                  : shown.isNull() && !cutout()->isWaiting();
        }
        if (way == QLatin1String("photo handed over") || way == QLatin1String("Ctrl+O"))
            return area()->imageName() == QFileInfo(other).fileName() && !area()->isWaiting();
        return area()->qImage().isNull();
    }

    // The way taken and waited on until its question has been answered and has gone,
    // or what it closes has gone unasked; false when the way could not be taken.
    bool closeAsked(const QString &way, const QuestionAnswers &questions)
    {
        return close(way) && LvTest::waitFor(
                                 [&] {
                                     return (!questions.asked.isEmpty() && !QApplication::activeModalWidget())
                                            || closed(way);
                                 },
                                 60000);
    }

    MainApplicationPrivate d;
    // The photo handed over from outside or opened, and its size.
    QString other;
    QSize otherSize;
    MainWindow *window = nullptr;
    bool exposed = false;
};

// The process's resident size in KB once what a close let go has gone (deleted
// later, or given back from the event loop).
qint64 residentAfterClose()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(500);
    return LvTest::residentKb();
}

// The length of the history, for QuestionAnswers::answerNext.
std::function<int()> entriesOf(HistoryManager *history)
{
    return [history] { return history->entryCount(); };
}

} // namespace heldstroke

class TstHeldStroke : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mPhoto;
    QString mOther;
    const QSize mSize = QSize(6000, 4000);
    const QSize mOtherSize = QSize(600, 400);

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        // The heap's bounds of the program's own main().
        CoSys::initHeap();
        mPhoto = LvTest::newTempDir(mHolder) + QStringLiteral("/wide.jpg");
        QVERIFY(heldstroke::writePhoto(mPhoto, mSize));
        mOther = QFileInfo(mPhoto).path() + QStringLiteral("/other.jpg");
        QVERIFY(heldstroke::writePhoto(mOther, mOtherSize));
        EditorWidget::registerTab();
        EditorBasicMode::registerModule();
        EditorObjectMode::registerModule();
        EditorBrushMode::registerModule();
        CutoutWidget::registerTab();
    }

    // A stroke of the drawing brush (its dabs drawn on threads of its own), of the
    // blur brush (filtered under the busy overlay once it ends) and a drag of an
    // object, each held while the photo is closed or the program quits. The question
    // comes with the stroke in the photo as one more step; Cancel keeps both, and the
    // button let go afterwards adds nothing; the same way again, answered Discard,
    // closes.
    void aHeldStrokeIsAskedAboutBeforeTheClose_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("way");
        for (const char *way :
             {"Ctrl+W", "close button", "Ctrl+Q", "quit from the menu", "window's close", "photo handed over"})
            QTest::newRow(qPrintable(QStringLiteral("Draw, %1").arg(QLatin1String(way)))) << "Draw" << way;
        for (const char *way : {"Ctrl+W", "Ctrl+Q", "photo handed over"}) {
            QTest::newRow(qPrintable(QStringLiteral("Blur, %1").arg(QLatin1String(way)))) << "Blur" << way;
            QTest::newRow(qPrintable(QStringLiteral("object drag, %1").arg(QLatin1String(way))))
                << "object" << way;
        }
    }
    void aHeldStrokeIsAskedAboutBeforeTheClose()
    {
        QFETCH(QString, tool);
        QFETCH(QString, way);
        heldstroke::Program p;
        QVERIFY(p.exposed);
        p.other = mOther;
        QVERIFY(p.open(mPhoto, mSize));
        EditorArea *area = p.area();
        HistoryManager *history = area->historyManager();

        const QPointF from = p.onPhoto(QPointF(1000, 2000));
        const QPointF to = p.onPhoto(QPointF(5000, 2000));
        const QPoint onPath(3000, 2000);
        EditorObjectItem *object = nullptr;
        QPointF objectAt;
        if (tool == QLatin1String("object")) {
            object = p.insertText();
            QVERIFY(object);
            // The object as it was put in is the photo's saved state.
            history->setSaved();
            objectAt = object->scenePos();
            const QPointF centre = object->sceneBoundingRect().center();
            p.hold(centre, centre + QPointF(900, 600));
        } else {
            QVERIFY(p.chooseBrush(tool));
            p.hold(from, to);
        }
        const int entries = history->entryCount();
        const QRgb before = area->qImage().pixel(onPath);

        QuestionAnswers questions;
        questions.answerNext(QMessageBox::Cancel, heldstroke::entriesOf(history));
        QVERIFY(p.closeAsked(way, questions));
        QCOMPARE(questions.asked, QStringList({CoLanguage::value(QStringLiteral("save/querysave"))}));
        QCOMPARE(questions.stateAsked, entries + 1);
        // Cancelled: the photo stays, with the stroke in it as a step of its own.
        QVERIFY(p.window->isVisible());
        QCOMPARE(area->imageName(), QStringLiteral("wide.jpg"));
        QCOMPARE(history->entryCount(), entries + 1);
        if (object) {
            const QPointF moved = object->scenePos();
            QVERIFY((moved - objectAt).manhattanLength() > 1000);
            p.letGo(object->sceneBoundingRect().center());
            QCOMPARE(object->scenePos(), moved);
        } else {
            QVERIFY(area->qImage().pixel(onPath) != before);
            p.letGo(to);
            QVERIFY(LvTest::waitFor([&] { return !area->isWaiting(); }, 30000));
        }
        QCOMPARE(history->entryCount(), entries + 1);
        // The step is the stroke's: undone, the photo is as it was before it.
        area->undo();
        QVERIFY(LvTest::waitFor([&] { return !area->isWaiting() && !history->isReplaying(); }, 60000));
        if (object)
            QCOMPARE(object->scenePos(), objectAt);
        else
            QCOMPARE(area->qImage().pixel(onPath), before);
        area->redo();
        QVERIFY(LvTest::waitFor([&] { return !area->isWaiting() && !history->isReplaying(); }, 60000));

        questions.answerNext(QMessageBox::No, heldstroke::entriesOf(history));
        QVERIFY(p.close(way));
        QVERIFY(LvTest::waitFor([&] { return p.closed(way); }, 60000));
        QCOMPARE(questions.asked, QStringList({CoLanguage::value(QStringLiteral("save/querysave"))}));
    }

    // A drag beside the canvas held while the photo is closed, another photo comes
    // over it or the program quits: a point of the curves tool and the gamma
    // handle of the levels tool, on a photo turned before, whose release adds a
    // step to the tool's own undo; a colour stop of the gradient map's gradient,
    // whose release hands the gradient to the tool; and the angle slider of a
    // text, whose release records the turn as a step of the photo. The drag ends
    // as its release would before the question, which comes with its step in:
    // Cancel keeps it, undone once it gives back what was there before the drag,
    // the pointer moved afterwards drags nothing and the button let go afterwards
    // adds nothing. The same way again is answered Save where the step is the
    // photo's, and the saved photo has the text turned; else Discard closes.
    void aHeldDragBesideTheCanvasEndsBeforeTheQuestion_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("way");
        const QStringList toolWays{"Ctrl+W", "window's close", "photo handed over"};
        const struct
        {
            const char *widget;
            QStringList ways;
        } rows[] = {{"curve frame", toolWays},
                    {"levels frame", toolWays},
                    // The popup takes the keys while it is open.
                    {"gradient slider handle", {"window's close", "photo handed over"}},
                    {"angle slider", {"Ctrl+W", "Ctrl+O", "window's close"}}};
        for (const auto &row : rows)
            for (const QString &way : row.ways)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(row.widget), way)))
                    << row.widget << way;
    }
    void aHeldDragBesideTheCanvasEndsBeforeTheQuestion()
    {
        QFETCH(QString, widget);
        QFETCH(QString, way);
        const bool intoPhoto = widget == QLatin1String("angle slider");
        // The gradient reaches the tool, and what it shows, only once let go.
        const bool handedOver = widget == QLatin1String("gradient slider handle");
        // A copy of its own where it is saved.
        QString photo = mPhoto;
        QTemporaryDir copyHolder;
        if (intoPhoto) {
            photo = LvTest::newTempDir(copyHolder) + QStringLiteral("/wide.jpg");
            QVERIFY(QFile::copy(mPhoto, photo));
        }
        heldstroke::Program p;
        QVERIFY(p.exposed);
        p.other = mOther;
        p.otherSize = mOtherSize;
        QVERIFY(p.open(photo, mSize));
        EditorArea *area = p.area();
        HistoryManager *history = area->historyManager();

        // What is dragged, along which path (once it is laid out); what the drag
        // changes; the steps it goes into; and one of them undone.
        QPointer<QWidget> target;
        std::function<QList<QPoint>()> along;
        std::function<QVariant()> value;
        std::function<int()> steps = [history] { return history->undoCount(); };
        std::function<void()> undo;
        if (intoPhoto) {
            EditorObjectItem *text = p.insertText();
            QVERIFY(text);
            EditorObjectTextPropFrame *page = nullptr;
            QVERIFY(LvTest::waitFor([&] {
                page = p.window->findChild<EditorObjectTextPropFrame *>();
                return page && page->isVisible() && page->item() == text;
            }, 30000));
            CoSlider *slider = page->angleSlider();
            target = slider;
            // From its handle in the middle a fifth of its width to the right.
            along = [slider] {
                const QPoint middle = slider->rect().center();
                return QList<QPoint>{middle, middle + QPoint(slider->width() / 5, 0)};
            };
            value = [text] { return text->rotation(); };
            undo = [area, history] {
                area->undo();
                LvTest::waitFor([&] { return !area->isWaiting() && !history->isReplaying(); }, 60000);
            };
        } else {
            // The photo turned: a change to ask about beside the tool's own.
            const int entries = history->entryCount();
            QTest::keyClick(p.window, Qt::Key_BracketLeft, Qt::ControlModifier);
            QVERIFY(LvTest::waitFor([&] { return history->entryCount() == entries + 1 && !area->isWaiting(); },
                                    60000));
            const QString id = widget == QLatin1String("curve frame")    ? QStringLiteral("Curve")
                               : widget == QLatin1String("levels frame") ? QStringLiteral("Level")
                                                                         : QStringLiteral("GradientMap");
            EditorPropertyWidget *tool = p.openTool(id);
            QVERIFY(tool);
            CoIconButton *undoButton = nullptr;
            if (auto *curves = qobject_cast<EditorPropertyCurve *>(tool)) {
                EditorCurveFrame *frame = curves->curveFrame();
                target = frame;
                undoButton = curves->undoButton();
                // A point put on the diagonal at 64 and raised to 160.
                auto at = [frame](int x, int y) {
                    return frame->contentsRect().topLeft() + QPoint(12, 12)
                           + QPoint(qRound(frame->log2phyX(x)), qRound(frame->log2phyY(y)));
                };
                along = [at] { return QList<QPoint>{at(64, 64), at(64, 160)}; };
                value = [frame] { return frame->curve().channel(0)->points.value(64, -1); };
            } else if (auto *levels = qobject_cast<EditorPropertyLevel *>(tool)) {
                EditorLevelFrame_Slider *slider = levels->levelFrame()->inputSlider();
                target = slider;
                undoButton = levels->undoButton();
                // The gamma handle from the middle of the track to the right.
                along = [] { return QList<QPoint>{QPoint(136, 10), QPoint(159, 10)}; };
                QDoubleSpinBox *gamma = levels->levelFrame()->gammaSpinBox();
                value = [gamma] { return gamma->value(); };
            } else {
                auto *map = qobject_cast<EditorPropertyGradientMap *>(tool);
                QVERIFY(map);
                QTest::mouseClick(map->gradientButton(), Qt::LeftButton);
                auto *popup = qobject_cast<GradientButtonPrivate::Popup *>(QApplication::activePopupWidget());
                QVERIFY(popup);
                target = popup->slider->colorHandles;
                // The first colour stop from its end to the middle.
                along = [] { return QList<QPoint>{QPoint(8, 15), QPoint(215, 15)}; };
                // What the tool shows of the photo's middle, once its preview is in.
                value = [tool] {
                    LvTest::waitFor([&] { return !tool->isTaskRunning() && !tool->isInternalRequestPending(); },
                                    30000);
                    const QImage shown = tool->currentImage();
                    return shown.pixel(shown.width() / 2, shown.height() / 2);
                };
            }
            if (undoButton) {
                steps = [undoButton] { return undoButton->isEnabled() ? 1 : 0; };
                // The button waits for the preview of the change before.
                undo = [tool, undoButton] {
                    LvTest::waitFor([&] { return !tool->isTaskRunning(); }, 30000);
                    QTest::mouseClick(undoButton, Qt::LeftButton);
                };
            }
        }
        const QVariant before = value();
        const int stepsBefore = steps();
        const int stepsAfter = stepsBefore + (undo ? 1 : 0);
        const QImage unturned = intoPhoto ? area->flattenedImage(false) : QImage();
        // Pressed once it is on the screen whole: the object's property dialog and
        // the gradient's popup are windows of their own, which grow to what they show.
        QVERIFY(QTest::qWaitForWindowExposed(target->window()));
        QVERIFY(LvTest::waitFor(
            [&] { return !target->rect().isEmpty() && target->visibleRegion().boundingRect() == target->rect(); },
            30000));
        const QList<QPoint> path = along();
        heldstroke::Program::hold(target, path);
        const QVariant reached = handedOver ? QVariant() : value();
        QVERIFY2(reached != before, qPrintable(reached.toString()));

        QuestionAnswers questions;
        questions.answerNext(QMessageBox::Cancel, steps);
        QVERIFY(p.closeAsked(way, questions));
        QCOMPARE(questions.asked, QStringList({CoLanguage::value(QStringLiteral("save/querysave"))}));
        QCOMPARE(questions.stateAsked, stepsAfter);
        // Cancelled: the photo stays, with what the drag reached as one step.
        QVERIFY(p.window->isVisible());
        QCOMPARE(area->imageName(), QStringLiteral("wide.jpg"));
        QCOMPARE(steps(), stepsAfter);
        const QVariant kept = value();
        if (handedOver)
            QVERIFY(kept != before);
        else
            QCOMPARE(kept, reached);
        if (target) {
            // The pointer moved back, the button up, and let go.
            const QPoint back = path.first();
            QMouseEvent move(QEvent::MouseMove, back, target->mapToGlobal(back), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, back);
            QCOMPARE(value(), kept);
            QCOMPARE(steps(), stepsAfter);
        }
        if (undo) {
            undo();
            QCOMPARE(value(), before);
            QCOMPARE(steps(), stepsBefore);
        }
        if (!intoPhoto) {
            questions.answerNext(QMessageBox::No, steps);
            QVERIFY(p.close(way));
            QVERIFY(LvTest::waitFor([&] { return p.closed(way); }, 60000));
            QCOMPARE(questions.asked, QStringList({CoLanguage::value(QStringLiteral("save/querysave"))}));
            return;
        }

        // Redone, and saved over the photo at the question.
        area->redo();
        QVERIFY(LvTest::waitFor([&] { return !area->isWaiting() && !history->isReplaying(); }, 60000));
        QCOMPARE(value(), kept);
        const QImage turned = area->flattenedImage(false);
        const QDateTime written = QFileInfo(photo).lastModified();
        whenModal<EditorSaveDialog>([](EditorSaveDialog *dialog) { dialog->saveButton()->click(); }, 60000);
        questions.answerNext(QMessageBox::Yes, steps);
        QVERIFY(p.close(way));
        QVERIFY(LvTest::waitFor([&] { return p.closed(way); }, 60000));
        QCOMPARE(questions.asked, QStringList({CoLanguage::value(QStringLiteral("save/querysave"))}));
        QVERIFY(LvTest::waitFor([&] { return QFileInfo(photo).lastModified() != written; }, 30000));
        // Where the turn changed the picture, the saved photo is near the turned text
        // and far from the text as it was.
        const QImage saved = QImage(photo).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved.size(), mSize);
        const QImage a = turned.convertToFormat(QImage::Format_RGB32);
        const QImage b = unturned.convertToFormat(QImage::Format_RGB32);
        qint64 toTurned = 0;
        qint64 toUnturned = 0;
        for (int y = 0; y < saved.height(); ++y) {
            const auto *s = reinterpret_cast<const QRgb *>(saved.constScanLine(y));
            const auto *t = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *u = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < saved.width(); ++x) {
                if (t[x] == u[x])
                    continue;
                auto distance = [](QRgb c, QRgb d) {
                    return qAbs(qRed(c) - qRed(d)) + qAbs(qGreen(c) - qGreen(d)) + qAbs(qBlue(c) - qBlue(d));
                };
                toTurned += distance(s[x], t[x]);
                toUnturned += distance(s[x], u[x]);
            }
        }
        QVERIFY2(toUnturned > 0 && toTurned * 4 < toUnturned,
                 qPrintable(QStringLiteral("%1 from the turned text, %2 from the text as it was")
                                .arg(toTurned)
                                .arg(toUnturned)));
    }

    // The canvas outlasted by the held button in other ways than a close: Escape
    // leaves the brush mode for the basic one, or the start screen's tab button
    // puts the editor away. The stroke ends as though the button had come up first
    // and goes into the photo as one step once the brush mode is left; the brushes
    // work on after it (a stroke left open would keep every later one waiting
    // behind it).
    void aHeldStrokeOutlastedByItsCanvasIsKept_data()
    {
        QTest::addColumn<QString>("brush");
        QTest::addColumn<QString>("how");
        for (const char *brush : {"Draw", "Blur"})
            for (const char *how : {"Escape", "another tab"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(brush), QLatin1String(how))))
                    << brush << how;
    }
    void aHeldStrokeOutlastedByItsCanvasIsKept()
    {
        QFETCH(QString, brush);
        QFETCH(QString, how);
        heldstroke::Program p;
        QVERIFY(p.exposed);
        QVERIFY(p.open(mPhoto, mSize));
        EditorArea *area = p.area();
        HistoryManager *history = area->historyManager();
        EditorBrushEngine *engine = p.chooseBrush(brush);
        QVERIFY(engine);
        auto *mode = qobject_cast<EditorBrushMode *>(area->topFrame()->modeFrame(EditorTopFrame::BrushMode));
        QVERIFY(mode);
        const int entries = history->entryCount();
        const QPoint onPath(3000, 2000);
        const QPoint later(3000, 3000);
        const QRgb before = area->qImage().pixel(onPath);
        const QRgb beforeLater = area->qImage().pixel(later);
        const QPointF to = p.onPhoto(QPointF(5000, 2000));
        p.hold(p.onPhoto(QPointF(1000, 2000)), to);
        if (how == QLatin1String("Escape")) {
            QTest::keyClick(area->graphicsView()->viewport(), Qt::Key_Escape);
            QCOMPARE(area->topFrame()->currentMode(), int(EditorTopFrame::BasicMode));
        } else {
            QTest::mouseClick(p.window->tabButton(QStringLiteral("intro")), Qt::LeftButton);
            QVERIFY(LvTest::waitFor([&] { return !area->graphicsView()->isVisible(); }, 10000));
            QVERIFY(LvTest::waitFor([&] { return engine->isIdle() && !area->isWaiting(); }, 60000));
            QTest::mouseClick(p.window->tabButton(QStringLiteral("editor")), Qt::LeftButton);
            QVERIFY(LvTest::waitFor([&] { return area->graphicsView()->isVisible(); }, 10000));
            // Back in the editor, the brush mode's button applies the stroke and
            // leaves it.
            QTest::mouseClick(mode->modeButton(), Qt::LeftButton);
        }
        QVERIFY(LvTest::waitFor([&] { return engine->isIdle() && !area->isWaiting(); }, 60000));
        QCOMPARE(area->topFrame()->currentMode(), int(EditorTopFrame::BasicMode));
        QCOMPARE(history->entryCount(), entries + 1);
        QVERIFY(area->qImage().pixel(onPath) != before);
        p.letGo(to);
        QTest::qWait(200);
        QCOMPARE(history->entryCount(), entries + 1);

        // The next stroke, in the brush mode again, goes in as its own step.
        QVERIFY(p.chooseBrush(brush));
        const QPointF end = p.onPhoto(QPointF(5000, 3000));
        p.hold(p.onPhoto(QPointF(1000, 3000)), end);
        p.letGo(end);
        // Its button clicked again: back to the basic mode, the stroke applied.
        QTest::mouseClick(mode->modeButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return engine->isIdle() && !area->isWaiting(); }, 60000));
        QCOMPARE(area->topFrame()->currentMode(), int(EditorTopFrame::BasicMode));
        QCOMPARE(history->entryCount(), entries + 2);
        QVERIFY(area->qImage().pixel(later) != beforeLater);
    }

    // A cut under the held button in the Cutout tab when its photo goes (Ctrl+W, or
    // Ctrl+O and another photo chosen) or the program quits: a stroke of the brush
    // (its smooth edge worked out under the busy overlay once it ends), a lasso
    // outline (filled when it is let go) and a click of the magic eraser (its result
    // worked out under the overlay from the press on); and a brush stroke or an
    // eraser click let go just before Ctrl+W, its work still running. The question
    // comes once the cut is in, as one more step; Cancel keeps it, and the button
    // let go afterwards adds nothing; the same way again, answered Discard, lets the
    // photo go.
    void aHeldCutIsAskedAboutBeforeThePhotoGoes_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("way");
        for (const char *tool : {"brush", "lasso", "floodfill"})
            for (const char *way : {"Ctrl+W", "Ctrl+O", "Ctrl+Q"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(tool), QLatin1String(way))))
                    << tool << way;
        for (const char *tool : {"brush", "floodfill"})
            QTest::newRow(qPrintable(QStringLiteral("%1, let go, Ctrl+W").arg(QLatin1String(tool))))
                << tool << "let go, Ctrl+W";
    }
    void aHeldCutIsAskedAboutBeforeThePhotoGoes()
    {
        QFETCH(QString, tool);
        QFETCH(QString, way);
        heldstroke::Program p;
        QVERIFY(p.exposed);
        p.other = mOther;
        p.otherSize = mOtherSize;
        QVERIFY(p.openInCutout(mPhoto, mSize));
        CutoutWidget *tab = p.cutout();
        CutoutImageItem *item = tab->imageItem();
        GraphicsView *view = tab->graphicsView();
        QVERIFY(p.chooseCutoutTool(tool));
        // What the canvas shows of the cut at a pixel of the photo: the pending result
        // where there is one, else the mask (255 keeps the pixel, 0 removes it).
        auto shown = [item](const QPoint &at) {
            const QImage mask = item->maskPreview().first.isNull() ? item->maskImage().first : item->maskPreview().first;
            return mask.isNull() ? -1 : int(mask.constScanLine(at.y())[at.x()]);
        };
        // The cut's steps: those to undo, and a pending result once it has come.
        auto steps = [item] {
            return item->undoCount() + (item->canApply() && !item->maskPreview().first.isNull() ? 1 : 0);
        };
        const QPoint onPath(3000, 2000);
        QCOMPARE(shown(onPath), 255);
        const int before = steps();

        // Across the photo's middle row; around its middle; a press in its middle
        // (the pixel's column of one colour goes).
        QList<QPointF> path;
        if (tool == QLatin1String("brush"))
            path = {p.onCutout(QPointF(1000, 2000)), p.onCutout(QPointF(5000, 2000))};
        else if (tool == QLatin1String("lasso"))
            path = {p.onCutout(QPointF(1000, 1000)), p.onCutout(QPointF(5000, 1000)), p.onCutout(QPointF(5000, 3000)),
                    p.onCutout(QPointF(1000, 3000))};
        else
            path = {p.onCutout(onPath)};
        p.hold(view, path);
        const bool letGoFirst = way.startsWith(QLatin1String("let go, "));
        const QString closeWay = letGoFirst ? way.mid(8) : way;
        if (letGoFirst) {
            p.letGo(view, path.last());
            // What is being asked about: the cut's work still runs when the key comes.
            QVERIFY(tab->isWaiting());
        }

        QuestionAnswers questions;
        bool busyAsked = true;
        auto atQuestion = [&] {
            busyAsked = tab->isWaiting();
            return steps();
        };
        questions.answerNext(QMessageBox::Cancel, atQuestion);
        QVERIFY(p.closeAsked(closeWay, questions));
        QCOMPARE(questions.asked, QStringList({CoLanguage::value(QStringLiteral("save/querysavecutout"))}));
        QCOMPARE(questions.stateAsked, before + 1);
        QVERIFY(!busyAsked);
        // Cancelled: the photo stays, with the cut in it.
        QVERIFY(p.window->isVisible());
        QCOMPARE(item->image().size(), mSize);
        QCOMPARE(steps(), before + 1);
        QCOMPARE(shown(onPath), 0);
        if (!letGoFirst) {
            p.letGo(view, path.last());
            QTest::qWait(200);
            QVERIFY(LvTest::waitFor([&] { return !tab->isWaiting(); }, 30000));
            QCOMPARE(steps(), before + 1);
            QCOMPARE(shown(onPath), 0);
        }

        questions.answerNext(QMessageBox::No, atQuestion);
        QVERIFY(p.close(closeWay));
        QVERIFY(LvTest::waitFor([&] { return p.closed(closeWay); }, 60000));
        QCOMPARE(questions.asked, QStringList({CoLanguage::value(QStringLiteral("save/querysavecutout"))}));
    }

    // Photo after photo closed, by Ctrl+W or the close button, while a stroke of the
    // drawing brush or of the blur brush is held, the question answered Discard: the
    // process is as large after each close as after the close of a photo whose
    // stroke had ended, where a picture of 6000 x 4000 kept by each close would add
    // some 90 MB a time.
    void photosClosedDuringAHeldStrokeGiveTheirPicturesBack()
    {
        heldstroke::Program p;
        QVERIFY(p.exposed);
        QuestionAnswers questions;
        auto closeOnce = [&](const QString &brush, const QString &way, bool held) -> qint64 {
            if (!p.open(mPhoto, mSize) || !p.chooseBrush(brush))
                return -1;
            const QPointF from = p.onPhoto(QPointF(800, 1000));
            const QPointF to = p.onPhoto(QPointF(5200, 3000));
            p.hold(from, to);
            if (!held) {
                p.letGo(to);
                if (!LvTest::waitFor([&] { return !p.area()->isWaiting(); }, 60000))
                    return -1;
            }
            questions.answerNext(QMessageBox::No, heldstroke::entriesOf(p.area()->historyManager()));
            if (!p.close(way))
                return -1;
            if (!LvTest::waitFor([&] { return p.area()->qImage().isNull() && !p.area()->isWaiting(); }, 60000)
                || questions.asked.size() != 1)
                return -1;
            if (held)
                p.letGo(to);
            return heldstroke::residentAfterClose();
        };
        // The first photos fill what the editor and the two brushes keep once used.
        QVERIFY(closeOnce(QStringLiteral("Draw"), QStringLiteral("Ctrl+W"), false) > 0);
        QVERIFY(closeOnce(QStringLiteral("Blur"), QStringLiteral("Ctrl+W"), false) > 0);
        const qint64 settled = closeOnce(QStringLiteral("Draw"), QStringLiteral("Ctrl+W"), false);
        QVERIFY(settled > 0);
        const struct
        {
            const char *brush;
            const char *way;
        } held[] = {{"Draw", "Ctrl+W"}, {"Draw", "close button"}, {"Blur", "Ctrl+W"},
                    {"Draw", "close button"}, {"Blur", "close button"}, {"Draw", "Ctrl+W"}};
        for (const auto &each : held) {
            const qint64 after = closeOnce(QLatin1String(each.brush), QLatin1String(each.way), true);
            QVERIFY2(after > 0, each.way);
            // A quarter of one picture: the allocator's own noise stays below it.
            QVERIFY2(after - settled < 24 * 1024,
                     qPrintable(QStringLiteral("%1, %2: %3 MB more than after a closed stroke")
                                    .arg(QLatin1String(each.brush), QLatin1String(each.way))
                                    .arg((after - settled) / 1024)));
        }
    }

    // Photo after photo closed in the Cutout tab by Ctrl+W while a brush stroke is
    // held, or just after it was let go while its work runs, the question answered
    // Discard: the process is no larger after each close, by less than one mask of
    // the photo, than with the tab empty before the first of them; a close that kept
    // the photo's pixels, one of its masks or the stroke's pair of them, or that left
    // the heap's freed pages to the process, would add that much or more.
    void cutoutPhotosClosedDuringAStrokeGiveTheirMasksBack()
    {
        heldstroke::Program p;
        QVERIFY(p.exposed);
        QuestionAnswers questions;
        auto closeOnce = [&](const QString &photo, const QSize &size, bool held) -> qint64 {
            if (!p.openInCutout(photo, size) || !p.chooseCutoutTool(QStringLiteral("brush")))
                return -1;
            CutoutWidget *tab = p.cutout();
            const QPointF from = p.onCutout(QPointF(size.width() * 0.1, size.height() * 0.2));
            const QPointF to = p.onCutout(QPointF(size.width() * 0.9, size.height() * 0.8));
            p.hold(tab->graphicsView(), {from, to});
            if (!held)
                p.letGo(tab->graphicsView(), to);
            questions.answerNext(QMessageBox::No, [tab] { return tab->imageItem()->undoCount(); });
            if (!p.close(QStringLiteral("Ctrl+W")))
                return -1;
            if (!LvTest::waitFor([&] { return p.closed(QStringLiteral("Ctrl+W")); }, 60000)
                || questions.asked.size() != 1 || questions.stateAsked != 1)
                return -1;
            if (held)
                p.letGo(tab->graphicsView(), to);
            return heldstroke::residentAfterClose();
        };
        // A small photo first fills what the tab and its brush keep once used.
        QVERIFY(closeOnce(mOther, mOtherSize, false) > 0);
        const qint64 empty = closeOnce(mOther, mOtherSize, false);
        QVERIFY(empty > 0);
        for (bool held : {true, false, true, true, false, true}) {
            const qint64 after = closeOnce(mPhoto, mSize, held);
            QVERIFY2(after > 0, held ? "held" : "let go");
            // One byte a pixel: the allocator's own noise stays below it.
            const qint64 maskKb = qint64(mSize.width()) * mSize.height() / 1024;
            QVERIFY2(after - empty < maskKb,
                     qPrintable(QStringLiteral("%1: %2 MB more than the empty tab")
                                    .arg(QLatin1String(held ? "held" : "let go"))
                                    .arg((after - empty) / 1024)));
        }
    }
};

LV_TEST_CLASS(TstHeldStroke)
#include "tst_heldstroke.moc"
