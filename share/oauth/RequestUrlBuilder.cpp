/*
 * Merges the collected parameters into the query of a base address when toUrl is called.
 */
#include "RequestUrlBuilder.h"

#include <QUrlQuery>

namespace OAuth {

RequestUrlBuilder::RequestUrlBuilder(const QUrl &url) : mUrl(url) {}

RequestUrlBuilder::RequestUrlBuilder(const QString &url) : mUrl(url, QUrl::TolerantMode) {}

void RequestUrlBuilder::addParameter(const QString &name, const QString &value)
{
    mParameters.insert(name, value);
}

void RequestUrlBuilder::addParameter(const RequestParameter &parameter)
{
    addParameter(parameter.name, parameter.value);
}

void RequestUrlBuilder::addParameterList(const QList<RequestParameter> &parameters)
{
    for (const RequestParameter &parameter : parameters)
        addParameter(parameter);
}

QUrl RequestUrlBuilder::toUrl() const
{
    QUrlQuery query(mUrl);
    // addQueryItem appends, so a name the address already carries stays beside the new one: ?a=1
    // with a=2 gives ?a=1&a=2. mUrl itself is not changed, so toUrl can be called again after more
    // additions.
    for (auto it = mParameters.cbegin(); it != mParameters.cend(); ++it)
        query.addQueryItem(it.key(), it.value());
    QUrl url(mUrl);
    url.setQuery(query.query(QUrl::PrettyDecoded), QUrl::TolerantMode);
    return url;
}

} // namespace OAuth
