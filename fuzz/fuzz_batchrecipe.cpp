// Batch recipe files: the bytes read as a container's memory form, and its recipe
// entry brought into the shape the recipe panel restores (old versions migrated,
// lists and values bounded); then the recipe's object list restored into the eight
// object rows over the objects area's layer, as the panel does. Every object left
// on the layer must sit in a row, and the rows must save as many objects as the
// layer holds.
#include "ProjectFuzz.h"

#include "BatchControlObjectListFrame.h"
#include "BatchRecipeFile.h"
#include "EditorLayerRegistry.h"
#include "EditorObjectLayer.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QApplication>
#include <QSize>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The rows are widgets and the layer needs a view, so a widget application;
    // never destroyed (see FuzzSupport.h).
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

namespace {

// One view, layer and list for the whole run, as the tab keeps them.
struct RecipeObjectRows
{
    RecipeObjectRows()
    {
        view.graphicsScene()->setSceneRect(QRectF(-400, -300, 800, 600));
        layer = EditorLayerRegistry::createObjectLayer(&view, nullptr);
        if (!layer)
            return;
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(-320, -240, 640, 480));
        rows = new BatchControlObjectListFrame(layer, nullptr);
    }
    GraphicsView view;
    EditorObjectLayer *layer = nullptr;
    BatchControlObjectListFrame *rows = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ProjectReader reader;
    reader.loadFromMemory(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    QVariantMap state;
    if (!BatchRecipeFile::read(reader, state))
        return 0;
    // What the panel relies on after reading.
    if (state.value(QStringLiteral("film")).toList().size() > 6 ||
        state.value(QStringLiteral("light")).toList().size() > 6)
        __builtin_trap();
    const QSize box = state.value(QStringLiteral("resize")).toMap().value(QStringLiteral("size")).toSize();
    if (box.width() < 1 || box.height() < 1)
        __builtin_trap();

    static RecipeObjectRows *objects = new RecipeObjectRows;
    if (!objects->layer)
        return 0;
    objects->layer->clear();
    objects->rows->restoreState(state.value(QStringLiteral("object")));
    const QList<EditorObjectItem *> items = objects->layer->activeItemList(false);
    if (items.size() > BatchControlObjectListFrame::RowCount)
        __builtin_trap();
    for (EditorObjectItem *item : items) {
        if (objects->rows->findIndexOfItem(item) < 0)
            __builtin_trap();
    }
    if (objects->rows->saveState().toList().size() != items.size())
        __builtin_trap();
    return 0;
}
