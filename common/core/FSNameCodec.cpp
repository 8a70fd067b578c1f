// File names as bytes: the local text codec through which Qt turns every file name
// into text and back, so that a name that is not UTF-8 still reaches its file.
#include "FS.h"

#include <QTextCodec>

namespace FS {

namespace {

// A byte that is no part of UTF-8 text stands as U+DC00 + byte (U+DC80 to U+DCFF):
// lone low surrogates, which no UTF-8 text decodes to, so that every name has one
// text and every text one name.
constexpr ushort kEscapeBase = 0xDC00;

bool isEscape(ushort unit)
{
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

// The length of the well-formed UTF-8 sequence at p (at most n bytes there), or 0.
// Shortest forms only, no surrogates, nothing past U+10FFFF: what UTF-8 text encodes
// back to the same bytes.
int sequenceLength(const uchar *p, int n, uint *codePoint)
{
    const uint lead = p[0];
    int length;
    uint value;
    uint least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (n < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

// Stateless conversions (file names, arguments, the environment) keep every byte;
// a conversion with a state (a text stream, a decoder fed in pieces) is plain UTF-8
// text, as it was before this codec.
class NameCodec : public QTextCodec
{
public:
    QByteArray name() const override { return QByteArrayLiteral("x-lumivandrax-file-names"); }
    // A number of no registered character set: nothing that asks for UTF-8 by its
    // number gets this codec.
    int mibEnum() const override { return -4106; }

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override
    {
        if (state)
            return utf8()->toUnicode(in, length, state);
        QString text(length, Qt::Uninitialized);
        QChar *out = text.data();
        const auto *p = reinterpret_cast<const uchar *>(in);
        for (int i = 0; i < length;) {
            if (p[i] < 0x80) {
                *out++ = QChar(ushort(p[i++]));
                continue;
            }
            uint codePoint = 0;
            const int n = sequenceLength(p + i, length - i, &codePoint);
            if (n == 0) {
                *out++ = QChar(ushort(kEscapeBase + p[i++]));
            } else if (codePoint >= 0x10000) {
                *out++ = QChar(QChar::highSurrogate(codePoint));
                *out++ = QChar(QChar::lowSurrogate(codePoint));
                i += n;
            } else {
                *out++ = QChar(ushort(codePoint));
                i += n;
            }
        }
        text.truncate(int(out - text.constData()));
        return text;
    }

    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override
    {
        if (state)
            return utf8()->fromUnicode(in, length, state);
        QByteArray bytes;
        bytes.reserve(length);
        int from = 0;
        for (int i = 0; i < length; ++i) {
            const ushort unit = in[i].unicode();
            if (!isEscape(unit) || (i > 0 && QChar::isHighSurrogate(in[i - 1].unicode())))
                continue;
            bytes += QString::fromRawData(in + from, i - from).toUtf8();
            bytes += char(unit - kEscapeBase);
            from = i + 1;
        }
        if (from == 0)
            return QString::fromRawData(in, length).toUtf8();
        bytes += QString::fromRawData(in + from, length - from).toUtf8();
        return bytes;
    }

private:
    static QTextCodec *utf8()
    {
        static QTextCodec *const codec = QTextCodec::codecForMib(106);
        return codec;
    }
};

} // namespace

void useExactFileNames()
{
    // Qt keeps the codecs it is given for the life of the process.
    static NameCodec *const codec = new NameCodec;
    QTextCodec::setCodecForLocale(codec);
}

namespace {

// Whether the unit at i stands for a byte (and is not the second half of a pair).
bool isEscapeAt(const QString &text, int i)
{
    return isEscape(text.at(i).unicode()) && !(i > 0 && text.at(i - 1).isHighSurrogate());
}

} // namespace

bool hasRawBytes(const QString &text)
{
    for (int i = 0; i < text.size(); ++i)
        if (isEscapeAt(text, i))
            return true;
    return false;
}

QString displayText(const QString &text)
{
    if (!hasRawBytes(text))
        return text;
    QString shown = text;
    for (int i = 0; i < shown.size(); ++i)
        if (isEscapeAt(text, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}

} // namespace FS
