/*
 * Stores, reads and removes secrets through libsecret's blocking calls. Every item is found by one
 * schema and its "name" attribute, so all operations must use both alike. Errors from storing,
 * reading and removing pass through shareSecretFailed, which logs and frees them.
 */
#include "ShareSecretStore.h"

// libsecret's headers use "signals" as a name, which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>
#define signals Q_SIGNALS

#include <QByteArray>

namespace {

const SecretSchema *shareSchema()
{
    // Static because callers get a pointer to it. The schema name takes part in matching, so
    // changing it or the attribute would leave existing items unfound. The null entry ends the
    // attribute list.
    static const SecretSchema schema = {
        "org.lumivandra.LumivandraX.ShareKey",
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Takes the error a call left, logging one line without the secret; true when
// there was one.
bool shareSecretFailed(GError *error, const char *what, const QByteArray &name)
{
    if (!error)
        return false;
    qWarning("credential store: %s of %s failed: %s", what, name.constData(), error->message);
    g_error_free(error);
    return true;
}

} // namespace

// The name serves as both label and attribute. Storing under a name already present replaces that
// item.
bool ShareSecretStore::store(const QString &name, const QString &secret)
{
    const QByteArray key = name.toUtf8();
    const QByteArray value = secret.toUtf8();
    GError *error = nullptr;
    const gboolean stored = secret_password_store_sync(shareSchema(), SECRET_COLLECTION_DEFAULT, key.constData(),
                                                       value.constData(), nullptr, &error, "name", key.constData(),
                                                       nullptr);
    if (shareSecretFailed(error, "storing", key))
        return false;
    return stored;
}

ShareSecretStore::Lookup ShareSecretStore::lookup(const QString &name, QString *secret)
{
    const QByteArray key = name.toUtf8();
    GError *error = nullptr;
    gchar *found = secret_password_lookup_sync(shareSchema(), nullptr, &error, "name", key.constData(), nullptr);
    if (shareSecretFailed(error, "reading", key))
        return Lookup::Failed;
    // Null without an error means there is no such item, which is kept apart from a failed read.
    // secret is written only for Found and may be null.
    if (!found)
        return Lookup::Missing;
    if (secret)
        *secret = QString::fromUtf8(found);
    // Clears the memory before freeing it, which a plain g_free would not do.
    secret_password_free(found);
    return Lookup::Found;
}

bool ShareSecretStore::remove(const QString &name)
{
    const QByteArray key = name.toUtf8();
    GError *error = nullptr;
    // The returned boolean only tells whether something was removed, so the error alone decides.
    secret_password_clear_sync(shareSchema(), nullptr, &error, "name", key.constData(), nullptr);
    return !shareSecretFailed(error, "removing", key);
}

bool ShareSecretStore::isAvailable()
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    g_object_unref(service);
    return true;
}
