// A history client for the history tests that answers its replay steps from the
// event loop (or holds them, or fails them) and records what it was told, and a
// recorder that writes the history's signals as one line each.
#pragma once

#include "HistoryAction.h"
#include "HistoryManager.h"

#include <QStringList>
#include <QTimer>

namespace HistoryTest {

// Pictures are 2 x 2 and told apart by their red level.
inline QImage tinyPicture(int red)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(qRgb(red & 0xff, 0, 0));
    return image;
}

inline int redLevel(const QImage &image)
{
    return image.isNull() ? -1 : qRed(image.pixel(0, 0));
}

// "Add" raises the red level by "delta", its inverse "Sub" lowers it.
inline ActionProperty addAction(int delta, const QString &name = QString())
{
    ActionProperty property(QStringLiteral("Add"), name.isEmpty() ? QStringLiteral("Add %1").arg(delta) : name,
                            {{QStringLiteral("delta"), delta}});
    return property;
}

inline ActionProperty withInverse(ActionProperty property)
{
    property.setUndoProperty(ActionProperty(QStringLiteral("Sub"), property.parameters()));
    return property;
}

inline QImage apply(const QImage &image, const ActionProperty &property)
{
    const int delta = property.value(QStringLiteral("delta")).toInt();
    if (property.action() == QLatin1String("Add"))
        return tinyPicture(redLevel(image) + delta);
    if (property.action() == QLatin1String("Sub"))
        return tinyPicture(redLevel(image) - delta);
    return image;
}

class Client : public HistoryAction
{
public:
    struct Shown
    {
        int red;
        QString action;
        int direction;
        QVariantMap properties;
    };
    struct Run
    {
        int red;
        ActionProperty property;
    };

    HistoryManager *history = nullptr;
    QImage shownImage;
    QList<Shown> shown;
    QList<Run> runs;
    int currentImageCalls = 0;
    // Answers null images (a run that failed).
    bool fail = false;
    // Keeps the answer until release().
    bool hold = false;
    QList<QImage> held;
    // Answers still queued when the client goes are dropped with it.
    QObject lifetime;

    QImage historyCurrentImage() override
    {
        ++currentImageCalls;
        return shownImage;
    }
    void historyImageChanged(const QImage &image, const ActionProperty &property, const QVariantMap &properties,
                             int direction) override
    {
        shown.append(Shown{redLevel(image), property.action(), direction, properties});
        shownImage = image;
    }
    void historyAction(const QImage &image, const ActionProperty &property) override
    {
        runs.append(Run{redLevel(image), property});
        const QImage result = fail ? QImage() : apply(image, property);
        if (hold) {
            held.append(result);
            return;
        }
        QTimer::singleShot(0, &lifetime, [this, result] { historyActionFinished(result); });
    }
    void historyActionFinished(const QImage &image) override { history->actionFinished(image); }

    void release()
    {
        const QList<QImage> answers = held;
        held.clear();
        for (const QImage &image : answers)
            historyActionFinished(image);
    }
};

// The history's signals in order, one line each.
class Recorder
{
public:
    explicit Recorder(HistoryManager *history)
    {
        QObject::connect(history, &HistoryManager::stateChanged,
                         [this](int undo, int redo) { lines << QStringLiteral("state %1 %2").arg(undo).arg(redo); });
        QObject::connect(history, &HistoryManager::historyChanged,
                         [this](QImage image, ActionProperty property, QVariantMap, int direction) {
                             lines << QStringLiteral("changed %1 '%2' red %3")
                                          .arg(direction)
                                          .arg(property.actionName())
                                          .arg(redLevel(image));
                         });
        QObject::connect(history, &HistoryManager::replayStarted, [this](int sum, QList<int> times) {
            QStringList parts;
            for (int t : times)
                parts << QString::number(t);
            lines << QStringLiteral("started %1 [%2]").arg(sum).arg(parts.join(QLatin1Char(',')));
        });
        QObject::connect(history, &HistoryManager::replayed, [this] { lines << QStringLiteral("replayed"); });
        QObject::connect(history, &HistoryManager::replayFinished, [this] { lines << QStringLiteral("finished"); });
        QObject::connect(history, &HistoryManager::replayFailed, [this](ActionProperty property) {
            lines << QStringLiteral("failed '%1'").arg(property.actionName());
        });
    }
    QStringList take()
    {
        const QStringList out = lines;
        lines.clear();
        return out;
    }
    QStringList lines;
};

// A history on tinyPicture(0) with the client, and helpers that add entries whose
// pictures follow from the previous entry's.
struct Fixture
{
    HistoryManager history;
    Client client;
    QList<int> reds;

    Fixture()
    {
        client.history = &history;
        client.shownImage = tinyPicture(0);
        history.load(&client, tinyPicture(0), {{QStringLiteral("state"), 0}});
        reds << 0;
    }

    // An action that raises red by delta; inverse gives it "Sub".
    void add(int delta, qint64 time = 5000, bool inverse = false, qint64 keep = 0)
    {
        const ActionProperty property = inverse ? withInverse(addAction(delta)) : addAction(delta);
        reds << reds.last() + delta;
        client.shownImage = tinyPicture(reds.last());
        history.add(&client, property, client.shownImage, time, true,
                    {{QStringLiteral("state"), history.currentIndex() + 1}}, keep);
    }
    // A state-only entry: the picture stays.
    void addState(const QString &name, qint64 time = 5000, qint64 keep = 0)
    {
        reds << reds.last();
        history.add(&client, ActionProperty(QStringLiteral("Object"), name, {}), client.shownImage, time, false,
                    {{QStringLiteral("state"), history.currentIndex() + 1}}, keep);
    }
    // Which entries hold a snapshot, as "1" and "0" from entry 0 on.
    QString kept() const
    {
        QString out;
        for (int i = 0; i < history.entryCount(); ++i)
            out += history.entry(i).image.isNull() ? QLatin1Char('0') : QLatin1Char('1');
        return out;
    }
};

} // namespace HistoryTest
