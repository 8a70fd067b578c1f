/*
 * Builds a two-row pane of labels and icon fields and fills it from whatever setFile(), setFiles()
 * or clear() was called last. mShowing records whether a file or a selection is on display, so
 * that a new default string replaces the name only on a cleared pane. Each of the three calls also
 * passes its state to the owned dialog, whose navigation and edit signals are sent on as the
 * pane's own. Mouse presses on the camera fields are turned away by the event filter, climb to the
 * pane, and are matched there by global position.
 */
#include "ImageInfoView.h"

#include "CoElidedLabel.h"
#include "CoIconButton.h"
#include "FS.h"
#include "IMGInfoHolder.h"
#include "ImageInfoDialog.h"
#include "ImageInfoFrame.h"
#include "ListRatingFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// The index is the field's column, and setFile() fills its texts by the same index, so both lists
// must keep one order.
const char *const kCameraIcons[ImageInfoView::CameraFieldCount] = {
    "viewer_exif_model",        "viewer_exif_shutter_speed", "viewer_exif_aperture",
    "viewer_exif_iso",          "viewer_exif_focal_length",  "viewer_exif_exposure"};

} // namespace

ImageInfoView::ImageInfoView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("imageInfoView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *firstRow = new QFrame(this);
    firstRow->setObjectName(QStringLiteral("rowFrame"));
    firstRow->setProperty("_first", true);
    auto *firstGrid = new QGridLayout(firstRow);
    firstGrid->setContentsMargins(0, 0, 0, 0);
    firstGrid->setSpacing(0);
    firstGrid->setColumnStretch(0, 1);
    mNameLabel = new CoElidedLabel(firstRow);
    mNameLabel->setTextElideMode(Qt::ElideMiddle);
    // The Ignored policy keeps a long file name from widening the pane: the label takes what the
    // stretched column 0 has left and elides the rest.
    mNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mNameLabel->setProperty("_minSize", true);
    firstGrid->addWidget(mNameLabel, 0, 0);

    mDetailsFrame = new QFrame(firstRow);
    auto *details = new QHBoxLayout(mDetailsFrame);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(0);
    mRatingLabel = new QLabel(mDetailsFrame);
    mPixelSizeLabel = new QLabel(mDetailsFrame);
    mDurationLabel = new QLabel(mDetailsFrame);
    mFileSizeLabel = new QLabel(mDetailsFrame);
    mTimeLabel = new QLabel(mDetailsFrame);
    details->addWidget(_separator(mDetailsFrame));
    details->addWidget(mRatingLabel);
    details->addWidget(_separator(mDetailsFrame));
    details->addWidget(mPixelSizeLabel);
    // The three separators kept in members each stand right after the label they belong to, so
    // hiding the two together leaves no doubled line in the row.
    details->addWidget(mSizeSeparator = _separator(mDetailsFrame));
    details->addWidget(mDurationLabel);
    details->addWidget(mDurationSeparator = _separator(mDetailsFrame));
    details->addWidget(mFileSizeLabel);
    details->addWidget(mFileSizeSeparator = _separator(mDetailsFrame));
    details->addWidget(mTimeLabel);
    firstGrid->addWidget(mDetailsFrame, 0, 1);
    layout->addWidget(firstRow);

    mCameraFrame = new QFrame(this);
    mCameraFrame->setObjectName(QStringLiteral("rowFrame"));
    mCameraFrame->setProperty("_last", true);
    auto *cameraGrid = new QGridLayout(mCameraFrame);
    cameraGrid->setContentsMargins(0, 0, 0, 0);
    cameraGrid->setSpacing(0);
    cameraGrid->setColumnStretch(0, 1);
    for (int column = 0; column < CameraFieldCount; ++column) {
        auto *field = new CoIconButton(QString::fromLatin1(kCameraIcons[column]), mCameraFrame);
        field->setIconModeExtra(CoIconButton::extraNoHoverPressed);
        field->setProperty("_minSize", true);
        if (column == 0)
            field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Presses on the fields have to pass through eventFilter(), or a field could take one
        // before the pane sees it.
        field->installEventFilter(this);
        cameraGrid->addWidget(field, 0, column);
        mCameraFields << field;
    }
    layout->addWidget(mCameraFrame);

    // clearAll() leaves the stars alone, so they get their first pixmap here.
    setRatingLabel(0);
    // window() is evaluated now: the dialog is given the top-level window the pane belongs to
    // during construction, or the pane itself when it has no parent.
    mDialog = new ImageInfoDialog(window());
    mDialog->setEditMetaEnabled(true);
    mDialog->setDialogVisible(false);
    mDialog->setDialogEnabled(false);
    connect(mDialog, &ImageInfoDialog::navigate, this, &ImageInfoView::navigate);
    connect(mDialog, &ImageInfoDialog::editMetaRequested, this, &ImageInfoView::editMetaRequested);
    mShowing = false;
    clearAll();
    mNameLabel->setText(mDefaultString);
    mDialog->clear();
}

// Separators are listed in the order they are created, so the constructor has to create them from
// left to right for separators() to keep its promised order.
QFrame *ImageInfoView::_separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("vline"));
    line->setFrameShape(QFrame::VLine);
    mSeparators << line;
    return line;
}

// Blanks both rows but leaves mShowing, the stars and the dialog to the caller. The old stars go
// out of sight with the hidden details row.
void ImageInfoView::clearAll()
{
    for (QLabel *label : {static_cast<QLabel *>(mNameLabel), mPixelSizeLabel, mDurationLabel, mFileSizeLabel,
                          mTimeLabel})
        label->clear();
    mDetailsFrame->hide();
    for (CoIconButton *field : qAsConst(mCameraFields))
        field->setText(QStringLiteral("-"));
    mCameraFrame->setEnabled(false);
}

