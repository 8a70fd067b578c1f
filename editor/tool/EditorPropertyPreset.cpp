/*
 * Builds a chain of filter steps and shows its result. mItems holds the steps in running order,
 * and makeProperty turns them into the "filterList" that is both run and saved. An accepted
 * sub-widget, a choice in the option menu and a loaded file change the chain and then call
 * updateImage, which runs it again from the source image; onFilterFinished keeps the result in
 * mCurrentImage, which apply hands on. Steps are edited in other tools' widgets, opened over this
 * panel with a map naming the tool and the entry, and that map comes back in
 * onSubPropertyWidgetClosed.
 */
#include "EditorPropertyPreset.h"

#include "CoFileChooser.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSaveFailure.h"
#include "CoScrollArea.h"
#include "CoStandardPaths.h"
#include "CoToast.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyPresetItem.h"
#include "FS.h"
#include "Filter3DlutWorker.h"
#include "FilterPresetWorker.h"
#include "FilterProcessor.h"
#include "ProjectManager.h"
#include "SaveUtils.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const QString kFilterList = QStringLiteral("filterList");
const QString kPresetType = QStringLiteral("PRESET");
const QString kJsonFilter = QStringLiteral("JSON (*.json)");
const QString kColorId = QStringLiteral("Color");
const char *const kPropertyId = "_propertyId";

// The default blocks in QMenu::exec until the user chooses. A replacement can return one of the
// menu's actions without showing it.
EditorPropertyPreset::MenuRunner &menuRunner()
{
    static EditorPropertyPreset::MenuRunner runner = [](QMenu *menu, const QPoint &position) {
        return menu->exec(position);
    };
    return runner;
}

// The address travels as a plain void pointer and owns nothing; null stands for an entry still to
// be added. It may outlive the entry, so it is checked against mItems before use.
QVariant itemAddress(EditorPropertyPresetItem *item)
{
    return QVariant::fromValue(static_cast<void *>(item));
}

void toast(QWidget *widget, const QString &text)
{
    CoToast::showMessage(CoToast::centerOfWidget(widget), text, true, 0);
}

} // namespace

void EditorPropertyPreset::setMenuRunner(MenuRunner runner)
{
    menuRunner() = runner ? std::move(runner)
                          : MenuRunner([](QMenu *menu, const QPoint &position) { return menu->exec(position); });
}

EditorPropertyPreset::EditorPropertyPreset(EditorArea *area)
    : EditorPropertyWidget(area)
    , mListFrame(new QWidget(this))
    , mItemsLayout(new QVBoxLayout)
    , mManager(new Filter3DlutManagerWorker)
    , mAddButton(new CoIconButton(this))
    , mOpenButton(new CoIconButton(this))
    , mSaveButton(new CoIconButton(this))
{
    auto *listLayout = new QVBoxLayout(mListFrame);
    listLayout->setContentsMargins(0, 0, 0, 0);
    mItemsLayout->setContentsMargins(0, 0, 0, 0);
    mItemsLayout->setSpacing(2);
    // The entries have a layout of their own, apart from the add button, so that an index in
    // mItems is also the index in mItemsLayout.
    listLayout->addLayout(mItemsLayout);
    mAddButton->setText(tr("add"));
    listLayout->addWidget(mAddButton);
    contentLayout()->addWidget(mListFrame);
    // The panel's content takes the width its controls ask for; the entries follow
    // the visible width instead, so that their option buttons line up at the edge.
    scrollArea()->viewport()->installEventFilter(this);

    auto *fileButtons = new QHBoxLayout;
    fileButtons->setContentsMargins(0, 0, 0, 0);
    fileButtons->setSpacing(4);
    mOpenButton->setText(tr("editor/open"));
    mSaveButton->setText(tr("save"));
    fileButtons->addWidget(mOpenButton);
    fileButtons->addWidget(mSaveButton);
    addCustomButton(fileButtons);

    addCompareButton(CompareSplitWide);
    addCancelButton();
    addApplyButton(QString());

    for (QAbstractButton *button : {static_cast<QAbstractButton *>(mAddButton), static_cast<QAbstractButton *>(mOpenButton),
                                    static_cast<QAbstractButton *>(mSaveButton), cancelButton(), applyButton()}) {
        if (auto *icon = qobject_cast<CoIconButton *>(button))
            connect(icon, &CoIconButton::clicked, this, &EditorPropertyPreset::onButtonClicked);
    }

    // The chain's steps: every tool whose worker is registered, in table order.
    // The panel's runs start by dropping the steps' caches, on the thread that runs
    // them, since a cached stage is keyed by parameters and size, not pixels.
    mManager->setResetWorkersOnRun(true);
    FilterPresetWorker::addToolWorkers(*mManager);
    // One name per tool, also for those without a worker, so that an index into tools() fits
    // mTools as well.
    for (const FilterPresetTool &tool : FilterPresetWorker::tools())
        mTools << qMakePair(tool.id, tr(qPrintable(tool.titleKey)));
    adoptWorker(mManager);
    setMaskEnabled(false, 0);
}

