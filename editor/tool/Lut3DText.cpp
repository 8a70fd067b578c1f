/*
 * Turns the bytes of a table file into lines and numbers, and numbers back into text. The reader
 * takes the whole device into memory when constructed, then hands out one line at a time from that
 * copy through a single buffer, so a pointer to a line shows new content after the next advance.
 * The number scanners work on NUL-terminated text and stop at the first item they cannot take.
 * Floats go through an exact decimal path first and fall back to the C library under a fixed C
 * locale.
 */
#include "Lut3DText.h"

#include <QIODevice>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace Lut3DText {

namespace {

locale_t cLocale()
{
    // Made once and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// Skips white space and an optional sign.
const char *skipSign(const char *p, bool *negative)
{
    while (isSpace(*p))
        ++p;
    *negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    return p;
}

} // namespace

bool hexDigit(char c, int *value)
{
    if (c >= '0' && c <= '9')
        *value = c - '0';
    else if (c >= 'A' && c <= 'F')
        *value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        *value = c - 'a' + 10;
    else
        return false;
    return true;
}

LineReader::LineReader(QIODevice &device, qint64 maxBytes)
{
    constexpr qint64 kChunk = 1 << 20;
    while (true) {
        // One byte beyond maxBytes is asked for, so content of exactly maxBytes still reaches the
        // empty read below, while longer content uses up the room and returns with mValid false.
        const qint64 room = maxBytes + 1 - mData.size();
        if (room <= 0)
            return; // larger than allowed
        const QByteArray chunk = device.read(qMin(room, kChunk));
        if (chunk.isEmpty())
            break;
        mData.append(chunk);
    }
    // An empty read before the end is a read error.
    mValid = device.atEnd();
}

bool LineReader::next()
{
    if (!mValid || mPos >= mData.size())
        return false;
    const char *start = mData.constData() + mPos;
    // 511 characters and the terminator fill mLine exactly. After a line of exactly 511
    // characters, its line feed comes back as an empty line.
    const int window = qMin(511, mData.size() - mPos);
    const void *nl = std::memchr(start, '\n', size_t(window));
    int length = window;
    if (nl) {
        length = int(static_cast<const char *>(nl) - start);
        mPos += length + 1;
        if (length > 0 && start[length - 1] == '\r')
            --length;
    } else {
        mPos += window;
    }
    std::memcpy(mLine, start, size_t(length));
    mLine[length] = '\0';
    return true;
}

bool LineReader::nextNonBlank()
{
    while (next()) {
        if (!isBlank())
            return true;
    }
    return false;
}

const char *LineReader::trimmed() const
{
    const char *p = mLine;
    while (isSpace(*p))
        ++p;
    return p;
}

bool LineReader::isBlank() const
{
    const char c = *trimmed();
    return c == '\0' || c == '#';
}

bool LineReader::startsWith(const char *keyword) const
{
    // Compares from the first column, without skipping white space; a longer word that begins with
    // keyword matches too.
    return std::strncmp(mLine, keyword, std::strlen(keyword)) == 0;
}

namespace {

// The plain decimal numbers that table files are made of ("0.0322581", "-1",
// "255.5"): at most seven significant digits and ten after the point, no exponent.
// Their value is an exact float divided by an exact power of ten, which rounds
// correctly in one step, so the result equals strtof's. False for anything else.
bool parsePlainDecimal(const char *text, float *value, const char **end)
{
    // Each power is exact in a float: even 1e10 is 2^10 times 9765625, which is below 2^24.
    static const float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    bool negative = false;
    const char *p = skipSign(text, &negative);
    int32_t mantissa = 0;
    int decimals = 0;
    bool digits = false;
    for (; isDigit(*p); ++p, digits = true) {
        mantissa = mantissa * 10 + (*p - '0');
        // Tested after each digit, so the next step computes at most 2^24 * 10 + 9, which fits in
        // int32_t. "0.0322581" ends with mantissa 322581 and decimals 7.
        if (mantissa > (1 << 24))
            return false;
    }
    if (*p == '.') {
        for (++p; isDigit(*p); ++p, digits = true) {
            mantissa = mantissa * 10 + (*p - '0');
            if (mantissa > (1 << 24) || ++decimals > 10)
                return false;
        }
    }
    // An exponent, a hexadecimal form or a word is left to strtof.
    const char c = *p;
    if (!digits || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return false;
    const float v = float(mantissa) / kPowers[decimals];
    *value = negative ? -v : v;
    *end = p;
    return true;
}

} // namespace

// Entries of out from the returned count onwards are left as they were.
int scanFloats(const char *text, float *out, int max, bool *nonFinite)
{
    *nonFinite = false;
    const char *p = text;
    for (int k = 0; k < max; ++k) {
        const char *plainEnd = nullptr;
        if (parsePlainDecimal(p, &out[k], &plainEnd)) {
            p = plainEnd;
            continue;
        }
        char *end = nullptr;
        // Plain strtof would follow the current locale and, where that has a decimal comma, stop
        // at the point in "0.5".
        const float v = strtof_l(p, &end, cLocale());
        if (end == p)
            return k;
        if (!std::isfinite(v)) {
            *nonFinite = true;
            return k;
        }
        out[k] = v;
        p = end;
    }
    return max;
}

int scanInts(const char *text, int *out, int max)
{
    const char *p = text;
    for (int k = 0; k < max; ++k) {
        bool negative = false;
        const char *q = skipSign(p, &negative);
        if (!isDigit(*q))
            return k;
        long long v = 0;
        while (isDigit(*q)) {
            v = v * 10 + (*q - '0');
            // INT_MAX + 1 passes here because the sign is applied later: "-2147483648" is
            // accepted, while "2147483648" is stopped by the check after the loop.
            if (v > qint64(INT_MAX) + 1)
                return k;
            ++q;
        }
        v = negative ? -v : v;
        if (v > INT_MAX)
            return k;
        out[k] = int(v);
        p = q;
    }
    return max;
}

int integerLiteral(const char *text)
{
    bool negative = false;
    const char *p = skipSign(text, &negative);
    const long long limit = qint64(INT_MAX) + 1;
    long long v = 0;
    int digit = 0;
    // Without a digit after "0x" the decimal branch runs, reads the 0 and stops at the x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexDigit(p[2], &digit)) {
        for (p += 2; hexDigit(*p, &digit); ++p)
            v = qMin(v * 16 + digit, limit);
    } else {
        // Capping at every digit keeps v from overflowing however long the text is: "99999999999"
        // stays at 2147483648 and ends as INT_MAX, or as INT_MIN with a minus sign.
        for (; isDigit(*p); ++p)
            v = qMin(v * 10 + (*p - '0'), limit);
    }
    if (negative)
        v = -v;
    return int(qBound<long long>(INT_MIN, v, INT_MAX));
}

int decimalInteger(const QByteArray &text)
{
    bool ok = false;
    // Out-of-range text also gives 0 here, where integerLiteral would saturate.
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

void appendShortest(QByteArray &out, double value)
{
    char buf[32];
    // uselocale switches the calling thread only, so other threads keep their formatting; the
    // previous locale must be put back before returning.
    const locale_t previous = uselocale(cLocale());
    const int n = std::snprintf(buf, sizeof buf, "%g", value);
    uselocale(previous);
    if (n > 0)
        out.append(buf, qMin(n, int(sizeof buf) - 1));
}

} // namespace Lut3DText
