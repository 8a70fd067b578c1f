// Brushes entered in the factory for the tests: a filter brush that fills what it
// filters with one colour (in blocks or not, optionally waiting on a gate), and a
// command brush that records its commands. Each is entered under a type for the
// life of a ScopedBrush, which puts back what was entered there before.
#pragma once

#include "EditorBrush.h"
#include "EditorBrushEngine.h"
#include "EditorBrushFactory.h"
#include "FilterProcessor.h"
#include "FilterWorkerController.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <stdexcept>

namespace BrushTest {

// Types the tests take over while they run.
constexpr int kFilterType = 5;
constexpr int kCommandType = 14;

class FilterBrush : public EditorBrush
{
    Q_OBJECT

public:
    FilterBrush(int flags, const QSize &block) : mBlock(block)
    {
        setFlags(0xff, false);
        setFlags(flags, true);
    }

    QString name() const override { return QStringLiteral("test filter"); }
    QString iconName() const override { return QString(); }
    QString configName() const override { return QStringLiteral("TestFilter"); }
    QSize blockSize(const QSize &) const override { return mBlock; }
    QImage processImage(const QImage &, const QRect &rect, const QVariantMap &, int, int) override
    {
        if (++runs == failingRun)
            throw std::runtime_error("no block");
        if (gate) {
            // Held until the test lets the job go, or until it is cancelled.
            while (!gate->tryAcquire(1, 5)) {
                if (workerController() && workerController()->isCanceled())
                    return QImage();
            }
        }
        QImage block(rect.size(), QImage::Format_ARGB32_Premultiplied);
        block.fill(colour);
        return block;
    }

    QRgb colour = 0xffffffffu;
    QSemaphore *gate = nullptr;
    std::atomic<int> runs{0};
    // The run (counted from 1) that throws instead of filtering; 0 for none.
    std::atomic<int> failingRun{0};

private:
    QSize mBlock;
};

class RecordingCommandBrush : public EditorBrush
{
    Q_OBJECT

public:
    RecordingCommandBrush()
    {
        setFlags(0xff, false);
        setFlags(EditorBrush::HasUndo | EditorBrush::CommandBrush, true);
    }

    QString name() const override { return QStringLiteral("test command"); }
    QString iconName() const override { return QString(); }
    QString configName() const override { return QStringLiteral("TestCommand"); }
    QVariant processCommand(int id, const QVariant &value) override
    {
        commands << qMakePair(id, value);
        if (id == ModifiedQuery)
            return modified;
        if (id == UndoCountQuery)
            return 3;
        if (id == RedoCountQuery)
            return 2;
        return QVariant();
    }

    QList<QPair<int, QVariant>> commands;
    bool modified = false;
};

// Enters a brush under a type while it lives.
class ScopedBrush
{
public:
    ScopedBrush(int type, EditorBrushFactory::Constructor constructor,
                EditorBrushFactory::Availability available = EditorBrushFactory::Availability())
        : mType(type), mPrevious(EditorBrushFactory::unregisterBrush(type))
    {
        registered = EditorBrushFactory::registerBrush(type, std::move(constructor), std::move(available));
    }
    ~ScopedBrush()
    {
        EditorBrushFactory::unregisterBrush(mType);
        if (mPrevious.constructor)
            EditorBrushFactory::registerBrush(mType, mPrevious.constructor, mPrevious.available);
    }
    bool registered = false;

private:
    int mType;
    EditorBrushFactory::Entry mPrevious;
};

// A photo of one colour.
inline QImage photo(const QSize &size = QSize(300, 200), QRgb colour = 0xff204060u)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The jobs an engine runs, by action name, as they finish.
class JobLog
{
public:
    explicit JobLog(EditorBrushEngine &engine) : spy(engine.findChild<FilterProcessor *>(), &FilterProcessor::processFinished) {}
    QList<ActionProperty> jobs(const QString &action) const
    {
        QList<ActionProperty> list;
        for (const QList<QVariant> &call : spy)
            if (call.at(1).value<ActionProperty>().action() == action)
                list << call.at(1).value<ActionProperty>();
        return list;
    }
    QSignalSpy spy;
};

// One stroke along points (the first pressed, the last released).
inline void stroke(EditorBrushEngine &engine, const QList<QPoint> &points)
{
    engine.mousePressed(points.first());
    for (int i = 1; i < points.size(); ++i)
        engine.mouseMoved(points.at(i));
    engine.mouseReleased(points.last());
}

// Lays controls out in parent and shows it, as a panel would.
inline void showInWindow(QWidget &parent, QWidget *controls)
{
    auto *layout = new QVBoxLayout(&parent);
    layout->addWidget(controls);
    parent.resize(320, 200);
    parent.show();
    (void)QTest::qWaitForWindowExposed(&parent);
}

inline bool waitIdle(EditorBrushEngine &engine)
{
    return QTest::qWaitFor([&] { return engine.isIdle(); }, 10000);
}

} // namespace BrushTest