EditorPropertyPreset::~EditorPropertyPreset() = default;

void EditorPropertyPreset::enter()
{
    EditorPropertyWidget::enter();
    prepareSourceImage(false, QSize(-1, -1));
}

void EditorPropertyPreset::leave()
{
    // The chain lasts only while the panel is open. Opening a tool over it does not come here, as
    // the box hides the panel without leaving it.
    removeAllItems();
    mCurrentImage = QImage();
    EditorPropertyWidget::leave();
}

void EditorPropertyPreset::onSourceImagePrepared()
{
    // The unfiltered source is the result until a run finishes, so applying before any run hands
    // it on unchanged.
    mCurrentImage = sourceImage();
    setPreviewImage(mCurrentImage);
}

ActionProperty EditorPropertyPreset::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/preset"));
    QVariantList chain;
    for (EditorPropertyPresetItem *item : qAsConst(mItems)) {
        const QVariantMap parameters = item->actionProperty().parameters();
        QVariantMap entry{{QStringLiteral("id"), item->id()}, {QStringLiteral("parameters"), parameters}};
        // The colour tool keeps its own one-step chain; the preset holds that step.
        if (item->id() == kColorId) {
            // With parameters {filterList: [{id: A, parameters: P}]} the entry becomes {id: A,
            // parameters: P}; an empty inner list keeps the wrapped form.
            const QVariantList inner = parameters.value(kFilterList).toList();
            if (!inner.isEmpty())
                entry = inner.first().toMap();
        }
        chain << entry;
    }
    property.set(kFilterList, chain);
    return property;
}

void EditorPropertyPreset::updateImage()
{
    // Runs from the source, not from mCurrentImage, which already contains the earlier steps and
    // would get them twice.
    runFilter(sourceImage(), makeProperty(false));
}

void EditorPropertyPreset::onFilterStarted(const QImage &image, ActionProperty property, bool)
{
    filterProcessor()->processImage(mManager, image, property, 0, 0, 100);
}

void EditorPropertyPreset::onFilterFinished(const QImage &image, ActionProperty &property, int)
{
    property.set(QStringLiteral("_presetStartIndex"), QVariant());
    // The list is a bare pointer inside the property; null keeps later readers of the property
    // from following it.
    property.set(QStringLiteral("_presetImagePtrList"), QVariant::fromValue(static_cast<void *>(nullptr)));
    // A run without a result leaves the last picture in place for the preview and for apply.
    if (!image.isNull()) {
        mCurrentImage = image;
        setPreviewImage(image);
    }
    // Reached for a null image too, so that a task without a result still ends.
    if (isTaskRun(property))
        taskFinished();
}

bool EditorPropertyPreset::eventFilter(QObject *object, QEvent *event)
{
    if (object == scrollArea()->viewport() && event->type() == QEvent::Resize)
        mListFrame->setMinimumWidth(static_cast<QResizeEvent *>(event)->size().width());
    return EditorPropertyWidget::eventFilter(object, event);
}

void EditorPropertyPreset::onButtonClicked()
{
    // Apply starts no run of its own: it hands on the result of the last one finished.
    const QObject *button = sender();
    if (button == mAddButton)
        _showPopup();
    else if (button == mOpenButton)
        _load();
    else if (button == mSaveButton)
        _save();
    else if (button == cancelButton())
        hidePropertyWidget();
    else if (button == applyButton())
        finishPropertyWidget(mCurrentImage);
}

