// Stand-ins for what the editing context meets in later areas (modes, the object
// and brush layers, the viewer's navigator and information dialog, the explorer),
// each recording what it is told, and a window holding one editor tab with its
// busy overlay.
#pragma once

#include "CoLanguage.h"
#include "CoResource.h"
#include "CoToast.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorBrushLayer.h"
#include "EditorImageItem.h"
#include "EditorLayerRegistry.h"
#include "EditorModeFrame.h"
#include "EditorObjectLayer.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "ExplorerDouble.h"
#include "FSPathInfo.h"
#include "GraphicsScene.h"
#include "HistoryDoubles.h"
#include "HistoryManager.h"
#include "IMGInfoHolder.h"
#include "ImageInfoWidget.h"
#include "LvTest.h"
#include "TestModal.h"
#include "ViewerWidgetRegistry.h"
#include "ZoomNavigationWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace EditorTest {

// "Add" raises the red level by "delta", as in the history tests.
using HistoryTest::addAction;

// The program's texts, so that toasts and tags read as the user sees them.
inline bool loadTexts()
{
    return LvTest::loadTexts();
}

// Pictures filled with one colour, told apart by their red level.
inline QImage picture(int red, const QSize &size = QSize(400, 300))
{
    // The level wraps at 256, so 260 is stored as 4. Green and blue stay at 40 and 90 in every
    // picture, which leaves red as the only thing that differs.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(red & 0xff, 40, 90));
    return image;
}

// One pixel is enough because these pictures are uniform. A null image answers -1, which no real
// level from 0 to 255 can equal.
inline int red(const QImage &image)
{
    return image.isNull() ? -1 : qRed(image.pixel(0, 0));
}

// Builds the result anew from the level and size instead of editing pixels: level 10 with a delta
// of 5 becomes a fresh picture at 15. An action other than "Add" gives a null image, and so does a
// null input, since its size is empty.
inline QImage applyAction(const QImage &image, const ActionProperty &property)
{
    if (property.action() != QLatin1String("Add"))
        return QImage();
    return picture(red(image) + property.value(QStringLiteral("delta")).toInt(), image.size());
}

// A mode that logs what it is told in "calls", in order, and answers from public flags which a
// test sets beforehand. Its tool is the "Add" action, used both for fresh runs and for replays.
class TestMode : public EditorModeFrame
{
public:
    TestMode(EditorArea *area, QWidget *parent, const QString &name)
        : EditorModeFrame(area, parent)
        , mName(name)
    {
        setObjectName(name);
        setFixedSize(120, 30);
    }

    QStringList calls;
    // Decides the answer of both addImage overloads. Refused images are not recorded, so the two
    // added lists hold just what was taken.
    bool takesImages = false;
    bool comparesItself = false;
    bool takesShortcuts = false;
    // Makes historyAction deliver a null image, the same result an action unknown to applyAction
    // gives.
    bool failReplays = false;
    QStringList addedPaths;
    QList<QImage> addedImages;
    QVariantMap lastCommand;

    QString name() const override { return mName; }
    void enter() override
    {
        // The base class goes first here and in leave, so its own work is done by the time the
        // call is logged.
        EditorModeFrame::enter();
        calls << QStringLiteral("enter");
    }
    void leave() override
    {
        EditorModeFrame::leave();
        calls << QStringLiteral("leave");
    }
    void imageLoaded() override { calls << QStringLiteral("imageLoaded"); }
    void runCommand(const QVariantMap &command) override
    {
        lastCommand = command;
        calls << QStringLiteral("runCommand:") + command.value(QStringLiteral("cmd")).toString();
    }
    bool processShortcut(const QKeySequence &sequence) override
    {
        // The key is logged before the answer, so a refused shortcut shows up in "calls" too.
        calls << QStringLiteral("shortcut:") + sequence.toString();
        return takesShortcuts;
    }
    bool addImage(const QStringList &paths, bool) override
    {
        if (takesImages)
            addedPaths << paths;
        return takesImages;
    }
    bool addImage(const QImage &image, bool) override
    {
        if (takesImages)
            addedImages << image;
        return takesImages;
    }
    bool compareImage(bool on, bool original) override
    {
        // The flags are written as digits: compareImage(true, false) logs "compare:1:0".
        calls << QStringLiteral("compare:%1:%2").arg(on).arg(original);
        return comparesItself;
    }
    // Replays answer from the event loop, as filter runs do.
    void historyAction(const QImage &image, const ActionProperty &property) override
    {
        // The result is fixed now, so changing failReplays after this call affects later replays
        // and not this one. The timer has the mode as its context, so nothing is delivered if the
        // mode is destroyed first.
        const QImage result = failReplays ? QImage() : applyAction(image, property);
        QTimer::singleShot(0, this, [this, result] { historyActionFinished(result); });
    }

