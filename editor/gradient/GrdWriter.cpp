/*
 * Turns a list of gradients into the bytes of a preset file by appending to one buffer, mBytes,
 * strictly from front to back. data() starts the buffer with the fixed header, writes the list and
 * hands the bytes out, and save() passes them on to replace the file. Objects and lists state
 * their item count before their items and nothing is patched afterwards, so a count must match
 * what is written after it. The piece writers share mBytes, so two threads must not use one writer
 * at once.
 */
#include "GrdWriter.h"

#include "FS.h"
#include "GradientItem.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

const bool presetTypesRegistered = (qRegisterMetaType<GradientItem>("GradientItem"),
                                    qRegisterMetaType<QList<GradientItem>>("QList<GradientItem>"), true);

// The fixed start of every file: signature, versions, an unnamed top object of
// class "null" with one item, and that item's zero key length.
const char kHeader[32] = {'8', 'B', 'G', 'R', 0, 5, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0,
                          0, 0, 0, 0, 'n', 'u', 'l', 'l', 0, 0, 0, 1, 0, 0, 0, 0};

// Cut toward zero within the format's range (which also keeps NaN and infinities
// from reaching the conversion).
int truncatedIn(double value, int low, int high)
{
    // Written as a negation because comparisons with NaN are false: NaN ends here as low, while
    // "value <= low" would let it through.
    if (!(value > low))
        return low;
    if (!(value < high))
        return high;
    return int(std::trunc(value));
}

} // namespace