void EditorPropertyPreset::_showPopup()
{
    auto *popup = new CoPopup(window(), Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonEnabled(false);
    popup->setContentWidget(createPopupContentWidget());
    popup->setAnchorWidget(mAddButton, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    mPopup = popup;
    popup->show();
}

QWidget *EditorPropertyPreset::createPopupContentWidget()
{
    auto *frame = new QFrame;
    auto *layout = new QVBoxLayout(frame);
    layout->setSpacing(4);
    const QVector<FilterPresetTool> &tools = FilterPresetWorker::tools();
    for (int i = 0; i < tools.size(); ++i) {
        const FilterPresetTool &tool = tools.at(i);
        // A tool needs both a worker to run its step and a property widget to edit it.
        if (!mManager->getWorker(tool.id) || !EditorPropertyFactory::contains(tool.id))
            continue;
        auto *button = new CoIconButton(frame);
        button->setText(mTools.at(i).second);
        button->setProperty(kPropertyId, tool.id);
        connect(button, &CoIconButton::clicked, this, &EditorPropertyPreset::onPopupButtonClicked);
        layout->addWidget(button);
    }
    return frame;
}

void EditorPropertyPreset::onPopupButtonClicked()
{
    auto *widget = qobject_cast<QWidget *>(sender());
    if (!widget)
        return;
    // Closing only schedules the popup's deletion, so the button can still be read below.
    if (auto *popup = qobject_cast<CoPopup *>(widget->window()))
        popup->close();
    const QString id = widget->property(kPropertyId).toString();
    if (id.isEmpty())
        return;
    // A new step goes at the end of the chain, so its tool works on the chain's result so far.
    showSubPropertyWidget(id, mCurrentImage, ActionProperty(),
                          QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("item"), itemAddress(nullptr)}});
}

void EditorPropertyPreset::onFilterItemClicked()
{
    auto *item = qobject_cast<EditorPropertyPresetItem *>(sender());
    if (!item || !mItems.contains(item))
        return;
    // Starts from the source, because mCurrentImage already contains this step's effect.
    showSubPropertyWidget(item->id(), sourceImage(), item->actionProperty(),
                          QVariantMap{{QStringLiteral("id"), item->id()}, {QStringLiteral("item"), itemAddress(item)}});
}

void EditorPropertyPreset::onSubPropertyWidgetClosed(EditorPropertyWidget *, bool accepted,
                                                     const ActionProperty &property, const QVariant &data)
{
    if (!accepted) {
        // The tool may have left its own preview behind; this brings back the chain's result.
        setPreviewImage(mCurrentImage);
        return;
    }
    const QVariantMap map = data.toMap();
    auto *item = static_cast<EditorPropertyPresetItem *>(map.value(QStringLiteral("item")).value<void *>());
    // The contains() test compares addresses and does not follow them, so it works even for an
    // entry already deleted.
    if (item) {
        // Only an entry that is still in the chain is replaced.
        if (!mItems.contains(item))
            return;
        item->setActionProperty(property);
    } else {
        addItem(map.value(QStringLiteral("id")).toString(), property);
    }
    updateImage();
}

// Adds without running the chain; callers run updateImage once afterwards, so a file with five
// entries costs one run, not five.
void EditorPropertyPreset::addItem(const QString &id, const ActionProperty &property)
{
    auto *item = new EditorPropertyPresetItem;
    item->setId(id);
    item->setActionProperty(property);
    mItemsLayout->addWidget(item);
    mItems.append(item);
    connect(item, &CoIconButton::clicked, this, &EditorPropertyPreset::onFilterItemClicked);
    connect(item, &EditorPropertyPresetItem::optionClicked, this, &EditorPropertyPreset::onFilterItemOptionClicked);
}

