// The tutorial file of the start screen, read through the JSON reader: whatever it
// holds, the group lists build, every content definition becomes an entry that
// paints, plays its frames through a few transitions and waits, and comes to rest
// on its first frame when the pointer leaves.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "TutorialContentItemLabel.h"
#include "TutorialContentItemNormal.h"
#include "TutorialListWidget.h"
#include "TutorialResource.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdlib>

namespace {
QString gFolder;

// Entries and list groups looked at per input; a tutorial file holds a few dozen.
constexpr int kMaxEntries = 16;
constexpr int kMaxTicks = 48;

bool fire(QTimer *timer)
{
    if (!timer || !timer->isActive())
        return false;
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    return true;
}

void paint(TutorialContentItem &item)
{
    // Only the top of the entry: its picture's size comes from the input.
    QImage canvas(200, 160, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setClipRect(canvas.rect());
    item.paint(&painter, canvas.rect());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The group lists are widgets: a widget application, never destroyed.
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    static QTemporaryDir dir;
    gFolder = dir.path() + QStringLiteral("/intro");
    QDir().mkpath(gFolder + QStringLiteral("/basic"));
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(gFolder + QStringLiteral("/a.png"));
    image.save(gFolder + QStringLiteral("/basic/tutorial_screencast_nor.png"));
    image.save(gFolder + QStringLiteral("/basic/tutorial_location.png"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QFile file(gFolder + QStringLiteral("/tutorial.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    TutorialResource *resource = TutorialResource::instance();
    resource->resetForTesting(gFolder);
    const QVariantMap tutorial = resource->resourceMap();

    int groups = 0;
    for (const QVariant &group : tutorial.value(QStringLiteral("display")).toList()) {
        if (++groups > kMaxEntries)
            break;
        TutorialListWidget list(group.toMap().value(QStringLiteral("name")).toString());
        for (int i = 0; i < list.count(); ++i)
            (void)list.posToIndex(list.item(i).value(QStringLiteral("rect")).toRect().center());
    }

    int entries = 0;
    const QVariantMap definitions = tutorial.value(QStringLiteral("list")).toMap();
    for (auto it = definitions.constBegin(); it != definitions.constEnd() && entries < kMaxEntries; ++it, ++entries) {
        const QVariantMap definition = it.value().toMap();
        std::unique_ptr<TutorialContentItem> item;
        if (definition.value(QStringLiteral("type")).toString() == QLatin1String("label"))
            item.reset(new TutorialContentItemLabel);
        else
            item.reset(new TutorialContentItemNormal);
        item->setContent(definition, 0);
        item->initContent();
        paint(*item);
        item->mouseMove(QPoint(10, 70), Qt::NoButton);
        for (int tick = 0; tick < kMaxTicks; ++tick) {
            QTimer *running = item->animationTimer() && item->animationTimer()->isActive() ? item->animationTimer()
                                                                                           : item->waitTimer();
            if (!fire(running))
                break;
            paint(*item);
        }
        item->leave();
        if (item->frameIndex() != 0 || item->isTransitioning())
            abort();
        if ((item->animationTimer() && item->animationTimer()->isActive())
            || (item->waitTimer() && item->waitTimer()->isActive()))
            abort();
    }
    return 0;
}
