#pragma once

#include "CoPopup.h"

#include <QList>
#include <QString>

class CoImageListGroup;
class CoImageListItem;
class CoImageListWidget;
class CategoryInfo;

// The popup from which a smart object is picked: the thumbnails of the ".len"
// descriptions of the smart-object content folder ("free" and "pro"), grouped by
// the categories of its "category.ini". filePath() is the chosen thumbnail's path
// once the user confirmed, else empty; the owner derives the description from it.
class EditorObjectSmartListPopup : public CoPopup
{
    Q_OBJECT

public:
    explicit EditorObjectSmartListPopup(QWidget *parent = nullptr);

    QString filePath() const;
    void setFilePath(const QString &filePath);
    CoImageListWidget *list() const { return mList; }

    // The list entry of a description file: key, display name, thumbnail path,
    // colour and {"lenpath": path}.
    static CoImageListItem itemFor(const QString &lenPath);
    // The key up to its first "-", or the whole key.
    static QString prefixOf(const QString &key);
    // The groups of the content folder under root: one a category, in order.
    static QList<CoImageListGroup> groupsFor(const QString &root, const QList<CategoryInfo> &categories);

public Q_SLOTS:
    void accept() override;
    void prepareShow();

Q_SIGNALS:
    void fileSelected(QString filePath);

private Q_SLOTS:
    void load();
    void onFileSelected(QString filePath, bool doubleClick);

private:
    CoImageListWidget *mList = nullptr;
    bool mAccepted = false;
};
