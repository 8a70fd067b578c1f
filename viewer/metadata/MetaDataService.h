#pragma once

#include "ViewerServices.h"

// The viewer's metadata dialogs: each runs modally over parent and is released
// afterwards; the out-values are filled only when the user accepted.
class MetaDataService : public ViewerMetadataService
{
public:
    bool editMetaData(const QList<QString> &files, QWidget *parent, QVariantMap *fields) override;
    bool pasteMetaData(const QList<QString> &files, QWidget *parent, QVariantMap *fields) override;
    bool editCaptureTimes(const QList<QString> &files, QWidget *parent, QList<QString> *paths,
                          QList<QVariant> *times) override;
};
