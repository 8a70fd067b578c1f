// The PSD and PSB reader as a static image plug-in of this library. The file is
// compiled with QT_STATICPLUGIN (see area.cmake), so that moc's plug-in entry
// becomes qt_static_plugin_QPsdPlugin(), which the initialiser at the end
// registers while the library loads, before main() runs.
#include "QPsdHandler.h"

#include <QImageIOPlugin>
#include <QtPlugin>

class QPsdPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "QPsdPlugin.json")

public:
    QStringList keys() const { return {QStringLiteral("psd"), QStringLiteral("psb")}; }

    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        if (format == "psd" || format == "psb")
            return CanRead;
        if (!format.isEmpty() || !device || !device->isOpen())
            return {};
        if (device->isReadable() && QPsdHandler::canRead(device))
            return CanRead;
        return {};
    }

    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        auto *handler = new QPsdHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

Q_IMPORT_PLUGIN(QPsdPlugin)

#include "QPsdPlugin.moc"
