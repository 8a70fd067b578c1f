#pragma once

#include "RequestParameter.h"

#include <QMap>
#include <QUrl>

namespace OAuth {

// Adds parameters to the query of an address. Names are unique (a later value
// replaces an earlier one) and go after the query the address already has, in
// ascending order of name.
class RequestUrlBuilder
{
public:
    explicit RequestUrlBuilder(const QUrl &url);
    explicit RequestUrlBuilder(const QString &url);

    void addParameter(const QString &name, const QString &value);
    void addParameter(const RequestParameter &parameter);
    void addParameterList(const QList<RequestParameter> &parameters);

    QUrl toUrl() const;

private:
    QUrl mUrl;
    QMap<QString, QString> mParameters;
};

} // namespace OAuth