    // Runs an action as a tool does: the result is shown with the sweep and recorded.
    QImage run(int delta, int animation = 1)
    {
        // The namespace must be spelled out: inside a widget class a bare addAction would find
        // QWidget::addAction and hide the function meant here.
        const ActionProperty property = EditorTest::addAction(delta);
        // Starts from the image the mode holds at this moment, so successive runs add up: from
        // level 10, run(5) and then run(5) end at 20, provided each result has become the mode's
        // image.
        const QImage result = applyAction(qImage(), property);
        setImage(result, animation);
        historyAdd(result, property, 10, true);
        return result;
    }

private:
    QString mName;
};

// Fills the mode slots with test modes for the life of the object.
class ModeSlots
{
public:
    explicit ModeSlots(const QList<int> &used = {EditorTopFrame::BasicMode})
    {
        // The slot is captured by value because the factory runs after the loop variable is gone.
        // It also names the mode, so slot 2 yields "mode2".
        for (int slot : used)
            EditorTopFrame::setModeFactory(slot, [slot](EditorArea *area, QWidget *parent) {
                return new TestMode(area, parent, QStringLiteral("mode%1").arg(slot));
            });
    }
    ~ModeSlots()
    {
        // Empties every slot, not just those in "used", so a factory set elsewhere in the meantime
        // is dropped as well.
        for (int slot = 0; slot < EditorTopFrame::ModeCount; ++slot)
            EditorTopFrame::setModeFactory(slot, nullptr);
    }
};

