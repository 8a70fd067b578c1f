#pragma once

#include "MetaDataLoadDialog.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

class MetaDataEditBaseFrame;
class QDialogButtonBox;
class QLabel;

// Reads the fields of the files on its own thread: for each tag id the distinct
// value texts with the number of files holding each (and, for "gps", the position).
class MetaDataLoadWorker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    void load(QList<QString> pathList, QList<QString> exifIdList);

Q_SIGNALS:
    void progressChanged(int progress);
    void loadFinished(QVariantMap map);
};

// Edits artist, copyright, rating, keywords, description, user comment and GPS
// position of one or many files. It writes nothing: parameters() holds the changed
// fields (tag id to the value IMG::Exif::setValue takes) for the batch run.
class MetaDataEditDialog : public MetaDataLoadDialog
{
    Q_OBJECT

public:
    explicit MetaDataEditDialog(QWidget *parent = nullptr);

    // Loads the files' fields and runs the dialog: 1 accepted, 0 cancelled.
    int exec(const QList<QString> &files);
    QVariantMap parameters() const;

    MetaDataEditBaseFrame *frame(const QString &tagId) const { return mFrames.value(tagId); }
    QLabel *countLabel() const { return mCountLabel; }
    QDialogButtonBox *buttonBox() const { return mButtons; }

Q_SIGNALS:
    void loadRequested(QList<QString> fileList, QList<QString> exifIdList);

private Q_SLOTS:
    void onLoadFinished(QVariantMap map);
    void onUpdateApplyButton();

private:
    QLabel *mCountLabel = nullptr;
    QList<QPair<QString, int>> mFields;
    QHash<QString, MetaDataEditBaseFrame *> mFrames;
    QDialogButtonBox *mButtons = nullptr;
};
