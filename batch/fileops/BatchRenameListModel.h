#pragma once

#include "SaveNameConfig.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QList>
#include <QPair>
#include <QStringList>

class QMimeData;

// The files of a rename run, two columns: the old name and the name the naming rule
// gives it. Rows are keyed by path; the rule numbers them from its start value in
// row order whenever the rule changes or files are added. A run takes the list as
// (source, destination) pairs; the rows of renamed files are flagged during the run
// and dropped afterwards.
//
// A row whose new name another row also gets, or that names another row's file
// (unless that row comes earlier and moves its file away), or that is no file name
// at all, is a conflict: renaming in row order would replace a file of the run. Such
// rows show their new name in the warning colour with a tool tip; the owner refuses
// to run while any exists.
//
// A row whose name shows a date the rule could not take from where it asks (a photo
// without a capture time named by the file time, a file without a time named by
// today's date) is a date fallback: its new name shows in the fallback colour with
// a tool tip that gives the date used and where it came from.
//
// GUI thread only.
class BatchRenameListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit BatchRenameListModel(QObject *parent = nullptr);
    ~BatchRenameListModel() override;

    // Adds the files that are not listed yet (nor inside a package) as one block at
    // position (the end when out of range) and renumbers every row. first and last
    // (either may be null) receive the added rows, -1 when none. Returns the number
    // added.
    int loadFiles(const QStringList &paths, int position, int *first, int *last);
    // The same for the local regular files among the data's URLs.
    int loadMimeData(const QMimeData &data, int position, int *first, int *last);
    // The row of the path, or -1.
    int findPath(const QString &path) const;

    SaveNameConfig saveNameConfig() const { return mConfig; }
    void setSaveNameConfig(const SaveNameConfig &config);
    // Recomputes every new name with the current rule, numbering from its start.
    void updateName();

    // Flags (or unflags) the row of the path as renamed by a run.
    void setDeleted(const QString &path, bool renamed);
    // Removes every flagged row.
    void commitDelete();
    // (source, destination) of every row in row order, unchanged names included.
    QList<QPair<QString, QString>> toList() const;
    void clear();

    // The first conflicting row, or -1.
    int firstConflict() const;
    bool isConflict(int row) const;
    // The texts of a row: the file's path, its old and its new name.
    QString pathAt(int row) const;
    QString oldNameAt(int row) const;
    QString newNameAt(int row) const;
    // The message that explains a conflicting row.
    QString conflictText(int row) const;
    // Whether the row's date is not the one its rule asks for, and the tool tip text
    // that says which date it shows and where it came from (empty otherwise).
    bool isDateFallback(int row) const;
    QString dateFallbackText(int row) const;
    // The colour of new names whose date fell back.
    QColor fallbackColor() const { return mFallbackColor; }
    // The colour of conflicting new names.
    QColor warningColor() const { return mWarningColor; }
    void setWarningColor(const QColor &color);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    struct Item
    {
        QString folder;
        QString path;
        QString oldName;
        QString newName;
        qint64 captureTime = 0;
        qint64 fileTime = 0;
        // The file time is its creation time (else its modification time).
        bool fileTimeCreated = false;
        // Where the new name's date came from, and the time it shows.
        SaveNameConfig::DateSource dateSource = SaveNameConfig::NoDate;
        qint64 dateUsed = 0;
        bool caseSensitive = true;
        // The path as compared by the volume's case rule.
        QString pathKey;
        bool renamed = false;
        bool conflict = false;
    };

    // The comparison form of a path in the row's folder, by its volume's case rule.
    static QString _pathKey(const Item &item, const QString &name);
    void _updateConflicts();
    void _announceNames();

    QList<Item> mItems;
    SaveNameConfig mConfig;
    QColor mWarningColor;
    QColor mFallbackColor;
};
