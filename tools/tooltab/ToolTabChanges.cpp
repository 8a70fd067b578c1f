/*
 * Change signals from watched models raise a counter, and the work counts as changed while that
 * counter differs from the value recorded at the last save. The two question functions are static
 * and leave both counters alone, so a save they run has to go through save() or markSaved() to be
 * recorded.
 */
#include "ToolTabChanges.h"

#include "CoSaveQuestion.h"
#include "CommWidget.h"

#include <QAbstractItemModel>
#include <QMimeData>

ToolTabChanges::ToolTabChanges(CommWidget *tab)
    : QObject(tab)
{
}

void ToolTabChanges::watch(const QAbstractItemModel *model)
{
    // Each signal counts once, however many rows it covers.
    connect(model, &QAbstractItemModel::rowsInserted, this, &ToolTabChanges::note);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ToolTabChanges::note);
    connect(model, &QAbstractItemModel::rowsMoved, this, &ToolTabChanges::note);
    connect(model, &QAbstractItemModel::modelReset, this, &ToolTabChanges::note);
    connect(model, &QAbstractItemModel::dataChanged, this, &ToolTabChanges::note);
}

bool ToolTabChanges::save(const std::function<bool()> &save)
{
    // Copied before save runs: with 7 changes here and one more noted meanwhile, mSaved becomes 7
    // against 8 and isChanged() stays true.
    const quint64 changes = mChanges;
    if (!save())
        return false;
    mSaved = changes;
    return true;
}

bool ToolTabChanges::ask(CommWidget *tab, const QString &tabName, QWidget *parent, const QString &text,
                         const std::function<bool()> &save)
{
    // The question is about the tab on screen.
    QMimeData empty;
    Q_EMIT tab->tabRequested(tabName, empty, QString());
    return askToDrop(parent ? parent : tab->window(), text, save);
}

bool ToolTabChanges::askToDrop(QWidget *parent, const QString &text, const std::function<bool()> &save)
{
    if (save) {
        const CoSaveQuestion::Answer answer = CoSaveQuestion::ask(parent, text);
        if (answer == CoSaveQuestion::Save)
            return save();
        return answer == CoSaveQuestion::Discard;
    }
    return CoSaveQuestion::askDiscard(parent, text) == CoSaveQuestion::Discard;
}
