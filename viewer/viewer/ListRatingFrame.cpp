/*
 * Draws the six rating rows and turns them into a bit mask, and wraps them in a small dialog. A
 * click on a box or its star picture ends in onCheckBoxClicked, which emits the whole mask rather
 * than the changed row. The dialog listens to that signal to decide whether Ok is enabled. Setting
 * a mask from code takes a silent path, so whoever does it must update what depends on the mask.
 */
#include "ListRatingFrame.h"

#include "CoIconButton.h"
#include "CoResource.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

ListRatingFrame::ListRatingFrame(QWidget *parent) : QFrame(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setColumnStretch(2, 1);
    const QString unlit = QStringLiteral("common_metadata_rating_nor.png");
    const QString lit = QStringLiteral("common_metadata_rating_sel.png");
    for (int r = 0; r < RowCount; ++r) {
        auto *box = new QCheckBox(this);
        connect(box, &QCheckBox::clicked, this, &ListRatingFrame::onCheckBoxClicked);
        auto *stars = new CoClickableLabel(this);
        stars->setPixmap(starsPixmap(unlit, lit, r));
        // Passing the click on to the box toggles it and makes it emit clicked, so picture and box
        // share one path.
        connect(stars, &CoClickableLabel::clicked, box, &QCheckBox::click);
        auto *count = new QLabel(this);
        count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(box, r, 0);
        grid->addWidget(stars, r, 1);
        grid->addWidget(count, r, 2);
        mCheckBoxes << box;
        mStarLabels << stars;
        mCountLabels << count;
    }
}

QPixmap ListRatingFrame::starsPixmap(const QString &unlitImage, const QString &litImage, int lit)
{
    const QImage unlitStar(CoResource::themePath(unlitImage));
    const QImage litStar(CoResource::themePath(litImage));
    const int w = unlitStar.width();
    const int h = unlitStar.height();
    // A theme image that is missing or unreadable has no size; the row then shows a null pixmap
    // instead of painting on an empty image.
    if (w < 1 || h < 1)
        return QPixmap();
    QImage image(5 * w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // With lit = 3, positions 0, 1 and 2 get the lit star and 3 and 4 the unlit one.
        for (int i = 0; i < 5; ++i)
            painter.drawImage(QRect(i * w, 0, w, h), lit > i ? litStar : unlitStar);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(unlitStar.devicePixelRatio());
    return pixmap;
}

int ListRatingFrame::ratingMask() const
{
    int mask = 0;
    // Rows 0 and 3 checked give 1 + 8 = 9.
    for (int r = 0; r < mCheckBoxes.size(); ++r) {
        if (mCheckBoxes.at(r)->isChecked())
            mask |= 1 << r;
    }
    return mask;
}

void ListRatingFrame::setRatingMask(int mask)
{
    for (int r = 0; r < mCheckBoxes.size(); ++r) {
        const QSignalBlocker blocker(mCheckBoxes.at(r));
        mCheckBoxes.at(r)->setChecked(mask & (1 << r));
    }
}

void ListRatingFrame::setCounterMap(const QMap<int, int> &counters)
{
    // Row 3 reads key 103.
    for (int r = 0; r < mCountLabels.size(); ++r)
        mCountLabels.at(r)->setText(QStringLiteral("  (%1)").arg(counters.value(CounterKeyBase + r, 0)));
}

void ListRatingFrame::onCheckBoxClicked()
{
    emit changed(ratingMask());
}

ListRatingFilterDialog::ListRatingFilterDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("filtering/filter") + QStringLiteral(" > ") + tr("metadata/rating"));
    auto *layout = new QVBoxLayout(this);
    mFrame = new ListRatingFrame(this);
    layout->addWidget(mFrame);
    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    layout->addWidget(mButtons);
    connect(mButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mFrame, &ListRatingFrame::changed, this, &ListRatingFilterDialog::onRatingChanged);
    // No row is checked yet, so this starts the dialog with Ok disabled.
    onRatingChanged();
}

int ListRatingFilterDialog::ratingMask() const
{
    return mFrame->ratingMask();
}

void ListRatingFilterDialog::setRatingMask(int mask)
{
    mFrame->setRatingMask(mask);
    // The frame emits nothing for a mask set from code, so Ok is updated by hand.
    onRatingChanged();
}

void ListRatingFilterDialog::setCounterMap(const QMap<int, int> &counters)
{
    mFrame->setCounterMap(counters);
}

void ListRatingFilterDialog::onRatingChanged()
{
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(mFrame->ratingMask() != 0);
}
