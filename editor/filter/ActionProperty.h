#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One editing action: which operation, the name shown to the user, the parameters
// the worker runs with, the inverse action, whether the undo history is replaying
// it and how long it took. A plain value; copies are independent.
class ActionProperty
{
public:
    ActionProperty() = default;
    ActionProperty(const QString &action, const QVariantMap &parameters);
    ActionProperty(const QString &action, const QString &actionName, const QVariantMap &parameters);
    virtual ~ActionProperty() = default;

    // True while the action was never set; an empty action is not null.
    bool isNull() const { return mAction.isNull(); }

    QString action() const { return mAction; }
    void setAction(const QString &action) { mAction = action; }
    QString actionName() const { return mActionName; }
    void setActionName(const QString &name) { mActionName = name; }

    QVariantMap parameters() const { return mParameters; }
    void setParameters(const QVariantMap &parameters) { mParameters = parameters; }
    // Inserts every entry of map, replacing entries with the same key.
    void mergeParameters(const QVariantMap &map);
    bool contains(const QString &key) const { return mParameters.contains(key); }
    // The stored value (even an invalid one), or defaultValue when the key is absent.
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void set(const QString &key, const QVariant &value) { mParameters.insert(key, value); }
    void remove(const QString &key) { mParameters.remove(key); }
    // Empties the parameters only.
    void clear() { mParameters.clear(); }
    // An absent key is inserted with an invalid value first.
    QVariant &operator[](const QString &key) { return mParameters[key]; }
    // An invalid value for an absent key, which is not inserted.
    QVariant operator[](const QString &key) const { return mParameters.value(key); }

    // Keeps the other property's action and parameters as the inverse of this one.
    void setUndoProperty(const ActionProperty &other);
    // The inverse as a property of its own, without name, flag or times.
    ActionProperty undoProperty() const;

    bool fromHistory() const { return mFromHistory; }
    void setFromHistory(bool fromHistory) { mFromHistory = fromHistory; }

    // Stores the wall clock (ms since 1970 UTC) as the start and returns it.
    qint64 startTime();
    // Now minus the stored start, never negative.
    qint64 elapsedTime() const;
    qint64 time() const { return mTime; }
    void setTime(qint64 ms) { mTime = ms; }

    // Registers the meta type "ActionProperty"; called before queued connections carry one.
    static int registerMetaType();

private:
    QString mAction;
    QString mActionName;
    QVariantMap mParameters;
    QString mUndoAction;
    QVariantMap mUndoParameters;
    bool mFromHistory = false;
    qint64 mTime = 0;
    qint64 mStartTime = 0;
};

Q_DECLARE_METATYPE(ActionProperty)
