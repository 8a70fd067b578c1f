/*
 * Lets the user choose a paper, an amount and a base level, and starts a filter run after each
 * change. mPapers is filled once from the resource folder, and its order is also the order of the
 * box's items, so the box index serves directly as an index into mPapers. onSourceImagePrepared
 * restores the starting values with signals blocked and then calls onValueChanged once.
 * makeProperty reads the current values from the controls, so they hold the only copy of the
 * settings.
 */
#include "EditorPropertyPaper.h"

#include "CoResource.h"
#include "CoSliderBox.h"
#include "FilterPaperWorker.h"
#include "WheelEventEater.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

EditorPropertyPaper::EditorPropertyPaper(EditorArea *area)
    : EditorAdjustWidget(area)
    , mPaperBox(new QComboBox(this))
    , mAmountSlider(new CoSliderBox(CoSliderBox::Integer, this))
    , mBaseSlider(new CoSliderBox(CoSliderBox::Integer, this))
    , mPaperWorker(new FilterPaperWorker)
{
    setWorker(mPaperWorker);
    WheelEventEater::instance()->addComboBox(mPaperBox);
    contentLayout()->addWidget(mPaperBox);
    // The box is still empty here; onSourceImagePrepared fills it with its signals blocked.
    connect(mPaperBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyPaper::onValueChanged);
    const struct
    {
        CoSliderBox *box;
        const char *prefix;
        int minimum;
        int maximum;
    } sliders[] = {{mAmountSlider, "amount", 1, 100}, {mBaseSlider, "filter/base", 0, 255}};
    for (const auto &s : sliders) {
        s.box->setSliderType(CoSlider::Bar);
        s.box->setPrefix(tr(s.prefix));
        s.box->setRange(s.minimum, s.maximum);
        s.box->setTracking(false);
        connect(s.box, &CoSliderBox::valueChanged, this, &EditorPropertyPaper::onValueChanged);
        contentLayout()->addWidget(s.box);
    }
    CoSliderBox::adjustGroupLayout({mAmountSlider, mBaseSlider});
    // Compare with its split toggle across the row, then cancel and apply.
    addCompareButton(CompareSplitWide);
    addStandardButtons(0);
    setMaskEnabled(true, 0);
}

QVector<ResourceImageEntry> EditorPropertyPaper::listPapers(const QString &folder)
{
    QVector<ResourceImageEntry> papers;
    const QFileInfoList files = CoResource::filesBelow(folder, {QStringLiteral("*.jpg"), QStringLiteral("*.png")});
    for (const QFileInfo &file : files) {
        ResourceImageEntry entry;
        // Lower case makes the sort below independent of the case of file names.
        entry.name = file.completeBaseName().toLower();
        entry.path = file.filePath();
        // The last dash counts: "Old-Linen-128.jpg" becomes "old-linen-128" and gives base 128. A
        // name without a dash keeps the entry's default base.
        const int dash = entry.name.lastIndexOf(QLatin1Char('-'));
        // A suffix that is no number reads 0; the worker treats that as 1.
        if (dash >= 0)
            entry.base = entry.name.mid(dash + 1).toInt(nullptr, 10);
        papers.append(entry);
    }
    // Sorting must be finished before the box is filled, because box rows and mPapers share their
    // indices.
    std::sort(papers.begin(), papers.end(),
              [](const ResourceImageEntry &a, const ResourceImageEntry &b) { return a.name < b.name; });
    return papers;
}

bool EditorPropertyPaper::loadPaperList()
{
    // An empty list counts as not read yet, so a folder that gave no papers is looked at again on
    // the next entering.
    if (!mPapers.isEmpty())
        return false;
    mPapers = listPapers(CoResource::path(FilterPaperWorker::paperRoot()));
    return true;
}

void EditorPropertyPaper::onSourceImagePrepared()
{
    {
        // Each blocker lives only in its own block. Without them, setting the amount, filling the
        // box and choosing its first row could each start a run before the others are in place.
        const QSignalBlocker blocker(mAmountSlider);
        mAmountSlider->setValue(20);
    }
    {
        const QSignalBlocker blocker(mPaperBox);
        if (loadPaperList()) {
            mPaperBox->clear();
            for (const ResourceImageEntry &paper : qAsConst(mPapers))
                mPaperBox->addItem(paper.name);
            mPaperBox->setMaxVisibleItems(qMax(1, mPapers.size()));
        }
        // On an empty box the index stays -1, which updatePaperInfo and makeProperty both check
        // for.
        mPaperBox->setCurrentIndex(0);
    }
    // The box was silent while the paper was chosen, so its base level has to be fetched by hand
    // before the single run.
    updatePaperInfo();
    onValueChanged();
}

void EditorPropertyPaper::updatePaperInfo()
{
    const int index = mPaperBox->currentIndex();
    if (index < 0 || index >= mPapers.size())
        return;
    // Keeps the new base from starting a run of its own; both callers start one right afterwards.
    const QSignalBlocker blocker(mBaseSlider);
    mBaseSlider->setValue(mPapers.at(index).base);
}

void EditorPropertyPaper::onValueChanged()
{
    // Choosing a paper replaces a base the user set by hand with the paper's own. Moving a slider
    // must not do that, hence the test of the sender.
    if (sender() == mPaperBox)
        updatePaperInfo();
    runOnSource();
}

ActionProperty EditorPropertyPaper::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/paper"));
    property.set(QStringLiteral("amount"), mAmountSlider->value());
    property.set(QStringLiteral("base"), mBaseSlider->value());
    const int index = mPaperBox->currentIndex();
    // Without a valid choice the path is sent empty, so the property still carries all its keys.
    property.set(QStringLiteral("path"),
                 index >= 0 && index < mPapers.size() ? mPapers.at(index).path : QString());
    return property;
}