// An object layer without objects. It counts or lists the calls of interest, and the flags "items"
// and "inRect" stand in for real objects when the editor asks whether there are any and where they
// lie.
class TestObjectLayer : public EditorObjectLayer
{
public:
    int clears = 0;
    int commits = 0;
    // The current state index, shared by saveState, restoreState and stateIndex. 0 is the state
    // before anything was saved.
    int state = 0;
    QList<int> restored;
    // Every factor the objects were scaled by.
    QList<double> scales;
    // Every shift the objects' centres were moved by.
    QList<QPointF> translations;
    // Whether there are objects, and whether they all lie inside the picture.
    bool items = false;
    bool inRect = true;
    // The grow flag of every flattening; a grown picture is 20 pixels larger each way.
    QList<bool> grows;
    // The area in which selectItemAt reports a hit, in scene coordinates. It starts empty, and an
    // empty rectangle contains no point, so every click misses until a test sets it.
    QRectF hitRect;
    QRectF imageRect;
    QMap<QString, QString> tagMap;
    // Tells a tag map that was set but empty from one that was never set.
    bool tagMapSet = false;

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QRectF &) override {}

    void setBaseImageHolder(IMG::Holder *) override {}
    void setImageRect(const QRectF &rect) override { imageRect = rect; }
    void setExifTagMap(const QMap<QString, QString> &map) override
    {
        tagMap = map;
        tagMapSet = true;
    }
    void clear() override { ++clears; }
    void scaleTo(double factor) override { scales << factor; }
    void translateCenterRef(const QPointF &offset) override { translations << offset; }
    bool hasItem() const override { return items; }
    QList<EditorObjectItem *> activeItemList(bool) const override { return {}; }
    QList<EditorObjectItem *> selectedItemList() const override { return {}; }
    bool addItem(EditorObjectItem *) override { return false; }
    void deleteItem(EditorObjectItem *) override {}
    void selectItem(EditorObjectItem *, bool) override {}
    void unselectItem(EditorObjectItem *) override {}
    void syncSelection() override {}
    QVariant saveProjectItem(const EditorObjectItem *) const override { return QVariant(); }
    EditorObjectItem *loadProjectItem(const QVariant &, int *) const override { return nullptr; }
    bool isAllItemsInRect(const QRectF &) const override { return inRect; }
    void deleteAllItems(bool) override {}
    EditorObjectItem *pasteItemFromClipboard(const QMimeData *, int *) override { return nullptr; }
    bool selectItemAt(const QPointF &scenePos, bool) override { return hitRect.contains(scenePos); }
    void clearSelection() override {}
    void setRefItem(const QString &, EditorObjectItem *) override {}
    void commitStateChange() override { ++commits; }
    int stateIndex() const override { return state; }
    void restoreState(int index) override
    {
        // Moves the index as well as logging it, so the next save counts on from there: two saves
        // give 2, restoring 1 and saving again gives 2 once more.
        restored << index;
        state = index;
    }
    int saveState() override { return ++state; }
    QVariant saveProject() const override { return QVariant(); }
    void loadProject(const QVariant &) override {}
    QImage toImage(int, QGraphicsItem *base, bool grow) override
    {
        grows << grow;
        QGraphicsScene scene;
        // The local scene takes ownership of the base item and deletes it on return, so the caller
        // must pass a non-null item and not touch it afterwards.
        scene.addItem(base);
        // The minimum of 1 x 1 is applied before growing, so an empty item still gives a valid
        // image. A 400 x 300 base becomes 420 x 320 when grown.
        QImage image(base->boundingRect().toAlignedRect().size().expandedTo(QSize(1, 1)) + (grow ? QSize(20, 20) : QSize(0, 0)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The empty target stands for the whole image, and the scene keeps its proportions while
        // filling it. A grown 400 x 300 base is therefore scaled by 1.05 to 420 x 315, and the
        // last 5 rows stay transparent.
        scene.render(&painter, QRectF(), base->boundingRect());
        return image;
    }
    int touchMode() const override { return 1; }
    void setTouchMode(int) override {}
    void enter() override {}
    void reset() override {}
    void leave() override {}
    void setZoom(double) override {}
    bool keyEvent(QKeyEvent *) override { return false; }
    bool mouseEvent(QGraphicsSceneMouseEvent *) override { return false; }
    void setFastMode(bool) override {}
};

// A brush layer that paints nothing. The single flag "pending" stands for an unfinished stroke;
// tests switch it through setPending, and apply ends it.
class TestBrushLayer : public EditorBrushLayer
{
public:
    int applies = 0;
    int clears = 0;
    QList<QImage> images;
    bool pending = false;

    // A stroke begins or is discarded.
    void setPending(bool on)
    {
        // The flag changes before the signal goes out, so a slot that asks the layer back already
        // gets the new answer. The signal is sent even if the value is the same as before.
        pending = on;
        Q_EMIT strokeChanged(on, 0, 0);
    }

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QRectF &) override {}

    void apply() override
    {
        // Each call is counted, but strokeChanged is sent only if a stroke was pending, so
        // applying with nothing drawn stays silent.
        ++applies;
        if (pending)
            setPending(false);
    }
    // Only counts: a pending stroke remains pending until apply or setPending(false).
    void clear() override { ++clears; }
    void undo() override {}
    void redo() override {}
    void undoAll() override {}
    void setImage(const QImage &image) override { images << image; }
    void restore(const QImage &, const QVariantMap &) override {}
    // Answers true only while a stroke is pending, whichever way the comparison is switched.
    bool compareImage(bool) override { return pending; }
    void waitingCancelRequested() override {}
    EditorBrushEngine *brushEngine() const override { return nullptr; }
    EditorBrush *brush() const override { return nullptr; }
    void setBrushType(int) override {}
    int brushMode() const override { return 0; }
    void setBrushMode(int) override {}
    // Radius and hardness are constants; their setters ignore the value, so reading one back after
    // setting it does not show the change.
    int brushRadius() const override { return 10; }
    void setBrushRadius(int) override {}
    int brushHardness() const override { return 50; }
    void setBrushHardness(int) override {}
    void setMaskOn(bool) override {}
    void enter() override {}
    void leave() override {}
    void reset() override {}
    void setZoom(double) override {}
    void mouseEnter(bool) override {}
    void showCursorItem() override {}
    void setCursorEmphasis(bool) override {}
    void mouseEvent(QGraphicsSceneMouseEvent *) override {}
    bool keyEvent(QKeyEvent *) override { return false; }
};

