/*
 * Offers a folder of images as a grouped list and renders the chosen one over the photo through a
 * film worker that the widget owns. loadData scans the folder into groups; a change of selection,
 * transform, slider or stretch box leads to requestTask, runTask hands the described action to the
 * processor, and onProcessFinished shows the result. The action's "mode" decides which stored
 * actions the tab accepts, and its action id which results it takes as its own. startProperty and
 * addPlacement fill in such an action, and restorePlacement reads the placement back.
 */
#include "EditorFilmContentListWidget.h"

#include "CategoryInfo.h"
#include "CoImageListWidget.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "DecorationContentList.h"
#include "FilterFilmWorker.h"
#include "FilterProcessor.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include <algorithm>

// Without a painter from the caller a plain file delegate is made, so mPainter can be used below
// without a test. The film worker has no parent and is deleted in the destructor.
EditorFilmContentListWidget::EditorFilmContentListWidget(EditorFilmPanel *panel, QWidget *parent,
                                                         const QString &resourceFolder, const QString &action,
                                                         const QString &mode, CoImageListFileItemDelegate *painter)
    : EditorFilmListWidget(panel, parent)
    , mResourceFolder(resourceFolder)
    , mAction(action)
    , mMode(mode)
    , mPainter(painter ? painter : new CoImageListFileItemDelegate)
    , mAmountSlider(new CoSliderBox(CoSliderBox::Integer, this))
    , mFilmWorker(new FilterFilmWorker)
{
    list()->setImageSize(QSize(100, 60));
    mPainter->setAspectRatioMode(Qt::IgnoreAspectRatio);
    mPainter->setNoneImage(CoResource::themePath(QStringLiteral("overlay_none.png")));
    list()->setItemDelegate(mPainter);
    connect(mAmountSlider, &CoSliderBox::valueChanged, this, &EditorFilmContentListWidget::onValueChanged);
}

EditorFilmContentListWidget::~EditorFilmContentListWidget()
{
    // A running job uses the worker.
    releaseProcessor();
    delete mFilmWorker;
}

// The stretch box comes into being here and not in the constructor, so a tab that never calls this
// has none; addPlacement and restorePlacement therefore test for it. It starts checked, and the
// leading stretch of 3 against 1 pushes the transform controls towards the right.
QHBoxLayout *EditorFilmContentListWidget::makePlacementRow()
{
    QHBoxLayout *row = makeTransformRow();
    row->insertStretch(0, 3);
    row->addStretch(1);
    mStretchBox = new QCheckBox(tr("filter/stretch"), this);
    mStretchBox->setChecked(true);
    row->addWidget(mStretchBox);
    // clicked is not emitted by setChecked, so restoring a stored value through the box does not
    // ask for a render.
    connect(mStretchBox, &QCheckBox::clicked, this, &EditorFilmContentListWidget::onValueChanged);
    return row;
}

// Compares the mode alone; the action id plays no part. An action without a "mode" reads as an
// empty string.
bool EditorFilmContentListWidget::canHandle(const ActionProperty &actionProperty) const
{
    return actionProperty.value(QStringLiteral("mode")).toString() == mMode;
}

// With no file selected, as for "none", the result is an empty action. Otherwise it is built with
// other flags than the preview in runTask, which passes previewsTransform() and false.
ActionProperty EditorFilmContentListWidget::actionProperty()
{
    if (list()->selectedFilePath().isEmpty())
        return ActionProperty();
    return makeProperty(true, true);
}

// ---- the list ----

