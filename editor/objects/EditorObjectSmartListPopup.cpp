/*
 * Builds the picker for smart objects and turns the description files into groups of thumbnails.
 * The constructor lays out the list and its two buttons and then fills the list. prepareShow has
 * to run before each showing, because it resets the accepted flag and the selection; otherwise
 * filePath() could still return the choice of an earlier one. The apply button and a double click
 * both end in accept(), which raises that flag.
 */
#include "EditorObjectSmartListPopup.h"

#include "CategoryInfo.h"
#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoResource.h"
#include "SmartObjectContent.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>

EditorObjectSmartListPopup::EditorObjectSmartListPopup(QWidget *parent)
    : CoPopup(parent, Qt::Popup)
{
    setCloseButtonEnabled(false);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mList = new CoImageListWidget(content);
    mList->setObjectName(QStringLiteral("list"));
    mList->setImageSize(QSize(64, 64));
    mList->setColumnCount(5);
    mList->setRowCount(6.5f);
    mList->setClickedEnabled(false);
    mList->setTracking(false);
    auto *delegate = new CoImageListFileItemDelegate(QList<QString>());
    delegate->setAspectRatioMode(Qt::IgnoreAspectRatio);
    delegate->setNoneImage(CoResource::themePath(QStringLiteral("overlay_none.png")));
    mList->setItemDelegate(delegate);
    layout->addWidget(mList, 1);

    auto *bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    auto *cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setIconModeBox();
    cancel->setText(tr("cancel"));
    auto *apply = new CoIconButton(QStringLiteral("common_apply"), bottom);
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setIconModeApply();
    apply->setText(tr("ok"));
    row->addWidget(cancel);
    row->addWidget(apply);
    layout->addWidget(bottom);
    setContentWidget(content);

    connect(cancel, &QAbstractButton::clicked, this, &EditorObjectSmartListPopup::reject);
    connect(apply, &QAbstractButton::clicked, this, &EditorObjectSmartListPopup::accept);
    connect(mList, &CoImageListWidget::fileSelected, this, &EditorObjectSmartListPopup::onFileSelected);
    load();
}

QString EditorObjectSmartListPopup::prefixOf(const QString &key)
{
    // "star-burst" gives "star"; a key that starts with a dash gives an empty prefix.
    const int dash = key.indexOf(QLatin1Char('-'));
    return dash < 0 ? key : key.left(dash);
}

CoImageListItem EditorObjectSmartListPopup::itemFor(const QString &lenPath)
{
    // The key is in lower case and the display name is made from it: "Star-Burst.len" gives the
    // key "star-burst" and the name "Star burst".
    const QString key = QFileInfo(lenPath).completeBaseName().toLower();
    QString name = key;
    if (!name.isEmpty()) {
        name[0] = name.at(0).toUpper();
        name.replace(QLatin1Char('-'), QLatin1Char(' '));
    }
    const QString base = lenPath.left(lenPath.size() - 4);
    const QString jpg = base + QStringLiteral("-t.jpg");
    // Both endings are six characters long, and EditorObjectSmartPropFrame::createNewItem relies
    // on that when it turns the chosen thumbnail back into the description's path.
    const QString thumbnail = QFile::exists(jpg) ? jpg : base + QStringLiteral("-t.png");
    QVariantMap data;
    data.insert(QStringLiteral("lenpath"), lenPath);
    return CoImageListItem(key, name, thumbnail, QColor(Qt::gray), data);
}

QList<CoImageListGroup> EditorObjectSmartListPopup::groupsFor(
    const QString &root, const QList<CategoryInfo> &categories)
{
    // Sorting the files by prefix first means the folders are read once, not once per category.
    // The keys are in lower case and the lookup is case-sensitive, so a category's prefixes must
    // be in lower case to match.
    QHash<QString, QList<CoImageListItem>> byPrefix;
    // Within one prefix, entries from "free" come before those from "pro".
    for (const QString &folder : { QStringLiteral("free"), QStringLiteral("pro") }) {
        const QFileInfoList files = CoResource::filesBelow(root + QLatin1Char('/') + folder, {QStringLiteral("*.len")});
        for (const QFileInfo &file : files) {
            const CoImageListItem item = itemFor(file.filePath());
            byPrefix[prefixOf(item.key)].append(item);
        }
    }
    QList<CoImageListGroup> groups;
    for (const CategoryInfo &category : categories) {
        QList<CoImageListItem> items;
        // An unknown prefix adds an empty list. A category without files still gets its group, so
        // group and category indexes agree, while a file whose prefix no category names isn't
        // listed.
        for (const QString &prefix : category.prefixes)
            items += byPrefix.value(prefix);
        groups.append(CoImageListGroup(QString(), items));
    }
    return groups;
}

void EditorObjectSmartListPopup::load()
{
    const QString root = SmartObjectContent::rootFolder();
    mList->setData(groupsFor(root, CategoryInfo::load(QStringLiteral(":/res/object/smart"))));
}

void EditorObjectSmartListPopup::prepareShow()
{
    mAccepted = false;
    mList->clearSelection();
}

QString EditorObjectSmartListPopup::filePath() const
{
    return mAccepted ? mList->selectedFilePath() : QString();
}

void EditorObjectSmartListPopup::setFilePath(const QString &filePath)
{
    mList->setFilePath(filePath);
}

void EditorObjectSmartListPopup::accept()
{
    // Set before the signal and the closing, so a receiver that calls filePath() during either
    // gets the chosen path.
    mAccepted = true;
    Q_EMIT fileSelected(mList->selectedFilePath());
    CoPopup::accept();
}

void EditorObjectSmartListPopup::onFileSelected(QString, bool doubleClick)
{
    // A single click only selects; the popup stays open until the choice is confirmed.
    if (doubleClick)
        accept();
}
