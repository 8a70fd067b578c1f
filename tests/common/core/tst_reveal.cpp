// Revealing a file in the file manager, against a private session bus that this
// test starts, with a stand-in file manager of its own; without one on the bus the
// folder goes to the real xdg-open, whose far end is a fake folder program.
#include "FakeDesktop.h"
#include "LvTest.h"

#include "CoGio.h"
#include "CoSys.h"
#include "FSPathInfo.h"


namespace {

const char kIntrospection[] = "<node><interface name='org.freedesktop.FileManager1'>"
                              "<method name='ShowItems'><arg type='as' name='uris' direction='in'/>"
                              "<arg type='s' name='startupId' direction='in'/></method>"
                              "</interface></node>";

} // namespace

// Qt Test runs the slots in declaration order, and the order matters here: the folder test needs a
// bus on which nobody owns the file manager's name, and the test after it claims that name.
class TstReveal : public QObject
{
    Q_OBJECT

    QProcess mBus;
    QTemporaryDir mDir;
    // The space and the '#' in the name are there to be escaped; an unescaped '#' would start a
    // URL fragment and cut the name short.
    QString mFile;
    QStringList mShown;

private Q_SLOTS:
    void initTestCase()
    {
        // With --nofork the daemon stays this QProcess's own child, so terminate() reaches it. The
        // address goes to descriptor 1, standard output, where the wait below looks for a full
        // line.
        mBus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(mBus.waitForStarted(10000));
        QVERIFY(LvTest::waitFor([&] { return mBus.canReadLine(); }, 10000));
        const QByteArray address = mBus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Set before anything asks GIO for the session bus, because the address is looked up when
        // the shared connection is made.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        mFile = LvTest::newTempDir(mDir) + "/a b#1.jpg";
        QVERIFY(LvTest::writeFile(mFile, "x"));
    }

    void cleanupTestCase()
    {
        mBus.terminate();
        mBus.waitForFinished(5000);
    }

    void withoutAFileManagerTheFolderOpens()
    {
        FakeDesktop desktop(FakeDesktop::Generic);
        CoSys::openFinder(FS::PathInfo::fromPath(mFile));
        QCOMPARE(desktop.arguments(), QStringList{mDir.path()});
    }

    void theFileManagerShowsTheItem()
    {
        GError *error = nullptr;
        GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        QVERIFY2(bus, error ? error->message : "no bus");
        GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        // The callbacks are lambdas without captures, as C function pointers require, so the test
        // object travels as the user data given at registration.
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *method,
               GVariant *parameters, GDBusMethodInvocation *invocation, gpointer self) {
                if (g_strcmp0(method, "ShowItems") == 0) {
                    GVariantIter *uris = nullptr;
                    const gchar *startup = nullptr;
                    // The iterator is allocated here and has to be freed, while "&s" only lends
                    // pointers into the message; the loop therefore copies each URI into a
                    // QString.
                    g_variant_get(parameters, "(as&s)", &uris, &startup);
                    const gchar *uri = nullptr;
                    while (g_variant_iter_loop(uris, "&s", &uri))
                        static_cast<TstReveal *>(self)->mShown << QString::fromUtf8(uri);
                    g_variant_iter_free(uris);
                }
                // A call has to be answered even when there is nothing to return, or the caller
                // waits until its timeout.
                g_dbus_method_invocation_return_value(invocation, nullptr);
            },
            nullptr, nullptr, {}};
        const guint object = g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1",
                                                               node->interfaces[0], &vtable, this, nullptr, nullptr);
        QVERIFY(object > 0);
        bool owned = false;
        // Owning a name is asynchronous: the callback sets the flag later, from the main loop, so
        // the test waits for it before it reveals the file.
        const guint name = g_bus_own_name_on_connection(
            bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
            [](GDBusConnection *, const gchar *, gpointer flag) { *static_cast<bool *>(flag) = true; }, nullptr,
            &owned, nullptr);
        QVERIFY(LvTest::waitFor([&] { return owned; }));

        FakeDesktop desktop(FakeDesktop::Generic);
        CoSys::openFinder(FS::PathInfo::fromPath(mFile));
        QVERIFY(LvTest::waitFor([&] { return !mShown.isEmpty(); }));
        // Compared in fully encoded form: "a b#1.jpg" has to arrive as "a%20b%231.jpg".
        QCOMPARE(mShown, QStringList{QUrl::fromLocalFile(mFile).toString(QUrl::FullyEncoded)});
        QVERIFY(mShown.first().endsWith("/a%20b%231.jpg"));
        QTest::qWait(300); // the answer reaches the caller; no folder opens besides
        QVERIFY(!desktop.ran());

        g_bus_unown_name(name);
        g_dbus_connection_unregister_object(bus, object);
        g_dbus_node_info_unref(node);
        g_object_unref(bus);
    }
};

LV_TEST_CLASS(TstReveal)
#include "tst_reveal.moc"