void EditorPropertyPreset::onFilterItemOptionClicked()
{
    auto *item = qobject_cast<EditorPropertyPresetItem *>(sender());
    // An entry already taken out but not yet deleted gives -1.
    const int index = mItems.indexOf(item);
    if (index < 0)
        return;
    QMenu menu(this);
    QAction *up = menu.addAction(QStringLiteral("Up"));
    up->setData(QStringLiteral("up"));
    up->setEnabled(index > 0);
    QAction *down = menu.addAction(QStringLiteral("Down"));
    down->setData(QStringLiteral("down"));
    down->setEnabled(index < mItems.size() - 1);
    QAction *remove = menu.addAction(QStringLiteral("Delete"));
    remove->setData(QStringLiteral("delete"));
    // Lines up the right edges: an entry 260 wide and a menu 90 wide put the menu 170 from the
    // entry's left, at its lower edge.
    const QPoint position = item->mapToGlobal(QPoint(item->width() - menu.sizeHint().width(), item->height()));
    QAction *chosen = menuRunner()(&menu, position);
    if (!chosen || !chosen->isEnabled())
        return;
    const QString choice = chosen->data().toString();
    // The menu ran its own event loop: the entry may have gone meanwhile.
    const int now = mItems.indexOf(item);
    if (now < 0)
        return;
    if (choice == QLatin1String("up") || choice == QLatin1String("down")) {
        const int to = choice == QLatin1String("up") ? now - 1 : now + 1;
        if (to < 0 || to >= mItems.size())
            return;
        // Both the list and the layout take the target index as it is after removal: in A, B, C,
        // moving A down goes to index 1 and gives B, A, C.
        mItems.move(now, to);
        mItemsLayout->removeWidget(item);
        mItemsLayout->insertWidget(to, item);
        updateImage();
    } else if (choice == QLatin1String("delete")) {
        mItems.removeAt(now);
        _takeItem(item);
        updateImage();
    }
}

void EditorPropertyPreset::_takeItem(EditorPropertyPresetItem *item)
{
    mItemsLayout->removeWidget(item);
    item->hide();
    // The deletion waits for the event loop, because the entry may be the sender of the signal
    // being handled.
    item->deleteLater();
}

// Does not run the chain: leave() needs no result, and _load() runs it after adding the new
// entries.
void EditorPropertyPreset::removeAllItems()
{
    for (int i = mItems.size() - 1; i >= 0; --i)
        _takeItem(mItems.at(i));
    mItems.clear();
}

void EditorPropertyPreset::_save()
{
    // A name typed without ".json" gets it, and an existing file is replaced only
    // when the user agrees.
    SaveUtils::SaveDialogRequest request;
    request.parent = this;
    request.path = CoStandardPaths::home();
    request.filter = kJsonFilter;
    request.selectedFilter = kJsonFilter;
    request.defaultSuffix = QStringLiteral("json");
    const QString path = SaveUtils::getSaveFileName(request);
    if (path.isEmpty())
        return;
    ProjectManager manager;
    // Forgets an earlier write failure, so that the error text below speaks of this save.
    FS::clearWriteFailure();
    // _load() asks for the same type name and reads the same list key, so the two must change
    // together.
    const bool saved = manager.save(path, kPresetType, 1, makeProperty(false).parameters());
    toast(this, saved ? QStringLiteral("save ok") : CoSaveFailure::failureText(path, QStringLiteral("save error")));
}

void EditorPropertyPreset::_load()
{
    const QString path =
        CoFileChooser::getOpenFileName(this, QString(), CoStandardPaths::home() + QStringLiteral("/*.*"), kJsonFilter);
    if (path.isEmpty())
        return;
    ProjectManager manager;
    int version = 0;
    QVariantMap data;
    QVariantList chain;
    // A chain too long to be a user's preset is refused as a whole.
    if (!manager.load(path, kPresetType, version, data)
        || !FilterPresetWorker::boundedChain(data.value(kFilterList).toList(), chain)) {
        toast(this, QStringLiteral("load error"));
        return;
    }
    // Comes after the checks, so a refused file leaves the present chain as it was.
    removeAllItems();
    for (const QVariant &element : qAsConst(chain)) {
        const QVariantMap entry = element.toMap();
        ActionProperty property;
        property.mergeParameters(entry.value(QStringLiteral("parameters")).toMap());
        addItem(entry.value(QStringLiteral("id")).toString(), property);
    }
    updateImage();
    toast(this, QStringLiteral("load ok"));
}

// The initialiser enters the row during static initialisation; the variable itself is not read.
// With no required worker, the row is always usable.
[[maybe_unused]] static const bool registeredPreset =
    EditorPropertyFactory::add<EditorPropertyPreset>(QStringLiteral("Preset"), QStringLiteral("filter/preset"));