namespace GradientEngine {

GrdWriter::GrdWriter(const QString &path, QObject *parent)
    : QObject(parent)
    , mPath(path)
{
}

bool GrdWriter::save(const QMap<QString, QVariant> &m)
{
    return FS::replaceFile(mPath, data(m));
}

QByteArray GrdWriter::data(const QMap<QString, QVariant> &m)
{
    QList<GradientItem> items;
    const QVariant list = m.value(QStringLiteral("save"));
    if (list.userType() == qMetaTypeId<QList<GradientItem>>())
        items = list.value<QList<GradientItem>>();
    mBytes = QByteArray(kHeader, sizeof kHeader);
    // A bare code rather than writeKey: the header already ends with this key's zero length.
    writeCode("GrdL");
    writeCode("VlLs");
    writeInt(items.size());
    for (GradientItem &item : items)
        writeGradient(item.name, item.colorStops, item.opacityStops);
    // The swap hands the bytes over without a copy and leaves mBytes empty between calls.
    QByteArray bytes;
    bytes.swap(mBytes);
    return bytes;
}

void GrdWriter::writeGradient(const QString &name, QVector<pvtSliderHandle> &colorStops,
                              QVector<pvtSliderHandle> &opacityStops)
{
    writeObjcHeader(QStringLiteral("Gradient"), QStringLiteral("Grdn"), 1);
    writeKey(QStringLiteral("Grad"));
    // The five items are Nm, GrdF, Intr, Clrs and Trns; adding or dropping one means changing this
    // count.
    writeObjcHeader(QStringLiteral("Gradient"), QStringLiteral("Grdn"), 5);
    writeKey(QStringLiteral("Nm  "));
    writeCode("TEXT");
    writeString(name);
    writeKey(QStringLiteral("GrdF"));
    writeCode("enum");
    // An enum value is two identifiers, its type and then the choice, so GrdF is written once as
    // the item's key and again as the type.
    writeKey(QStringLiteral("GrdF"));
    writeKey(QStringLiteral("CstS"));
    writeKey(QStringLiteral("Intr"));
    writeCode("doub");
    writeDouble(4096.0);
    writeColorStops(colorStops);
    writeOpacityStops(opacityStops);
}

void GrdWriter::writeColorStops(QVector<pvtSliderHandle> &stops)
{
    writeKey(QStringLiteral("Clrs"));
    writeCode("VlLs");
    writeInt(stops.size());
    for (pvtSliderHandle &stop : stops)
        writeColorStop(stop);
}

void GrdWriter::writeOpacityStops(QVector<pvtSliderHandle> &stops)
{
    writeKey(QStringLiteral("Trns"));
    writeCode("VlLs");
    writeInt(stops.size());
    for (pvtSliderHandle &stop : stops)
        writeOpacityStop(stop);
}

void GrdWriter::writeColorStop(pvtSliderHandle &stop)
{
    // Four items: Clr, Type, Lctn and Mdpn. The three channels belong to the nested object and its
    // own count.
    writeObjcHeader(QString(), QStringLiteral("Clrt"), 4);
    writeKey(QStringLiteral("Clr "));
    writeObjcHeader(QString(), QStringLiteral("RGBC"), 3);
    // An invalid colour reads 0, 0, 0.
    const QColor color = stop.color;
    writeKey(QStringLiteral("Rd  "));
    writeCode("doub");
    writeDouble(color.red());
    writeKey(QStringLiteral("Grn "));
    writeCode("doub");
    writeDouble(color.green());
    writeKey(QStringLiteral("Bl  "));
    writeCode("doub");
    writeDouble(color.blue());
    writeKey(QStringLiteral("Type"));
    writeCode("enum");
    writeKey(QStringLiteral("Clry"));
    writeKey(QStringLiteral("UsrS"));
    writeLocationAndMidpoint(stop);
}

void GrdWriter::writeOpacityStop(pvtSliderHandle &stop)
{
    writeObjcHeader(QString(), QStringLiteral("Trns"), 3);
    writeKey(QStringLiteral("Opct"));
    writeCode("UntF");
    writeCode("#Prc");
    // Whole percent, cut down: alpha 128 gives 50.196 and is written as 50, while 255 gives
    // exactly 100.
    writeDouble(std::trunc(stop.color.alpha() * 100.0 / 255));
    writeLocationAndMidpoint(stop);
}

void GrdWriter::writeLocationAndMidpoint(const pvtSliderHandle &stop)
{
    writeKey(QStringLiteral("Lctn"));
    writeCode("long");
    // Percent to 0..4096: 50 becomes 2048, and 33 gives 1351.68, written as 1351.
    writeInt(truncatedIn(double(stop.location) * 4096 / 100, 0, 4096));
    writeKey(QStringLiteral("Mdpn"));
    writeCode("long");
    // The stop holds its midpoint as an offset from the middle: 0 is written as 50, -50 as 0, and
    // 60 is held at 100.
    writeInt(truncatedIn(double(stop.midpoint) + 50, 0, 100));
}

void GrdWriter::writeKey(const QString &key)
{
    writeInt(0);
    // Padded or cut to exactly four bytes, since the zero length before it leaves a reader no
    // other size to go by.
    mBytes.append(key.toUtf8().leftJustified(4, ' ', true));
}

void GrdWriter::writeString(const QString &text)
{
    // Units, not characters: a surrogate pair counts as two, and an empty text gives a count of 1
    // followed by the zero alone.
    writeInt(text.size() + 1);
    for (const QChar unit : text) {
        mBytes.append(char(unit.unicode() >> 8));
        mBytes.append(char(unit.unicode() & 0xff));
    }
    mBytes.append(2, '\0');
}

void GrdWriter::writeInt(int value)
{
    char bytes[4];
    qToBigEndian<qint32>(value, bytes);
    mBytes.append(bytes, 4);
}

void GrdWriter::writeDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToBigEndian<quint64>(bits, bytes);
    mBytes.append(bytes, 8);
}

void GrdWriter::writeObjcHeader(const QString &name, const QString &classId, int count)
{
    writeCode("Objc");
    writeString(name);
    writeKey(classId);
    writeInt(count);
}

void GrdWriter::writeCode(const char *code)
{
    mBytes.append(code, 4);
}

} // namespace GradientEngine
