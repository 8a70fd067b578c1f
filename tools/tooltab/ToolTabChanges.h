#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CommWidget;
class QAbstractItemModel;
class QWidget;

// The changes of a tool tab's work counted since it was opened or last saved, and
// the question a quit, or other work opened over it, asks before changed work
// goes. Lives as a child of its tab. GUI thread only.
class ToolTabChanges : public QObject
{
    Q_OBJECT

public:
    explicit ToolTabChanges(CommWidget *tab);

    // Rows inserted, removed or moved, a reset, and rows whose data changed each
    // count as a change.
    void watch(const QAbstractItemModel *model);
    bool isChanged() const { return mChanges != mSaved; }
    // The work as it is now counts as saved (just opened, or just written).
    void markSaved() { mSaved = mChanges; }
    // Runs save, which takes the work as it is when called; when it answers true the
    // work counts as saved as far as it was then (a change that came in while its
    // dialogs were open still counts). Its answer.
    bool save(const std::function<bool()> &save);

    // Before a quit drops changed work: tab (tabName in the tab row) is brought
    // forward and text asked over parent. With save, Yes runs it and the quit goes
    // on only when it answers true (its dialog cancelled or a failed write keep the
    // program open), No drops the work; without, the question offers only to discard
    // the work or to cancel. False keeps the program open.
    static bool ask(CommWidget *tab, const QString &tabName, QWidget *parent, const QString &text,
                    const std::function<bool()> &save);
    // The same question, over parent, before changed work on screen is replaced or
    // cleared (another photo or project opened over it, the strip emptied): true
    // when the work may go, after save when Yes was answered and it wrote the work.
    static bool askToDrop(QWidget *parent, const QString &text, const std::function<bool()> &save);

public Q_SLOTS:
    void note() { ++mChanges; }

private:
    quint64 mChanges = 0;
    quint64 mSaved = 0;
};
