#pragma once

#include <QSharedDataPointer>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class FilterParamSpecData;

// The keys that a kernel reads from its band map, or a worker from its action's
// parameters, each with its type, default and bounds. Parameter maps from outside
// (presets, history, project files) pass through apply() before anything reads
// them:
// - a number out of range is clamped; NaN and infinities take the default;
// - a value of a type that does not convert takes the default (a pointer key is
//   removed instead, so it reads as null);
// - keys that are not declared pass unchanged, missing keys stay missing.
// A value of the declared type inside its bounds is left exactly as it is.
//
// A kernel's declaration also says how it is dispatched (bands, bytes per pixel,
// the buffers behind its pointer keys), so that a generic run can exercise every
// registered kernel at its declared extremes.
class FilterParamSpec
{
public:
    enum class Type {
        Bool,
        Int,
        Real,
        Text,
        Value,   // a meta type such as "ColorMatrix", converted when possible
        Pointer, // a void pointer to an object the requester owns
        Size,    // a QSize within a largest side and a largest area
    };

    // How the requesting worker splits the work.
    enum class Bands {
        Rows,            // runThreadWorkerY
        Columns,         // runThreadWorkerX
        RowsThenColumns, // runThreadWorkerYX ("pass" 1, then 2)
        Items,           // runThreadWorkerN, one item per source row in a generic run
    };

    struct Key
    {
        QString name;
        Type type = Type::Int;
        QVariant defaultValue;
        double minimum = 0;
        double maximum = 0;     // Type::Size: the largest side; Type::Text: the longest text (0: any)
        double maximumArea = 0; // Type::Size: the most pixels
        int metaType = 0; // Type::Value
        // Type::Pointer: the size of the buffer behind it, bytesPerPixel per source
        // pixel plus fixedBytes; both 0 for an object of its own kind.
        int bytesPerPixel = 0;
        int fixedBytes = 0;
        bool required = false;
    };

    FilterParamSpec();
    FilterParamSpec(const FilterParamSpec &other);
    FilterParamSpec &operator=(const FilterParamSpec &other);
    ~FilterParamSpec();

    FilterParamSpec &addBool(const QString &name, bool defaultValue);
    FilterParamSpec &addInt(const QString &name, int defaultValue, int minimum, int maximum);
    FilterParamSpec &addReal(const QString &name, double defaultValue, double minimum, double maximum);
    // A text longer than maxLength characters (when above 0) keeps its first maxLength.
    FilterParamSpec &addText(const QString &name, const QString &defaultValue, int maxLength = 0);
    FilterParamSpec &addValue(const QString &name, int metaType, const QVariant &defaultValue);
    // A size: a side above maxSide becomes maxSide, and a size of more than
    // maxPixels pixels is reduced to fit, keeping its shape; sides below 1 are
    // left as they are (the reader decides what an empty size means).
    FilterParamSpec &addSize(const QString &name, const QSize &defaultValue, int maxSide, qint64 maxPixels);
    // A pointer to a buffer of bytesPerPixel bytes per source pixel plus fixedBytes.
    FilterParamSpec &addBuffer(const QString &name, int bytesPerPixel, int fixedBytes, bool required);
    // A pointer to an object (engine, table) of the requester's own kind.
    FilterParamSpec &addPointer(const QString &name, bool required);

    FilterParamSpec &setBands(Bands bands);
    Bands bands() const;
    // Bytes per pixel of the source and destination: 4 (premultiplied ARGB) or 1.
    FilterParamSpec &setPixelBytes(int bytes);
    int pixelBytes() const;

    // A kernel whose result is random by design (it draws random numbers), so
    // that two runs on one image differ.
    FilterParamSpec &setRandom(bool random);
    bool isRandom() const;

    bool isEmpty() const;
    const QVector<Key> &keys() const;
    // Null when the key is not declared.
    const Key *key(const QString &name) const;

    // Bounds map in place; true when anything changed.
    bool apply(QVariantMap &map) const;
    QVariantMap bounded(const QVariantMap &map) const;

private:
    FilterParamSpec &add(const Key &key);
    QSharedDataPointer<FilterParamSpecData> d;
};
