// Saved text templates, which the user-set store keeps and other versions write:
// the bytes as a template's text applied through the object dialog to a text
// object of a layer, with the first byte choosing which of "text", "style" and
// "position" are asked for. Whatever arrives, the object keeps a finite position,
// rectangle and text height, and stays on the layer.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "EditorObjectControlItem.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QApplication>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The layer needs a view, so a widget application; never destroyed (see FuzzSupport.h).
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

namespace
{

// The template list popup as the dialog meets it: it only sends the choice.
class FuzzTemplatePopup : public QObject
{
    Q_OBJECT
public:
    void choose(const QString &value, const QString &options) { Q_EMIT selected(value, options); }
Q_SIGNALS:
    void selected(QString value, QVariant options);
};

bool finitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray bytes;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &bytes))
        return 0;
    static GraphicsView *view = [] {
        auto *v = new GraphicsView;
        v->resize(400, 300);
        return v;
    }();
    auto *layer = new EditorObjectControlItem(view, nullptr);
    view->graphicsScene()->addItem(layer);
    layer->setImageRect(QRectF(0, 0, 400, 300));
    layer->enter();
    auto *item = new EditorObjectTextItem(nullptr);
    item->setText(QStringLiteral("Fuzz"));
    item->setCenter(200, 150);
    layer->addItem(item);
    {
        EditorObjectPropertyDialog dialog(layer, QString(), nullptr);
        dialog.setAnchorEnabled(control & 8);
        FuzzTemplatePopup popup;
        EditorObjectPropertyDialog::setTemplateTarget(&popup, item);
        QObject::connect(&popup, &FuzzTemplatePopup::selected, &dialog,
            &EditorObjectPropertyDialog::onTextTemplateSelected);
        QStringList parts;
        if (control & 1)
            parts << QStringLiteral("text");
        if (control & 2)
            parts << QStringLiteral("style");
        if (control & 4)
            parts << QStringLiteral("position");
        popup.choose(QString::fromUtf8(bytes), parts.join(QLatin1Char(',')));
    }
    const QRectF r = item->rect();
    if (!layer->isActiveItem(item) || !finitePoint(item->pos()) || !finitePoint(r.topLeft())
        || !finitePoint(r.bottomRight()) || !std::isfinite(item->textHeight()))
        abort();
    view->graphicsScene()->removeItem(layer);
    delete layer;
    return 0;
}

#include "fuzz_texttemplate.moc"
