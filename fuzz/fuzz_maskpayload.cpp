// Masks pasted from outside the program into a mask item of 64 x 64: the first byte
// picks the way in (modulo 2): 0 the bytes as the clipboard package under
// "application/x-lumivandra-mask"; 1 the bytes as the typed JSON of the package's
// map, written into a package first, so that the fuzzer reaches the entry itself.
// The item's brush mode, whatever arrives, must keep its bitmap at 64 x 64 in
// Alpha8, and the mask must still draw into a 64 x 64 picture and make a thumbnail.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "EditorMaskContext.h"
#include "EditorMaskHistory.h"
#include "EditorMaskItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "JsonConverter.h"
#include "ProjectWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The item needs a view, so a widget application; never destroyed (see FuzzSupport.h).
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 256 * 1024, &control, &rest))
        return 0;

    GraphicsView view;
    auto *item = new EditorMaskItem(&view);
    view.graphicsScene()->addItem(item);
    item->setRect(QRectF(0, 0, 64, 64));
    item->setMaskEnabled(true, QSize(64, 64));

    QByteArray package = rest;
    if (control % 2 == 1) {
        ProjectWriter writer;
        writer.setOptions(ProjectWriter::CompactJson | ProjectWriter::RawImageBlocks, true);
        writer.add(QLatin1String(EditorMaskHistory::PackageEntry),
                   JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr));
        package = writer.saveToMemory();
    }
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(EditorMaskHistory::MaskMimeType), package);
    QApplication::clipboard()->setMimeData(mime);
    EditorMaskHistory::paste(item);

    const QImage bitmap = item->bitmapImage();
    if (bitmap.size() != QSize(64, 64) || bitmap.format() != QImage::Format_Alpha8)
        abort();
    QImage picture(64, 64, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        item->context()->drawMask(&painter, QSizeF(64, 64), QRectF(0, 0, 64, 64), QRectF(0, 0, 64, 64));
    }
    if (item->thumbnailImage(QSize(32, 32)).size() != QSize(32, 32))
        abort();
    (void)item->parameters();
    return 0;
}
