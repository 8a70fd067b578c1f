/*
 * Takes the output format from the run's parameters, whatever the source format is, and derives
 * the file extension from it.
 */
#include "BatchFormatWorker.h"

#include "IMGImage.h"

BatchFormatWorker::BatchFormatWorker(QObject *parent)
    : BatchWorker(parent)
{
}

bool BatchFormatWorker::skipIfSameFile() const
{
    return true;
}

int BatchFormatWorker::processFormat(
    const QVariantMap &parameters, const QString &, QString &format, QString &extension)
{
    format = parameters.value(QStringLiteral("format")).toString();
    extension = IMG::Image::extensionFromFormat(format);
    // A missing "format" parameter reads as an empty string and is rejected.
    return format.isEmpty() ? InvalidParameters : NoError;
}
