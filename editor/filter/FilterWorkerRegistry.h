#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class FilterWorker;

// Worker constructors by class name ("FilterSharpenWorker"), each taking one
// argument (a mode, a type; ignored by workers that need none). The area that
// defines a worker enters it when its library loads; code that only sometimes has
// a worker (the blur panel's denoise modes, the preset panel's chain steps) asks
// here instead of naming the class. A second entry under a name is refused and
// logged. Thread-safe.
class FilterWorkerRegistry
{
public:
    using Constructor = std::function<FilterWorker *(const QVariant &argument)>;

    // Returns whether the constructor was entered, so that it can initialise a static.
    static bool add(const QString &className, Constructor constructor);
    static bool contains(const QString &className);
    // A new worker owned by the caller; null for a name nobody entered.
    static FilterWorker *create(const QString &className, const QVariant &argument = QVariant());
    static QStringList classNames();
    // The constructor entered under a name, empty for none (a test that puts a
    // stand-in in its place enters it again afterwards).
    static Constructor constructor(const QString &className);
    // Takes a name out again (tests).
    static void remove(const QString &className);
};

// Enters Worker, constructed without an argument, under its class name.
#define LV_FILTER_WORKER(Worker)                                                                                  \
    static const bool lv_filter_worker_##Worker =                                                             \
        FilterWorkerRegistry::add(QStringLiteral(#Worker), [](const QVariant &) -> FilterWorker * { return new Worker; })
