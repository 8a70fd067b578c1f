#pragma once

#include "GradientEngine.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

namespace GradientEngine {

// Saves gradients as a ".grd" preset file that GrdParser and other software read:
// each gradient's name, its colour stops as RGB and its opacity stops in percent,
// with fixed values for the rest of the format. The file is assembled in memory and
// replaces the old one in one step.
class GrdWriter : public QObject
{
public:
    explicit GrdWriter(const QString &path, QObject *parent = nullptr);

    // Writes the QList<GradientItem> under "save" (none when missing or of another
    // type). False when the file cannot be written whole; an earlier file then stays.
    bool save(const QMap<QString, QVariant> &m);
    // The bytes that save writes.
    QByteArray data(const QMap<QString, QVariant> &m);

    // The pieces, each appended to the file's bytes.
    void writeGradient(const QString &name, QVector<pvtSliderHandle> &colorStops,
                       QVector<pvtSliderHandle> &opacityStops);
    void writeColorStops(QVector<pvtSliderHandle> &stops);
    void writeOpacityStops(QVector<pvtSliderHandle> &stops);
    void writeColorStop(pvtSliderHandle &stop);
    void writeOpacityStop(pvtSliderHandle &stop);
    // An identifier in its 4-byte code form: a zero length, then the code.
    void writeKey(const QString &key);
    // A count of UTF-16 units including a closing zero, the units big-endian, the zero.
    void writeString(const QString &text);
    void writeInt(int value);
    void writeDouble(double value);
    void writeObjcHeader(const QString &name, const QString &classId, int count);

private:
    // A 4-byte type code as it stands.
    void writeCode(const char *code);
    void writeLocationAndMidpoint(const pvtSliderHandle &stop);

    QString mPath;
    QByteArray mBytes;
};

} // namespace GradientEngine