QList<CoImageListGroup> EditorFilmContentListWidget::loadGroups(
    const QString &root, const std::function<QString(const QString &key)> &displayName, const QString &noneName,
    const QVariant &userData)
{
    // The four scans, free before pro and png before jpg, gather into one table by prefix, so a
    // category can mix files of both folders and both formats.
    DecorationContentList::PrefixTable table;
    for (const char *sub : {"/free", "/pro"}) {
        for (const char *pattern : {"*.png", "*.jpg"})
            DecorationContentList::scanFolder(root + QLatin1String(sub), QLatin1String(pattern), table);
    }
    QList<CoImageListGroup> groups;
    int number = 0;
    for (const CategoryInfo &category : CategoryInfo::load(root)) {
        // Counting starts at 1 for the first category, because colour 0 is kept for the "none"
        // entry.
        const QColor color = titleBackgroundColor(++number);
        QList<CoImageListItem> items;
        for (const QString &prefix : category.prefixes) {
            // This is a copy, so sorting and filling in the items leaves the table untouched.
            // Sorting is by key within one prefix; the prefixes themselves keep the category's
            // order. Files whose prefix no category lists do not appear.
            QList<CoImageListItem> run = table.value(prefix);
            std::sort(run.begin(), run.end(),
                      [](const CoImageListItem &a, const CoImageListItem &b) { return a.key < b.key; });
            for (CoImageListItem &item : run) {
                item.name = displayName(item.key);
                item.color = color;
                item.userData = userData;
            }
            items += run;
        }
        // A category without files still adds its empty group, so groups and categories correspond
        // one to one.
        groups.append(CoImageListGroup(QString(), items));
    }
    // A folder without categories still offers "none".
    if (groups.isEmpty())
        groups.append(CoImageListGroup());
    // "none" goes in front of the first category's items rather than into a group of its own.
    groups.first().items.prepend(CoImageListItem(QString(), noneName, QString(), titleBackgroundColor(0), userData));
    return groups;
}

void EditorFilmContentListWidget::loadData()
{
    list()->setData(loadGroups(
        CoResource::path(mResourceFolder), [this](const QString &key) { return displayName(key); }, tr("none"),
        entryData()));
}

// ---- the action ----

ActionProperty EditorFilmContentListWidget::startProperty(bool useSelectedPath)
{
    // The title is used twice: in the action name shown as "tab > title", and as "name", which
    // onProcessFinished reads back to label the preview.
    const QString title = list()->fileDisplayName();
    ActionProperty property(mAction, QVariantMap());
    property.startTime();
    property.setActionName(name() + QStringLiteral(" > ") + title);
    property.set(QStringLiteral("mode"), mMode);
    property.set(QStringLiteral("name"), title);
    // The selected path and the list's current path are separate values, and the caller picks
    // which one the action carries.
    property.set(QStringLiteral("path"), useSelectedPath ? list()->selectedFilePath() : list()->filePath());
    return property;
}

// Without useTransform an identity transform is stored, so the key is present either way. Opacity
// and stretch are written regardless, stretch as false when there is no box.
void EditorFilmContentListWidget::addPlacement(ActionProperty &property, bool useTransform)
{
    property.set(QStringLiteral("transform"), useTransform ? transform() : QTransform());
    property.set(QStringLiteral("opacity"), mAmountSlider->value());
    property.set(QStringLiteral("stretch"), mStretchBox && mStretchBox->isChecked());
}

// Counterpart of addPlacement. A missing or foreign "transform" becomes the identity, while a
// missing "opacity" reads as 0 and a missing "stretch" as unchecked.
void EditorFilmContentListWidget::restorePlacement(const ActionProperty &actionProperty)
{
    const QVariant stored = actionProperty.value(QStringLiteral("transform"));
    setTransform(stored.canConvert<QTransform>() ? stored.value<QTransform>() : QTransform());
    mAmountSlider->setValue(actionProperty.value(QStringLiteral("opacity")).toInt());
    if (mStretchBox)
        mStretchBox->setChecked(actionProperty.value(QStringLiteral("stretch")).toBool());
}

// ---- previews ----

void EditorFilmContentListWidget::runTask()
{
    filterProcessor()->processImage(mFilmWorker, image(), makeProperty(previewsTransform(), false), 0, 0, 100);
}

// This hook and the three after it share one path: whatever changed, runTask reads the current
// state afresh, so nothing about the change has to be passed on.
void EditorFilmContentListWidget::renderEntered()
{
    requestTask();
}

void EditorFilmContentListWidget::renderSelection()
{
    requestTask();
}

void EditorFilmContentListWidget::renderTransform()
{
    requestTask();
}

void EditorFilmContentListWidget::onValueChanged()
{
    requestTask();
}

void EditorFilmContentListWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    // Another tab's result is not this tab's run.
    if (actionProperty.action() != mAction)
        return;
    // A run that failed, or that comes back after leave(), shows nothing.
    if (!isClosing() && !image.isNull())
        setPreviewImage(image, actionProperty.value(QStringLiteral("name")).toString());
    // Reached for this tab's own runs even when the image is null or the tab is closing, so a
    // failed run is also reported as finished. Results of another action have returned above
    // without it.
    taskFinished();
}
