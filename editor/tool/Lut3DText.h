#pragma once

// The text side of the lookup-table files: one line reader shared by every reader,
// and numbers read and printed with '.' as the decimal point whatever the user's
// locale (the application sets LC_NUMERIC from the environment at start-up).

#include <QByteArray>

class QIODevice;

namespace Lut3DText {

// The lines of a table file, as fgets into a 512-byte buffer gives them: at most 511
// characters a read (the rest of a longer line comes back as the next line), with
// "\r\n" read as "\n". line() is NUL-terminated and holds no line feed.
class LineReader
{
public:
    // Reads the device to its end; more than maxBytes fails the whole read.
    LineReader(QIODevice &device, qint64 maxBytes);

    // True when the content was read.
    bool isValid() const { return mValid; }
    bool isEmpty() const { return mData.isEmpty(); }

    // Advances to the next line; false at the end.
    bool next();
    // Advances to the next line that is not blank; false at the end.
    bool nextNonBlank();

    const char *line() const { return mLine; }
    // The line from its first character that is not white space.
    const char *trimmed() const;
    // Empty, white space only, or '#' as its first non-white-space character.
    bool isBlank() const;
    bool startsWith(const char *keyword) const;

private:
    QByteArray mData;
    int mPos = 0;
    bool mValid = false;
    char mLine[512] = {};
};

// White space as the C locale's isspace sees it.
inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// '0'-'9', 'A'-'F', 'a'-'f' give their value 0..15 and true.
bool hexDigit(char c, int *value);

// Up to max numbers separated by white space, as sscanf with "%f %f ..." reads them;
// returns how many were read. A number that is not finite ("nan", "inf", an overflow)
// sets *nonFinite and ends the scan before it.
int scanFloats(const char *text, float *out, int max, bool *nonFinite);
// Up to max decimal integers as "%d %d ..." reads them; one that does not fit in an
// int ends the scan before it.
int scanInts(const char *text, int *out, int max);
// An integer literal after leading white space: an optional sign, then hexadecimal
// digits after "0x", else decimal digits (a leading zero does not make it octal).
// No number gives 0; values beyond the range of int saturate.
int integerLiteral(const char *text);
// The whole text as a decimal integer, white space around it allowed; 0 when it is not one.
int decimalInteger(const QByteArray &text);

// printf's "%g" of the value (six significant digits, shortest form) appended to out.
void appendShortest(QByteArray &out, double value);

} // namespace Lut3DText
