// The desktop's application registry through GIO: content type of the file, the
// applications registered for it, the default one, and launching with a file list.
#include "CoGio.h"
#include "OpenWithHelper.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Deleters for std::unique_ptr, so that early returns release what GLib handed over. This one
// drops a single reference, which the pointer must own.
struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFree
{
    void operator()(gchar *text) const { g_free(text); }
};
// Frees the list nodes and drops one reference on each element, as fits the lists that GIO returns
// with full ownership.
struct AppListFree
{
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};
using AppList = std::unique_ptr<GList, AppListFree>;

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QByteArray nativePath(const QString &filePath)
{
    // GIO takes paths in the file system's encoding, which need not be UTF-8, and the absolute
    // form keeps the result independent of the working directory.
    return QFile::encodeName(QFileInfo(filePath).absoluteFilePath());
}

// The content type by the file's name and first bytes; by the name alone when the
// file cannot be read.
QByteArray contentType(const QString &filePath)
{
    const QByteArray path = nativePath(filePath);
    std::unique_ptr<GFile, GObjectUnref> file(g_file_new_for_path(path.constData()));
    std::unique_ptr<GFileInfo, GObjectUnref> info(g_file_query_info(
        file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (info) {
        // The string belongs to info, so it is copied into the byte array before info is released.
        if (const char *type = g_file_info_get_content_type(info.get()))
            return QByteArray(type);
    }
    // With no data and length 0 the guess rests on the name only.
    std::unique_ptr<gchar, GFree> guessed(g_content_type_guess(path.constData(), nullptr, 0, nullptr));
    return guessed ? QByteArray(guessed.get()) : QByteArray();
}

QIcon iconOf(GAppInfo *app)
{
    GIcon *icon = g_app_info_get_icon(app); // not a new reference
    if (!icon)
        return QIcon();
    if (G_IS_THEMED_ICON(icon)) {
        const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        // The names end with a null pointer and are tried in order; the first one the current
        // theme has wins.
        for (int i = 0; names && names[i]; ++i) {
            const QIcon themed = QIcon::fromTheme(QString::fromUtf8(names[i]));
            if (!themed.isNull())
                return themed;
        }
        return QIcon();
    }
    if (G_IS_FILE_ICON(icon)) {
        // The path is null when the icon's file has no local path, and the empty icon below is
        // returned.
        std::unique_ptr<gchar, GFree> path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
        if (path)
            return QIcon(QFile::decodeName(path.get()));
    }
    return QIcon();
}

OpenWithApplication describe(GAppInfo *app)
{
    OpenWithApplication result;
    result.id = fromUtf8(g_app_info_get_id(app));
    result.name = fromUtf8(g_app_info_get_display_name(app));
    result.icon = iconOf(app);
    result.hidden = !g_app_info_should_show(app);
    return result;
}

class GioOpenWithProvider : public OpenWithProvider
{
public:
    OpenWithList applicationsFor(const QString &filePath) override
    {
        OpenWithList result;
        const QByteArray type = contentType(filePath);
        if (type.isEmpty())
            return result;
        const AppList all(g_app_info_get_all_for_type(type.constData()));
        for (GList *node = all.get(); node; node = node->next)
            result.applications.append(describe(G_APP_INFO(node->data)));
        // FALSE also accepts a default application that takes only local paths and not URIs.
        std::unique_ptr<GAppInfo, GObjectUnref> def(g_app_info_get_default_for_type(type.constData(), FALSE));
        if (def) {
            result.hasDefault = true;
            result.defaultApplication = describe(def.get());
        }
        return result;
    }

    bool launch(const QString &applicationId, const QString &filePath) override
    {
        const QByteArray id = applicationId.toUtf8();
        const QByteArray type = contentType(filePath);
        // The application is looked up among those for the file's type first, then
        // among all of them (a default set by hand need not be registered for it).
        auto find = [&id](GList *list) -> GAppInfo * {
            // Takes over the list and releases it with all its elements on return, whether or not
            // a match was found.
            const AppList owned(list);
            for (GList *node = owned.get(); node; node = node->next) {
                GAppInfo *candidate = G_APP_INFO(node->data);
                // The match needs a reference of its own, because the list drops its reference on
                // the way out; the caller's unique_ptr takes it over. An application without an id
                // compares unequal, since qstrcmp accepts null.
                if (qstrcmp(g_app_info_get_id(candidate), id.constData()) == 0)
                    return G_APP_INFO(g_object_ref(candidate));
            }
            return nullptr;
        };
        std::unique_ptr<GAppInfo, GObjectUnref> app(type.isEmpty() ? nullptr
                                                                    : find(g_app_info_get_all_for_type(type.constData())));
        // Also reached when the content type is empty, as the first search is skipped then.
        if (!app)
            app.reset(find(g_app_info_get_all()));
        if (!app)
            return false;
        std::unique_ptr<GFile, GObjectUnref> file(g_file_new_for_path(nativePath(filePath).constData()));
        // A one-element list on the stack that borrows the file, so neither needs freeing and both
        // outlive the call.
        GList files = {file.get(), nullptr, nullptr};
        GError *error = nullptr;
        const bool ok = g_app_info_launch(app.get(), &files, nullptr, &error);
        if (error)
            g_error_free(error);
        // True means that the launch was started, not that the application managed to open the
        // file.
        return ok;
    }
};

} // namespace

OpenWithProvider *createSystemOpenWithProvider()
{
    // One instance for the whole process, created at the first call; callers must not delete it.
    static GioOpenWithProvider provider;
    return &provider;
}
