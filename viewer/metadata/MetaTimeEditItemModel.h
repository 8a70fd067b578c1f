#pragma once

#include <QAbstractItemModel>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QVariant>

// One file of the capture-time dialog: its time as loaded and the time it will get.
// Times are wall-clock readings as the files store them, held as Qt::UTC values, so
// that every time exists and adding to it never crosses a clock change.
struct MetaTimeEditItem
{
    QString absolutePath;
    QString fileName;
    QDateTime originalTime;
    QDateTime correctedTime;
};

// The file list of the capture-time dialog: name, original and corrected time.
class MetaTimeEditItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit MetaTimeEditItemModel(QObject *parent = nullptr);

    // Appends one row per QPair<QString, QDateTime> (path, time).
    void setItems(const QList<QVariant> &items);
    // Recomputes every corrected time: shifted by the first file's distance to
    // dateTime, or set to dateTime with interval milliseconds from file to file.
    // True when some file would change.
    bool updateDateTime(const QDateTime &dateTime, bool shift, qint64 interval);
    // Every row in order: (absolute path, corrected time).
    QList<QPair<QString, QDateTime>> toList() const;
    void clear();

    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString _text(const QDateTime &time) const;

    QList<MetaTimeEditItem> mItems;
    QLocale mLocale;
    QString mFormat;
};
