#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QRectF>
#include <QVariantMap>

#include <functional>

class EditorBrush;

// One brush object per type id, made when the brush engine is made. Brush classes
// enter their type id, constructor and availability test from their own files;
// the factory makes the available ones in the fixed construction order (ascending
// ids, the paint bucket after the clone stamp, freckle removal last), sets their
// types and relays their signals. GUI thread only.
class EditorBrushFactory : public QObject
{
    Q_OBJECT

public:
    using Constructor = std::function<EditorBrush *()>;
    // Whether the brush can exist in this run (developer testing mode, a worker
    // registered by class name); an empty test means always.
    using Availability = std::function<bool()>;

    struct Entry
    {
        Constructor constructor;
        Availability available;
    };

    // Refused (false) for a type below 1, an empty constructor or a taken type.
    static bool registerBrush(int type, Constructor constructor, Availability available = Availability());
    // Takes a type out again and returns what it held (tests put stand-ins in place).
    static Entry unregisterBrush(int type);

    explicit EditorBrushFactory(QObject *parent = nullptr);
    ~EditorBrushFactory() override;

    // Ascending type ids.
    QList<EditorBrush *> brushList() const { return mBrushes.values(); }
    // Null for an id not made.
    EditorBrush *brushOfType(int type) const { return mBrushes.value(type); }
    bool contains(const EditorBrush *brush) const;

Q_SIGNALS:
    void parameterChanged();
    void rectUpdated(QRectF rect);
    void brushSizeChanged(int value);
    void workerProcessRequested(QVariantMap parameters);
    void workFinished();

private:
    QMap<int, EditorBrush *> mBrushes;
};

// Enters Brush (default-constructible) under type, available when available() is
// true (or always for an empty test).
#define LV_EDITOR_BRUSH(Brush, type, available)                                                                  \
    static const bool lv_editor_brush_##Brush =                                                               \
        EditorBrushFactory::registerBrush(type, []() -> EditorBrush * { return new Brush; }, available)