// Registers the test layers (and a tag mapper) for the life of the object.
class Layers
{
public:
    Layers()
    {
        // Setting a factory hands back the one it replaces, which is kept for the destructor. The
        // factories capture this object, so it must stay alive and in place while they are
        // registered.
        mRealObjects = EditorLayerRegistry::setObjectLayerFactory([this](GraphicsView *, QGraphicsItem *) {
            objects = new TestObjectLayer;
            return objects;
        });
        EditorLayerRegistry::setBrushLayerFactory([this](EditorArea *, GraphicsView *, EditorImageItem *,
                                                         QGraphicsItem *) {
            brush = new TestBrushLayer;
            return brush;
        });
        // Reduces the tags to the name and whether the time is valid, so a test can compare the
        // whole map without knowing a date. The Exif data is ignored.
        EditorLayerRegistry::setTagMapper([](const IMG::Exif &, const QString &name, const QDateTime &time) {
            return QMap<QString, QString>{{QStringLiteral("name"), name},
                                          {QStringLiteral("time"), time.isValid() ? QStringLiteral("valid")
                                                                                  : QStringLiteral("invalid")}};
        });
    }
    ~Layers()
    {
        // The objects area's own layer comes back for the tests that follow.
        EditorLayerRegistry::setObjectLayerFactory(mRealObjects);
        // Unlike the object layer, the brush layer and the tag mapper have no earlier value saved,
        // so they end up unset.
        EditorLayerRegistry::setBrushLayerFactory(nullptr);
        EditorLayerRegistry::setTagMapper(nullptr);
    }
    // Both pointers are null until the editor asks for a layer, and then name the one made last.
    // This class does not delete the layers.
    TestObjectLayer *objects = nullptr;
    TestBrushLayer *brush = nullptr;

private:
    EditorLayerRegistry::ObjectLayerFactory mRealObjects;
};

class TestNavigation : public ZoomNavigationWidget
{
public:
    using ZoomNavigationWidget::ZoomNavigationWidget;
    int contents = 0;
    QRectF clip;
    void setViewSize(const QSize &size) override { resize(size); }
    void setAnchorAlignment(Qt::Alignment) override {}
    // The anchor is the bottom left corner: with a height of 50, the point (10, 200) puts the
    // widget at (10, 150). The height is read at the time of the call, so a later setViewSize
    // keeps the top edge and not the anchor.
    void setAnchorPoint(int x, int y) override { move(x, y - height()); }
    void setContentFromScene(QGraphicsScene *, const QRectF &, bool) override { ++contents; }
    void setClipRect(QRectF rect) override { clip = rect; }
};

class TestInfoDialog : public ImageInfoWidget
{
public:
    using ImageInfoWidget::ImageInfoWidget;
    // Every file shown, in order, so the last entry is the current one. Calling clear raises its
    // counter and leaves this list as it is.
    QList<IMG::InfoHolder> files;
    QString suffix;
    int toggles = 0;
    int clears = 0;
    bool enabled = true;
    void setFile(const IMG::InfoHolder &info) override { files << info; }
    void setTitleSuffix(const QString &text) override { suffix = text; }
    void clear() override { ++clears; }
    void setAnchorWidget(QWidget *, const QPoint &) override {}
    void setDialogEnabled(bool on) override { enabled = on; }
    void setDialogVisible(bool) override {}
    void toggleDialog() override { ++toggles; }
};

