/*
 * Collects the fields of a request and joins them into one body. The add calls append to mParts: a
 * form field is stored already encoded in head with an empty content, a multipart part as its
 * header text and its bytes. contentType() and data() use the same boundary, so the content type
 * sent with a body must come from the builder that made it.
 */
#include "RequestBodyBuilder.h"

#include <QRandomGenerator>
#include <QUrl>

#include <limits>

namespace OAuth {

RequestBodyBuilder::RequestBodyBuilder(bool multipart, const QString &contentType) : mMultipart(multipart)
{
    mContentType = !contentType.isEmpty() ? contentType
                   : multipart            ? QStringLiteral("multipart/form-data")
                                          : QStringLiteral("application/x-www-form-urlencoded");
    // A boundary that a sender of content can guess could be written into a file
    // field to end the part early; the system's generator makes it unguessable.
    QRandomGenerator *random = QRandomGenerator::system();
    // Each arg() call fills the lowest place marker left, so the five passes replace %1 to %5 with
    // random numbers.
    QString boundary = QStringLiteral("-------------------%1.%2.%3.%4.%5");
    for (int i = 0; i < 5; ++i)
        boundary = boundary.arg(random->generate());
    mBoundary = boundary;
}

void RequestBodyBuilder::addParameter(const QString &name, const QString &value)
{
    if (!mMultipart) {
        // Encoding comes before the join, so a "&" or "=" inside a value becomes %26 or %3D and
        // cannot split the field.
        mParts.append({QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value), QByteArray()});
        return;
    }
    addMimeParameter(QStringLiteral("Content-Disposition: form-data; name=\"%1\"").arg(name), value.toUtf8());
}

void RequestBodyBuilder::addParameter(const QString &name, const QString &fileName, const QByteArray &content)
{
    if (!mMultipart)
        return;
    QString safeName = fileName;
    // A double quote would end the quoted filename early: a"b.jpg goes out as a_b.jpg.
    safeName.replace(QLatin1Char('"'), QLatin1Char('_'));
    addMimeParameter(QStringLiteral("Content-Disposition: form-data; name=\"%1\"; filename=\"%2\"").arg(name, safeName),
                     content);
}

void RequestBodyBuilder::addMimeParameter(const QString &header, const QByteArray &content)
{
    if (!mMultipart)
        return;
    mParts.append({header.toUtf8() + "\r\n\r\n", content});
}

void RequestBodyBuilder::addParameter(const RequestParameter &parameter)
{
    addParameter(parameter.name, parameter.value);
}

void RequestBodyBuilder::addParameterList(const QList<RequestParameter> &parameters)
{
    for (const RequestParameter &parameter : parameters)
        addParameter(parameter);
}

QString RequestBodyBuilder::contentType() const
{
    if (!mMultipart)
        return mContentType;
    return mContentType + QStringLiteral("; boundary=\"") + mBoundary + QLatin1Char('"');
}

QByteArray RequestBodyBuilder::data() const
{
    QByteArray body;
    // An empty body stands for no parts here, and further down for a multipart body above the size
    // limit.
    if (mParts.isEmpty())
        return body;
    if (!mMultipart) {
        // One "&" fewer than there are fields: a=1 and b=2 need 3 + 3 + 1 = 7 bytes.
        qsizetype size = mParts.size() - 1;
        for (const Part &part : mParts)
            size += part.head.size();
        body.reserve(int(size));
        for (int i = 0; i < mParts.size(); ++i) {
            if (i > 0)
                body += '&';
            body += mParts.at(i).head;
        }
        return body;
    }
    const QByteArray delimiter = "--" + mBoundary.toLatin1() + "\r\n";
    const QByteArray closing = "--" + mBoundary.toLatin1() + "--\r\n";
    // Summed in 64 bits, so that the total can pass the int limit and be compared with it before
    // the cast. The 2 added for a part is the CR LF after its content.
    qint64 size = closing.size();
    for (const Part &part : mParts)
        size += delimiter.size() + part.head.size() + part.content.size() + 2;
    // QByteArray holds at most 2 GiB; a body beyond that cannot be sent in one piece.
    if (size > qint64(std::numeric_limits<int>::max()) - 64)
        return QByteArray();
    body.reserve(int(size));
    for (const Part &part : mParts) {
        body += delimiter;
        body += part.head;
        body += part.content;
        body += "\r\n";
    }
    body += closing;
    return body;
}

} // namespace OAuth
