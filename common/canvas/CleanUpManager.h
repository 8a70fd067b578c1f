#pragma once

#include <QList>
#include <QObject>

// Keeps objects, above all worker threads still running, whose owner has gone away,
// and settles them when it is destroyed: newest first, a thread is waited for
// (without a time limit) and left alone, any other object is deleted. An object
// destroyed earlier leaves the list by itself. The process-wide manager is a child
// of the application object, so the process waits at exit for what it was given.
class CleanUpManager : public QObject
{
    Q_OBJECT

public:
    // A manager of its own (tests); the program uses instance().
    explicit CleanUpManager(QObject *parent = nullptr);
    ~CleanUpManager() override;

    static CleanUpManager *instance();

    // Listed once per call; destroyed objects leave the list entirely.
    void add(QObject *object);
    QList<QObject *> objects() const { return mObjects; }

private Q_SLOTS:
    void onDestroyed(QObject *obj);

private:
    QList<QObject *> mObjects;
};