// Registers the viewer's widgets as test doubles for the life of the object.
class ViewerWidgets
{
public:
    ViewerWidgets()
    {
        // The double is made as a child of the widget that asked for it and is deleted with that
        // parent; the pointer kept here is only for looking at it.
        ViewerWidgetRegistry::registerFactory(ViewerWidgetRegistry::ZoomNavigation, [this](QWidget *parent) {
            navigation = new TestNavigation(parent);
            return navigation;
        });
        ViewerWidgetRegistry::registerFactory(ViewerWidgetRegistry::ImageInfoDialog, [this](QWidget *parent) {
            info = new TestInfoDialog(parent);
            return info;
        });
    }
    ~ViewerWidgets()
    {
        ViewerWidgetRegistry::registerFactory(ViewerWidgetRegistry::ZoomNavigation, nullptr);
        ViewerWidgetRegistry::registerFactory(ViewerWidgetRegistry::ImageInfoDialog, nullptr);
    }
    TestNavigation *navigation = nullptr;
    TestInfoDialog *info = nullptr;
};

// A window holding one editor tab and the busy overlay it reports through.
class Window
{
public:
    explicit Window(const QSize &size = QSize(1000, 700))
    {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        tab = new EditorWidget(&window);
        layout->addWidget(tab);
        waiting = new CoWaitingWidget(&window);
        tab->setWaitingWidget(waiting);
        window.show();
        // The outcome is kept instead of checked, since a constructor cannot end a test; a test
        // that depends on a visible window can verify it.
        exposed = QTest::qWaitForWindowExposed(&window);
        // Handles the events still queued after the window appeared, so a test does not begin in
        // the middle of them.
        QCoreApplication::processEvents();
    }

    EditorArea *area() const { return tab->editorArea(); }
    // The cast is unchecked, so it holds only for slots filled by ModeSlots; a slot with another
    // kind of mode must not be read through it.
    TestMode *mode(int slot) const { return static_cast<TestMode *>(area()->topFrame()->modeFrame(slot)); }
    void open(const QImage &image, const QString &name = QStringLiteral("photo.png"))
    {
        area()->loadImage(QStringLiteral("/photos"), name, IMG::Image(image));
    }

    // Owns the tab as its child, so the pointers below and whatever area() returned end with this
    // object.
    QWidget window;
    EditorWidget *tab = nullptr;
    CoWaitingWidget *waiting = nullptr;
    bool exposed = false;
};

// The picture item as it is now, without finishing a running sweep.
inline EditorImageItem *shownItem(EditorArea *area)
{
    // The scene lists its items from the top of the stack down, so with several picture items the
    // uppermost one is returned. The result is null when there is none.
    for (QGraphicsItem *item : area->graphicsScene()->items())
        if (auto *picture = dynamic_cast<EditorImageItem *>(item))
            return picture;
    return nullptr;
}

inline QPropertyAnimation *imageAnimation(EditorArea *area)
{
    // The animation is recognised by the property it drives. Null means the area has no such
    // animation at the moment.
    for (auto *animation : area->findChildren<QPropertyAnimation *>())
        if (animation->propertyName() == "imageAnimationFactor")
            return animation;
    return nullptr;
}

// Answers the next message box with button once it is open, keeping its text.
inline void answerBox(QMessageBox::StandardButton button, QString *text = nullptr)
{
    // Must be arranged before the code that opens the box, since a modal box blocks its caller.
    // The string behind "text" has to live until the box is answered, because only the pointer is
    // captured.
    whenModal<QMessageBox>([button, text](QMessageBox *box) {
        if (text)
            *text = box->text();
        // The click closes the box, so the text is read first. The box must really offer this
        // button; otherwise the lookup gives null.
        box->button(button)->click();
    });
}

inline bool toastShows(const QString &text)
{
    // The toast is looked up afresh on every poll because it may not exist yet. It must be visible
    // with exactly this text; a hidden toast still holding the text does not count.
    return LvTest::waitFor([&] { return toast() && toast()->isVisible() && toast()->currentText() == text; });
}

} // namespace EditorTest
