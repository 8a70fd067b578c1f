// The basic mode in an editor tab with the stand-ins of the canvas tests, and the
// test panels, workers and tool widgets that take the place of tools of other areas.
#pragma once

#include "EditorTabDoubles.h"

#include "CoIconButton.h"
#include "EditorBasicMode.h"
#include "EditorPanel.h"
#include "EditorPanelRegistry.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyWidget.h"
#include "EditorSideFrame.h"
#include "FilterWorker.h"
#include "FilterWorkerSet.h"
#include "HistoryManager.h"

#include <QAction>
#include <QShortcut>

namespace BasicTest {

using namespace EditorTest;

// Raises the red level by "delta"; "fail" answers a null image.
class AddWorker : public FilterWorker
{
public:
    QImage processImage(const QImage &image, const QVariantMap &parameters, int, int) override
    {
        ++runs;
        surface = parameters.value(QStringLiteral("surface")).value<void *>();
        if (parameters.value(QStringLiteral("fail")).toBool())
            return QImage();
        return picture(red(image) + parameters.value(QStringLiteral("delta")).toInt(), image.size());
    }
    std::atomic<int> runs{0};
    // The "surface" of the last run.
    std::atomic<void *> surface{nullptr};
};

// A panel whose action the test sets; a busy task keeps a done pending.
class TestPanel : public EditorPanel
{
public:
    TestPanel(QWidget *parent, const QMargins &margins, int type)
        : EditorPanel(parent, margins, type)
    {
    }
    void startBusyTask()
    {
        setTaskFastMode(true);
        requestTask();
    }
    void finishTask() { taskFinished(); }
    QString result;
    QVariant state;

protected:
    void onShow() override {}
    void onProcessFinished(QImage, ActionProperty, int) override {}
};

// Registers test panels under ids for the life of the object and keeps every one made.
class Panels
{
public:
    explicit Panels(const QStringList &ids)
        : mIds(ids)
    {
        for (const QString &id : ids) {
            mSaved << EditorPanelRegistry::entry(id);
            EditorPanelRegistry::Entry entry;
            entry.create = [this, id](QWidget *parent, const QMargins &margins, int type) {
                auto *panel = new TestPanel(parent, margins, type);
                made << panel;
                types << type;
                return panel;
            };
            entry.accepted = [this](EditorPanel *panel, ActionProperty &) { accepted << panel; };
            entry.resultAction = [](EditorPanel *panel) { return static_cast<TestPanel *>(panel)->result; };
            entry.resultState = [](EditorPanel *panel) { return static_cast<TestPanel *>(panel)->state; };
            entry.render = [this](EditorImageItem *item) {
                ++renders;
                const QImage image = picture(200, item->imageRect().size().toSize());
                delete item;
                return image;
            };
            EditorPanelRegistry::add(id, entry);
        }
    }
    ~Panels()
    {
        // The entries the library entered come back.
        for (int i = 0; i < mIds.size(); ++i)
            EditorPanelRegistry::add(mIds.at(i), mSaved.at(i));
    }
    TestPanel *last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    QList<QPointer<TestPanel>> made;
    QList<int> types;
    QList<EditorPanel *> accepted;
    int renders = 0;

private:
    QStringList mIds;
    QList<EditorPanelRegistry::Entry> mSaved;
};

// A tool widget that shows a label and applies nothing.
class PlainWidget : public EditorPropertyWidget
{
public:
    using EditorPropertyWidget::EditorPropertyWidget;

protected:
    ActionProperty makeProperty(bool) override { return ActionProperty(); }
    void onSourceImagePrepared() override {}
    void onFilterStarted(const QImage &, ActionProperty, bool) override {}
    void onFilterFinished(const QImage &, ActionProperty &, int) override {}
};

// Enters test tool widgets for the life of the object.
class Tools
{
public:
    // An id already entered (a real tool) keeps its row and stays after the test.
    explicit Tools(const QStringList &ids)
    {
        for (const QString &id : ids) {
            if (EditorPropertyFactory::add(id, QString(), QStringLiteral("PlainWidget_") + id,
                                           [](EditorArea *area) { return new PlainWidget(area); }))
                mIds.append(id);
        }
    }
    ~Tools()
    {
        for (const QString &id : qAsConst(mIds))
            EditorPropertyFactory::remove(id);
    }

private:
    QStringList mIds;
};

// Takes the given tools out for its life and enters them again afterwards.
class WithoutTools
{
public:
    explicit WithoutTools(const QStringList &ids)
    {
        for (const QString &id : ids) {
            if (!EditorPropertyFactory::contains(id))
                continue;
            mRows.append({id, EditorPropertyFactory::titleKey(id), EditorPropertyFactory::className(id),
                          EditorPropertyFactory::constructor(id), EditorPropertyFactory::helpId(id),
                          EditorPropertyFactory::requiredWorker(id)});
            EditorPropertyFactory::remove(id);
        }
    }
    ~WithoutTools()
    {
        for (const Row &row : qAsConst(mRows))
            EditorPropertyFactory::add(row.id, row.titleKey, row.className, row.constructor, row.helpId,
                                       row.requiredWorker);
    }

private:
    struct Row
    {
        QString id;
        QString titleKey;
        QString className;
        EditorPropertyFactory::Constructor constructor;
        QString helpId;
        QString requiredWorker;
    };
    QList<Row> mRows;
};

// Takes the given panels out of the registry for its life and enters them again
// afterwards (the tree's own film panel, for instance).
class WithoutPanels
{
public:
    explicit WithoutPanels(const QStringList &ids)
    {
        for (const QString &id : ids) {
            if (!EditorPanelRegistry::contains(id))
                continue;
            mSaved.append({id, EditorPanelRegistry::entry(id)});
            EditorPanelRegistry::remove(id);
        }
    }
    ~WithoutPanels()
    {
        for (const auto &saved : qAsConst(mSaved))
            EditorPanelRegistry::add(saved.first, saved.second);
    }

private:
    QList<QPair<QString, EditorPanelRegistry::Entry>> mSaved;
};

// Whether an object deleted later is gone once the deferred deletions ran.
template <class T>
bool deleted(const QPointer<T> &object)
{
    return LvTest::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return object.isNull();
    });
}