void ImageInfoView::clear()
{
    mShowing = false;
    clearAll();
    mNameLabel->setText(mDefaultString);
    mDialog->clear();
}

void ImageInfoView::setDefaultString(const QString &text)
{
    // While a file or a selection is shown the text is only stored; the next clear() brings it up.
    mDefaultString = text;
    if (!mShowing)
        clear();
}

void ImageInfoView::setFile(const IMG::InfoHolder &info)
{
    mShowing = true;
    mDetailsFrame->hide();
    mNameLabel->setText(FS::displayText(info.fileName()));

    // Label and separator appear or vanish as a pair. For a still picture with no duration the row
    // reads stars, pixel size, file size, time, with one line between neighbours.
    auto showField = [](QLabel *label, QFrame *separator, const QString &text, bool present) {
        label->setText(present ? text : QString());
        label->setVisible(present);
        separator->setVisible(present);
    };
    const QSize size = info.imageSize();
    showField(mPixelSizeLabel, mSizeSeparator, info.imageSizeString(), size.width() >= 1 && size.height() >= 1);
    showField(mDurationLabel, mDurationSeparator, info.durationString(), info.duration() >= 1);
    showField(mFileSizeLabel, mFileSizeSeparator, info.fileSizeString(false), info.fileSize() >= 1);
    mTimeLabel->setText(info.modifiedTimeString());
    mTimeLabel->show();
    // clearAll() may have hidden the row earlier, so it is shown again once its labels are set.
    mDetailsFrame->show();

    const IMG::Exif &exif = info.exif();
    // Slot 3 starts empty because the ISO text is accepted only when its tag is present and has a
    // display value; otherwise the field falls back to the dash.
    QString texts[CameraFieldCount] = {exif.model(),
                                       exif.displayValue(IMG::Exif::TagExposureTime),
                                       exif.displayValue(IMG::Exif::TagFStop),
                                       QString(),
                                       exif.displayValue(IMG::Exif::TagFocalLength),
                                       exif.displayValue(IMG::Exif::TagExposureBias)};
    const IMG::ExifTag iso = exif.tag(IMG::Exif::TagIso);
    if (iso.present && !iso.displayValue.isEmpty())
        texts[3] = iso.displayValue;
    bool anyText = false;
    for (int column = 0; column < CameraFieldCount; ++column) {
        anyText = anyText || !texts[column].isEmpty();
        mCameraFields.at(column)->setText(texts[column].isEmpty() ? QStringLiteral("-") : texts[column]);
    }
    // The fields are enabled or disabled together: with only the camera model known all six are
    // enabled and five show a dash, and with nothing known all six are disabled.
    for (CoIconButton *field : qAsConst(mCameraFields))
        field->setEnabled(anyText);
    // The camera line stays enabled, so that a press on it still asks for the menu.
    mCameraFrame->setEnabled(true);
    // A rating that does not convert to a number counts as 0, which also replaces the stars of the
    // file shown before.
    setRatingLabel(exif.tag(IMG::Exif::TagRating).value.toInt());
    mDialog->setFile(info);
}

// With a count of 0 or less the name stays empty rather than showing the default string, and
// mShowing is set all the same. The details row stays hidden, since its values describe a single
// file.
void ImageInfoView::setFiles(int count, qint64 totalSize)
{
    mShowing = true;
    clearAll();
    if (count > 0)
        mNameLabel->setText(tr("file/numberoffiles") + QStringLiteral(": %1   ").arg(count) + tr("file/totalsize")
                            + QStringLiteral(": %1").arg(ImageInfoFrame::totalSizeText(totalSize)));
    mDialog->setFiles(count, totalSize);
}

void ImageInfoView::setDialogAlignment(QWidget *anchor, const QPoint &pt)
{
    mDialog->setAnchorWidget(anchor, pt);
}

void ImageInfoView::setDialogNavigationEnabled(bool enabled)
{
    mDialog->setNavigationEnabled(enabled);
}

void ImageInfoView::setDialogEnabled(bool enabled)
{
    mDialog->setDialogEnabled(enabled);
}

void ImageInfoView::setDialogVisible(bool visible)
{
    mDialog->setDialogVisible(visible);
}

void ImageInfoView::toggleDialog()
{
    mDialog->toggleDialog();
}

void ImageInfoView::setRatingLabel(int rating)
{
    mRatingLabel->setPixmap(ListRatingFrame::starsPixmap(QStringLiteral("viewer_metadata_rating_nor.png"),
                                                         QStringLiteral("viewer_metadata_rating_sel.png"), rating));
}

bool ImageInfoView::eventFilter(QObject *watched, QEvent *event)
{
    // A press on a camera field is not the field's: it goes on to the pane.
    if (event->type() == QEvent::MouseButtonPress && mCameraFields.contains(static_cast<CoIconButton *>(watched))) {
        // Returning true keeps the press from the field, and the ignored state makes Qt offer it
        // to the parents in turn, first the camera frame and then this pane.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ImageInfoView::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The press may have started in a nested child, so the global position is mapped into each
        // target and compared with that target's own rectangle. The base class gets the event in
        // either case.
        const QPoint global = static_cast<QMouseEvent *>(event)->screenPos().toPoint();
        if (mRatingLabel->rect().contains(mRatingLabel->mapFromGlobal(global))
            || mCameraFrame->rect().contains(mCameraFrame->mapFromGlobal(global)))
            emit metaMenuRequested(global);
    }
    return QFrame::event(event);
}
