#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace OAuth {

// One name and value of a request. Parameters are ordered by name and then by
// value, comparing the texts by their UTF-16 code units, which is the order the
// OAuth 1.0a signature and header sort by.
struct RequestParameter
{
    RequestParameter() = default;
    RequestParameter(const QString &name, const QString &value) : name(name), value(value) {}

    QString name;
    QString value;

    bool operator<(const RequestParameter &other) const
    {
        const int byName = QString::compare(name, other.name, Qt::CaseSensitive);
        return byName != 0 ? byName < 0 : QString::compare(value, other.value, Qt::CaseSensitive) < 0;
    }
    bool operator==(const RequestParameter &other) const { return name == other.name && value == other.value; }
    bool operator!=(const RequestParameter &other) const { return !(*this == other); }
};

using RequestParameterList = QList<RequestParameter>;

} // namespace OAuth

Q_DECLARE_METATYPE(OAuth::RequestParameter)
