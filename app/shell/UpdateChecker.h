#pragma once

#include <QObject>
#include <QString>

// Knows whether this start is the first of a new installation or of a new build,
// from the build number stored by the previous check. Both queries read the stored
// value at the moment of the call: the main window asks them while it is built,
// before check() of the running process has stored the current build number.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    static UpdateChecker *instance();

    static QString buildNumber();

    // True unless the stored build number equals this build's.
    bool isUpdated() const;
    // True when no build number has been stored yet.
    bool isNewInstall() const;
    bool isCheckMade() const { return mCheckMade; }

public Q_SLOTS:
    // Once per process: stores this build's number.
    void check();

private:
    UpdateChecker() = default;

    bool mCheckMade = false;
};
