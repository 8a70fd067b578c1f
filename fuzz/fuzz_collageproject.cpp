// Collage projects from outside: the bytes read as a container's memory form and
// its "lvqcol.json" entry, any typed map, applied through the side panel's
// restoreState on one headless Collage tab, as opening a project does. A project
// that is taken must leave a collage within the bounds the tab relies on: a size
// of 1 to 20000 pixels a side, at least one region, spacing and margin within
// their sliders' ranges, rounding within -100 to 100.
#include "ProjectFuzz.h"

#include "CollageControlFrame.h"
#include "CollageGraphicsItem.h"
#include "CollageTemplate.h"
#include "CollageWidget.h"

#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The tab is widgets; never destroyed (see FuzzSupport.h).
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ProjectReader reader;
    reader.loadFromMemory(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    QVariantMap state;
    if (!reader.get(QStringLiteral("lvqcol.json"), state))
        return 0;
    static CollageWidget *tab = [] {
        auto *widget = new CollageWidget;
        widget->resize(900, 700);
        widget->created();
        return widget;
    }();
    if (!tab->controlFrame()->restoreState(state))
        return 0;
    const CollageGraphicsItem *item = tab->graphicsItem();
    const QSize s = item->templateSize();
    if (s.width() < 1 || s.height() < 1 || s.width() > CollageGraphicsItem::kMaxSide ||
        s.height() > CollageGraphicsItem::kMaxSide)
        __builtin_trap();
    if (item->regionCount() < 1)
        __builtin_trap();
    for (const QString &unit : {item->spacingUnit(), item->marginUnit()})
        if (unit != QLatin1String("px") && unit != QLatin1String("%"))
            __builtin_trap();
    const int spacing = item->spacing(item->spacingUnit());
    const int margin = item->margin(item->marginUnit());
    if (spacing < 0 || spacing > item->maxSpacing(item->spacingUnit()) || margin < 0 ||
        margin > item->maxMargin(item->marginUnit()))
        __builtin_trap();
    if (item->innerRound() < -100 || item->innerRound() > 100)
        __builtin_trap();
    return 0;
}
