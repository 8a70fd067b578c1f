#pragma once

#include "RequestParameter.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace OAuth {

// The body of a request: a URL-encoded form (fields joined by "&", in the order
// added) or a multipart body (each part after a boundary line, in the order
// added). A form builder ignores file fields and raw parts. The boundary is drawn
// when the builder is made and is the same in contentType() and data().
class RequestBodyBuilder
{
public:
    // An empty contentType gives "multipart/form-data" or
    // "application/x-www-form-urlencoded".
    RequestBodyBuilder(bool multipart, const QString &contentType = QString());

    void addParameter(const QString &name, const QString &value);
    void addParameter(const QString &name, const QString &fileName, const QByteArray &content);
    // header: one or more header lines, separated by CR LF, without the blank line.
    void addMimeParameter(const QString &header, const QByteArray &content);
    void addParameter(const RequestParameter &parameter);
    void addParameterList(const QList<RequestParameter> &parameters);

    QString contentType() const;
    QString boundary() const { return mBoundary; }
    // Made in one allocation: the contents are held shared, so a large file is
    // copied once, into the body.
    QByteArray data() const;

private:
    // A part as its header and content, kept apart so that the content is not
    // copied until the body is made.
    struct Part
    {
        QByteArray head;
        QByteArray content;
    };

    bool mMultipart;
    QString mContentType;
    QString mBoundary;
    QList<Part> mParts;
};

} // namespace OAuth