// The basic mode in the first slot of one editor tab.
struct Basic
{
    Basic()
    {
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode,
                                       [](EditorArea *area, QWidget *parent) { return new EditorBasicMode(area, parent); });
        window = std::make_unique<Window>(QSize(1200, 800));
    }
    ~Basic()
    {
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
        if (::toast())
            ::toast()->hide();
    }
    EditorArea *area() const { return window->area(); }
    EditorBasicMode *mode() const
    {
        return static_cast<EditorBasicMode *>(area()->topFrame()->modeFrame(EditorTopFrame::BasicMode));
    }
    EditorSideFrame *side() const { return area()->sideFrame(); }
    HistoryManager *history() const { return area()->historyManager(); }
    void open(const QImage &image = picture(10)) { window->open(image); }
    void select(const QString &id, const QString &name = QString()) { Q_EMIT side()->menuSelected(id, name); }
    // A worker of the test under name in the mode's set.
    AddWorker *addWorker(const QString &name)
    {
        auto *worker = new AddWorker;
        mode()->workerSet()->addWorker(name, worker);
        return worker;
    }
    // Waits for the mode's runs and animation to end.
    bool settle() const
    {
        return LvTest::waitFor([this] { return !area()->isWaiting() && !mode()->isAnimating(); });
    }
    QShortcut *shortcut(const char *property, const QVariant &value) const
    {
        for (QShortcut *s : mode()->findChildren<QShortcut *>())
            if (s->property(property) == value)
                return s;
        return nullptr;
    }

    std::unique_ptr<Window> window;
};

} // namespace BasicTest
