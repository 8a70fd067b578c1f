#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// Runs the quick image commands of the thumbnail strips' context menu ("rotate90",
// "rotate270", "grayscale", "sepia", "bandicoot", "bw", "negative", "brighten",
// "darken", "deepen") on one picture at a time. The strips live below the editor
// library, which owns the filters, so the editor registers a factory at start-up;
// without one the menu leaves these commands out. GUI thread only.
class StripCommandRunner : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<StripCommandRunner *(QObject *parent)>;

    // The command ids in menu order.
    static const QStringList &commands();

    // A null factory removes the registered one; a second registration replaces
    // the first.
    static void setFactory(Factory factory);
    static bool hasFactory();
    // A new runner owned by parent, or null when no factory is registered.
    static StripCommandRunner *create(QObject *parent);

    using QObject::QObject;

    // Starts the command on the picture and returns at once; the runner then
    // reports progressChanged (0 to 100) and exactly one finished, both on the GUI
    // thread. False, and nothing reported, for a command it does not know. A start
    // while a command runs waits behind it.
    virtual bool start(const QString &command, const QImage &image) = 0;

Q_SIGNALS:
    void progressChanged(int value);
    // The result of the earliest unanswered start; a null image when it failed or
    // was cancelled.
    void finished(QImage result);
};
