/*
 * Shows a rating as a row of checkable stars, the rating being the number lit from the left.
 * Loading a map of values lights them, a click on a star or on the clear button sets all of them
 * again and then reports the change, and value() reads the rating back from the buttons. The
 * loaded text and the flag for several values are kept so that isChanged() has something to
 * compare with.
 */
#include "MetaDataEditRatingFrame.h"

#include "CoIconButton.h"

#include <QGridLayout>
#include <QHBoxLayout>

MetaDataEditRatingFrame::MetaDataEditRatingFrame(const QString &title, QWidget *parent)
    : MetaDataEditBaseFrame(title, parent)
{
    mStarRow = new QFrame(this);
    mStarRow->setObjectName(QStringLiteral("stars"));
    auto *row = new QHBoxLayout(mStarRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (int i = 0; i < 5; ++i) {
        auto *star = new CoIconButton(QStringLiteral("common_metadata_rating"), mStarRow);
        star->setObjectName(QStringLiteral("star%1").arg(i + 1));
        star->setCheckable(true);
        star->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0px; margin: 0px;"));
        connect(star, &CoIconButton::clicked, this, &MetaDataEditRatingFrame::onRatingButtonClicked);
        row->addWidget(star);
        mStars << star;
    }
    row->addSpacing(8);
    mClearButton = new CoIconButton(mStarRow);
    mClearButton->setObjectName(QStringLiteral("clear"));
    mClearButton->setText(tr("delete"));
    connect(mClearButton, &CoIconButton::clicked, this, &MetaDataEditRatingFrame::onButtonClicked);
    row->addWidget(mClearButton);
    contentLayout()->addWidget(mStarRow, 0, 0, Qt::AlignLeft);
    setMoreButtonEnabled(false);
}

void MetaDataEditRatingFrame::setDisplayMode(bool single)
{
    MetaDataEditBaseFrame::setDisplayMode(single);
    mClearButton->setVisible(single);
}

bool MetaDataEditRatingFrame::isChanged() const
{
    switch (mode()) {
    case Delete:
        return true;
    // With several values loaded no star is lit, so the stars cannot be compared with one old
    // rating and edit mode itself counts as the change.
    case Edit:
        // A loaded text that is not a number counts as 0.
        return mMultipleValues || rating() != mLoaded.toInt(nullptr, 10);
    default:
        return false;
    }
}

QVariant MetaDataEditRatingFrame::value() const
{
    return rating();
}

int MetaDataEditRatingFrame::rating() const
{
    if (mode() != Edit)
        return 0;
    int count = 0;
    while (count < mStars.size() && mStars.at(count)->isChecked())
        ++count;
    return count;
}

void MetaDataEditRatingFrame::modeChanged(int mode)
{
    mStarRow->setEnabled(mode == Edit);
}

void MetaDataEditRatingFrame::loadData(const QVariantMap &map)
{
    mLoaded.clear();
    mMultipleValues = map.size() > 1;
    // The values are the keys of the map, which runs in key order; the first that is not empty is
    // kept.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!it.key().isEmpty()) {
            mLoaded = it.key();
            break;
        }
    }
    const int loaded = mLoaded.toInt(nullptr, 10);
    // "4" lights four stars; "7", "-1" and "abc" (read as 0) light none.
    const int checked = mMultipleValues || loaded < 1 || loaded > 5 ? 0 : loaded;
    for (int i = 0; i < mStars.size(); ++i)
        mStars.at(i)->setChecked(i < checked);
}

void MetaDataEditRatingFrame::onRatingButtonClicked()
{
    auto *clicked = qobject_cast<CoIconButton *>(sender());
    const int index = mStars.indexOf(clicked);
    if (index < 0)
        return;
    // Clicking star k lights stars 1 to k; a click never takes the rating to 0.
    for (int i = 0; i < mStars.size(); ++i)
        mStars.at(i)->setChecked(i <= index);
    emitChanged();
}

void MetaDataEditRatingFrame::onButtonClicked()
{
    if (sender() != mClearButton)
        return;
    for (CoIconButton *star : qAsConst(mStars))
        star->setChecked(false);
    emitChanged();
}
