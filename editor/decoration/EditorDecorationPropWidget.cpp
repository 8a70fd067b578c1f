/*
 * Switches between three pages that edit one shared image item and keeps that item's decoration
 * mode in step with the chosen tab. User clicks and updateFromItem() both end in
 * onButtonClicked(), which shows the page, sets the mode and passes the selected file between item
 * and page. The pages are refreshed from the item before a tab is clicked, because the click may
 * copy a page's file into the item.
 */
#include "EditorDecorationPropWidget.h"

#include "CoIconButton.h"
#include "EditorBorderPropWidget.h"
#include "EditorFramePropWidget.h"
#include "EditorImageItem.h"
#include "EditorShapePropWidget.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The decoration mode each tab puts in force.
constexpr int kTabModes[] = {3, 2, 1};

} // namespace

EditorDecorationPropWidget::EditorDecorationPropWidget(EditorImageItem *item, GraphicsView *view, QWidget *parent)
    : QWidget(parent)
    , mItem(item)
    , mButtons(new QButtonGroup(this))
    , mStack(new QStackedWidget(this))
    , mFramePage(new EditorFramePropWidget(item, view))
    , mShapePage(new EditorShapePropWidget(item, view))
    , mBorderPage(new EditorBorderPropWidget(item, view))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QString captions[] = {tr("decoration/frames"), tr("decoration/shapes"), tr("decoration/borders")};
    const char *const names[] = {"framesTab", "shapesTab", "bordersTab"};
    // The ids index captions and names here and the pages of mStack later, so the addWidget()
    // calls on the stack below must keep the same order.
    for (int id = FramesTab; id <= BordersTab; ++id) {
        auto *button = new CoIconButton(this);
        button->setObjectName(QLatin1String(names[id]));
        button->setText(captions[id]);
        button->setCheckable(true);
        button->setProperty("_tab", true);
        if (id == FramesTab)
            button->setProperty("_first", true);
        if (id == BordersTab)
            button->setProperty("_last", true);
        row->addWidget(button);
        mButtons->addButton(button, id);
    }
    layout->addLayout(row);
    mStack->addWidget(mFramePage);
    mStack->addWidget(mShapePage);
    mStack->addWidget(mBorderPage);
    layout->addWidget(mStack, 1);

    connect(mButtons, &QButtonGroup::idClicked, this, &EditorDecorationPropWidget::onButtonClicked);
    connect(mFramePage, &EditorFramePropWidget::accepted, this, &EditorDecorationPropWidget::accepted);
    connect(mShapePage, &EditorShapePropWidget::accepted, this, &EditorDecorationPropWidget::accepted);
}

QAbstractButton *EditorDecorationPropWidget::tabButton(int tab) const
{
    return mButtons->button(tab);
}

int EditorDecorationPropWidget::currentTab() const
{
    return mStack->currentIndex();
}

void EditorDecorationPropWidget::load()
{
    if (mLoaded)
        return;
    mLoaded = true;
    mFramePage->load();
    mShapePage->load();
}

void EditorDecorationPropWidget::updateFromItem()
{
    mFramePage->updateFromItem();
    mShapePage->updateFromItem();
    mBorderPage->updateFromItem();
    int tab;
    switch (mItem->decorationMode()) {
    case 3:
        tab = FramesTab;
        break;
    case 2:
        tab = ShapesTab;
        break;
    case 1:
        tab = BordersTab;
        break;
    default:
        // Without a decoration the tab last used stays.
        tab = mButtons->checkedId() == ShapesTab    ? ShapesTab
              : mButtons->checkedId() == BordersTab ? BordersTab
                                                    : FramesTab;
    }
    // click() emits idClicked even for a tab that is already checked, so onButtonClicked() runs
    // each time and sets page and mode again. Without a decoration this puts the kept tab's mode
    // in force, which is 3 at the start, when checkedId() is still -1.
    mButtons->button(tab)->click();
}

void EditorDecorationPropWidget::clearClickStatus()
{
    mFramePage->clearClickStatus();
    mShapePage->clearClickStatus();
}

void EditorDecorationPropWidget::onButtonClicked(int index)
{
    mStack->setCurrentIndex(index);
    // Keeps the index inside kTabModes, which holds one mode for each tab.
    if (index < FramesTab || index > BordersTab)
        return;
    mItem->setDecorationMode(kTabModes[index]);
    if (index == ShapesTab) {
        // A file already selected in the item wins and is handed to the page; without one the item
        // takes the file the page holds. The frames branch follows the same rule.
        const QString selected = mItem->shapeSelectedFile();
        if (!selected.isEmpty())
            mShapePage->setShapeFile(selected);
        else
            mItem->setShapeFile(mShapePage->shapeFile());
    } else if (index == FramesTab) {
        const QString selected = mItem->frameSelectedFile();
        if (!selected.isEmpty())
            mFramePage->setFrameFile(selected);
        else
            mItem->setFrameFile(mFramePage->frameFile());
    }
}
