/*
 * Looks up, among the objects UDisks2 manages, the filesystem mounted at a path, unmounts it, then
 * ejects or powers off the drive behind it. Callers get the ejector from instance(); its eject()
 * starts a thread that runs ejectWithUDisks() with its own copy of the path, so replacing the
 * ejector does not disturb a run under way. A failed unmount is logged and leaves the drive alone.
 */
#include "FSEjector.h"

#include "CoSettings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <memory>

// The nesting of a GetManagedObjects reply: object path, interface name, property name, value. The
// typedefs also keep commas out of Q_DECLARE_METATYPE, which takes one macro argument.
typedef QMap<QString, QVariantMap> LvDBusInterfaceMap;
typedef QMap<QDBusObjectPath, LvDBusInterfaceMap> LvDBusManagedObjects;
Q_DECLARE_METATYPE(LvDBusInterfaceMap)
Q_DECLARE_METATYPE(LvDBusManagedObjects)

namespace FS {

namespace {

const QString Service = QStringLiteral("org.freedesktop.UDisks2");
const QString FilesystemIface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString BlockIface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString DriveIface = QStringLiteral("org.freedesktop.UDisks2.Drive");

// An array of byte arrays arrives in the variant as a still packed QDBusArgument, so it is
// unpacked by hand. A missing property gives an empty list.
QList<QByteArray> byteArrays(const QVariant &value)
{
    QList<QByteArray> list;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QByteArray bytes;
            arg >> bytes;
            list.append(bytes);
        }
        arg.endArray();
    }
    return list;
}

// Blocking; runs on a thread of its own.
void ejectWithUDisks(const QString &mountPoint)
{
    // Needed before the call: QtDBus cannot unpack the reply into types it has not been told of.
    qDBusRegisterMetaType<LvDBusInterfaceMap>();
    qDBusRegisterMetaType<LvDBusManagedObjects>();
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, QStringLiteral("/org/freedesktop/UDisks2"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    QDBusReply<LvDBusManagedObjects> reply = bus.call(call);
    if (!reply.isValid())
        return;
    // Mount points come as NUL-terminated byte strings.
    const QByteArray wanted = QFile::encodeName(mountPoint) + '\0';
    const LvDBusManagedObjects objects = reply.value();
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const LvDBusInterfaceMap &ifaces = it.value();
        if (!ifaces.contains(FilesystemIface))
            continue;
        // Whole byte strings are compared, so "/media/usb" matches only "/media/usb" plus its NUL,
        // not "/media/usb/".
        if (!byteArrays(ifaces.value(FilesystemIface).value(QStringLiteral("MountPoints"))).contains(wanted))
            continue;
        QDBusInterface fs(Service, it.key().path(), FilesystemIface, bus);
        QDBusMessage unmounted = fs.call(QStringLiteral("Unmount"), QVariantMap());
        if (unmounted.type() == QDBusMessage::ErrorMessage) {
            CoSettings::addLog(QStringLiteral("FS"), QStringLiteral("unmount failed: ") + unmounted.errorMessage());
            return;
        }
        const QDBusObjectPath drive =
            ifaces.value(BlockIface).value(QStringLiteral("Drive")).value<QDBusObjectPath>();
        // UDisks2 gives "/" for a block device without a drive, such as a loop device; the unmount
        // is then all there is to do.
        if (drive.path().isEmpty() || drive.path() == QLatin1String("/"))
            return;
        QDBusInterface driveIface(Service, drive.path(), DriveIface, bus);
        if (driveIface.property("Ejectable").toBool())
            driveIface.call(QStringLiteral("Eject"), QVariantMap());
        else if (driveIface.property("CanPowerOff").toBool())
            driveIface.call(QStringLiteral("PowerOff"), QVariantMap());
        return;
    }
}

class UDisksEjector : public Ejector
{
public:
    void eject(const QString &mountPoint) override
    {
        QThread *thread = QThread::create([mountPoint] { ejectWithUDisks(mountPoint); });
        // Connected before the start, so that even a very short run is noticed and the parentless
        // thread object freed.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start();
    }
};

QMutex gMutex;
std::unique_ptr<Ejector> gEjector;

} // namespace

// The pointer stays owned here and is valid until the next setInstance().
Ejector *Ejector::instance()
{
    QMutexLocker lock(&gMutex);
    if (!gEjector)
        gEjector.reset(new UDisksEjector);
    return gEjector.get();
}

// Destroys the previous ejector; after null, the next instance() finds none and makes a
// UDisksEjector.
void Ejector::setInstance(Ejector *ejector)
{
    QMutexLocker lock(&gMutex);
    gEjector.reset(ejector);
}

} // namespace FS
