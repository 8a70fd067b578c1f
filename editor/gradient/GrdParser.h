#pragma once

#include "GradientEngine.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QVariant>

class QIODevice;

// Reader of ".grd" gradient preset files: a fixed header, then one list of gradient
// objects in a keyed, typed encoding (big-endian numbers, 4-byte codes, UTF-16 texts).
// The list is parsed into a tree of QVariant values by the item classes below, each
// reading its bytes at the device's current position. Every length and count comes
// from the file, so each is checked against the bytes left before anything is read
// or allocated for it; the first fault stops the whole parse, keeping the list
// elements completed before it.
namespace GradientEngine {

// The bounds of one parse, shared by all its items.
struct GrdReadState
{
    int depth = 0;
    bool failed = false;
};

class BaseT
{
public:
    // Objects and lists nest no deeper than this (real files nest 6).
    static constexpr int kMaxDepth = 32;

    explicit BaseT(GrdReadState &state)
        : mState(state)
    {
    }
    // Reads the item at the device's position and leaves the position after it;
    // after a fault the result is unusable and the state says failed.
    virtual QVariant _parse(QIODevice &device) = 0;

protected:
    ~BaseT() = default;
    bool failed() const { return mState.failed; }
    QVariant fail()
    {
        mState.failed = true;
        return QVariant();
    }
    // Exactly n bytes, or a fault.
    bool readExactly(QIODevice &device, char *data, qint64 n);
    // Whether count units of at least unitSize bytes each can still follow.
    bool fits(QIODevice &device, qint64 count, qint64 unitSize) const;
    // Reads a 4-byte length in which 0 stands for 4; -1 after a fault.
    int readIdentifierLength(QIODevice &device);

    GrdReadState &mState;
};

// Bytes taken as UTF-8 up to the first zero byte.
class StringT : public BaseT
{
public:
    StringT(GrdReadState &state, int length)
        : BaseT(state)
        , mLength(length)
    {
    }
    QVariant _parse(QIODevice &device) override;

private:
    int mLength;
};

// UTF-16 units, high byte first; the text ends at the last zero unit.
class UnicodeT : public BaseT
{
public:
    UnicodeT(GrdReadState &state, int count)
        : BaseT(state)
        , mCount(count)
    {
    }
    QVariant _parse(QIODevice &device) override;

private:
    int mCount;
};

class LongT : public BaseT
{
public:
    using BaseT::BaseT;
    QVariant _parse(QIODevice &device) override;
};

class DoubT : public BaseT
{
public:
    using BaseT::BaseT;
    QVariant _parse(QIODevice &device) override;
};

class BoolT : public BaseT
{
public:
    using BaseT::BaseT;
    QVariant _parse(QIODevice &device) override;
};

// A unit count, then the units.
class TextT : public BaseT
{
public:
    using BaseT::BaseT;
    QVariant _parse(QIODevice &device) override;

private:
    int mCount = 0;
};

// A 4-byte unit code, then a double; the unit is kept here, not in the tree.
class UntFT : public BaseT
{
public:
    using BaseT::BaseT;
    QVariant _parse(QIODevice &device) override;

private:
    QString mUnit;
};

// The enumeration's type, then its value; the tree keeps the value.
class EnumT : public BaseT
{
public:
    using BaseT::BaseT;
    QVariant _parse(QIODevice &device) override;

private:
    QString mType;
};

// Raw data: a length, then that many bytes, as a QVector<char>.
class TdtdT : public BaseT
{
public:
    using BaseT::BaseT;
    QVariant _parse(QIODevice &device) override;

private:
    int mCount = 0;
};

// An object: {"name", "tname" (its class), "property" (key -> typed value)}.
class ObjcT : public BaseT
{
public:
    using BaseT::BaseT;
    QVariant _parse(QIODevice &device) override;

private:
    QString mName;
    QString mClass;
    int mCount = 0;
};

// A count, then that many typed values, as a QVector<QVariant>.
class VlLsT : public BaseT
{
public:
    using BaseT::BaseT;
    QVariant _parse(QIODevice &device) override;

private:
    int mCount = 0;
};

// A key of the given length, then a typed value: {"name": key, "value": typed value}.
class KeyValueT : public BaseT
{
public:
    KeyValueT(GrdReadState &state, int keyLength)
        : BaseT(state)
        , mKeyLength(keyLength)
    {
    }
    QVariant _parse(QIODevice &device) override;

private:
    int mKeyLength;
    QString mKey;
};

// A typed value: {"name": type code, "value": the value}; an unknown code is kept
// alone and the bytes after it are the next item's.
class Discriptor : public BaseT
{
public:
    using BaseT::BaseT;
    QVariant _parse(QIODevice &device) override;

private:
    QString mType;
};

class GrdParser : public QObject
{
public:
    // Larger files are not read.
    static constexpr qint64 kMaxFileSize = qint64(32) << 20;

    // Opens the file for reading; an empty path or a failure leaves it closed.
    explicit GrdParser(const QString &path, QObject *parent = nullptr);
    // Reads an open device the caller keeps (a buffer in memory).
    explicit GrdParser(QIODevice &device, QObject *parent = nullptr);
    ~GrdParser() override;

    // Reads the gradient list of a file that opens with "8BGR", version 5 and
    // descriptor version 16 (any other file gives none); false only when there is
    // nothing open to read.
    bool headerParse();
    int numGradient() const;
    // Sets the name and appends the stops of the gradient at the index (the vectors
    // are not cleared). An element that is not a gradient changes nothing and is
    // true; an index outside the list is false.
    bool getStops(int index, QString &name, QVector<pvtSliderHandle> &colorStops,
                  QVector<pvtSliderHandle> &opacityStops) const;

    // One element of "Clrs" or "Trns" as a stop; values outside the format's ranges
    // are clamped, a colour that cannot be made is left invalid. RGB, HSB, CMYK, Lab
    // and grey colours convert; a foreground stop is black, a background stop white,
    // and a colour-book colour (which the file names but does not describe) grey.
    static pvtSliderHandle colorStop(const QVariant &stop);
    static pvtSliderHandle opacityStop(const QVariant &stop);

    // n bytes at the current position as text up to the first zero byte; empty when
    // fewer are left.
    QByteArray getString(int n);

private:
    QFile mFile;
    QIODevice *mDevice;
    QVariant mGradients;
};

} // namespace GradientEngine
