/*
 * Turns the summary of one image, or the count and size of a selection, into rows of a two-column
 * tree, drawn by a delegate that works out its own row heights. The three section rows are created
 * once in the constructor and stay; setFile and setFiles first call clear to empty them, then add
 * rows and finish with updateColumnSize. That call, repeated when the view is resized, gives the
 * delegate the width left for values and makes the view lay out its rows again. mPath and mInfo
 * keep what the edit and copy buttons work on.
 */
#include "ImageInfoFrame.h"

#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoStringUtil.h"
#include "MimeUtils.h"
#include "ViewerServices.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Metadata edits that write fields.
constexpr int kWriteFieldsKind = 3;
// Pixels around the text of a cell. sizeHint reserves this space and paint insets by it, so both
// have to count it the same way or text gets cut off.
constexpr int kPadding = 3;

} // namespace

ImageInfoFrame_Model::ImageInfoFrame_Model(QObject *parent) : QStandardItemModel(0, 2, parent)
{
}

ImageInfoFrame_Delegate::ImageInfoFrame_Delegate(QObject *parent) : QStyledItemDelegate(parent)
{
    // sizeHint measures with this font and paint sets it for text cells, so wrapped lines break
    // where they were measured.
    mFont.setPixelSize(12);
}

// Only stores the values. The view does not notice the change by itself, which is why
// updateColumnSize emits layoutChanged afterwards.
void ImageInfoFrame_Delegate::setColumnWidth(int column, int width)
{
    mWrapColumn = column;
    mWrapWidth = width;
}

QSize ImageInfoFrame_Delegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QFontMetrics metrics(mFont);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Cells outside the wrap column take one line at their natural width; resizeColumnToContents
    // relies on this to fit the label column.
    if (index.column() != mWrapColumn)
        return QSize(metrics.horizontalAdvance(text) + 2 * kPadding, metrics.height() + 2 * kPadding);
    const QVariant image = index.data(Qt::UserRole);
    // An image row holds the text line, the image at full height and three paddings: above the
    // text, between the two and below the image. A text height of 15 and an image height of 120
    // give 15 + 120 + 9 = 144.
    if (image.canConvert<QImage>())
        return QSize(metrics.horizontalAdvance(text) + 2 * kPadding,
                     metrics.height() + image.value<QImage>().height() + 3 * kPadding);

    QTextOption option(Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // At least 1, because the wrap width starts at 0 and may be tiny in a narrow view; 0 would
    // otherwise give -6.
    const qreal lineWidth = qMax(mWrapWidth - 2 * kPadding, 1);
    int height = 0;
    // QTextLayout lays out a single paragraph and does not break at '\n', so each part is measured
    // on its own and the heights are added up. An empty part still yields one line, so blank lines
    // keep their height.
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (const QString &part : parts) {
        QTextLayout layout(part, mFont);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line is filled, and its height known, only once its width is set, so this has to
            // come before height().
            line.setLineWidth(lineWidth);
            height += int(line.height());
        }
        layout.endLayout();
    }
    return QSize(mWrapWidth, height + 2 * kPadding);
}

void ImageInfoFrame_Delegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The style draws just the cell's panel, with the selection; the text and image are painted by
    // hand below.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const QRect r = option.rect;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(mFont);
    const QVariant imageValue = index.data(Qt::UserRole);
    // Keeps the pen, font and render hint set below from carrying over to the next cell.
    painter->save();
    if (imageValue.canConvert<QImage>()) {
        const QImage image = imageValue.value<QImage>();
        // drawText with a point takes the baseline, not the top, hence the added ascent: a cell at
        // y 100 with an ascent of 12 draws at 115.
        painter->drawText(QPoint(r.x() + kPadding, r.y() + metrics.ascent() + kPadding), text);
        // Fits the image into the space sizeHint reserved below the text, keeping its proportions.
        // A 160 x 120 image in a cell 86 wide has 80 pixels across and is drawn as 80 x 60.
        const QSize size = image.size().scaled(r.width() - 2 * kPadding, r.height() - metrics.height() - 3 * kPadding,
                                               Qt::KeepAspectRatio);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRect(QPoint(r.x() + kPadding, r.y() + metrics.height() + 2 * kPadding), size), image);
    } else {
        const bool selected = option.state & QStyle::State_Selected;
        // Taking the Active colours whatever the window's state keeps the text from changing
        // colour when the window is inactive.
        painter->setPen(option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(mFont);
        QTextOption textOption(Qt::AlignTop);
        // Has to match the wrap mode in sizeHint, or the text would need a different number of
        // lines than the row has room for.
        textOption.setWrapMode(index.column() == mWrapColumn ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                             : QTextOption::NoWrap);
        painter->drawText(QRectF(r.x() + kPadding, r.y() + kPadding, r.width() - 2 * kPadding,
                                 r.height() - 2 * kPadding),
                          text, textOption);
    }
    painter->restore();
}

ImageInfoFrame::ImageInfoFrame(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setMinimumSize(480, 600);

    mModel = new ImageInfoFrame_Model(this);
    mDelegate = new ImageInfoFrame_Delegate(this);
    mView = new QTreeView(this);
    mView->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The filter sits on the view, not on its viewport, so the width it reports includes the
    // scroll bar; updateColumnSize takes that off.
    mView->installEventFilter(this);
    mView->setAlternatingRowColors(true);
    mView->setTextElideMode(Qt::ElideNone);
    mView->setWordWrap(true);
    // Wrapped values and images give rows of different heights, so the view must ask for each
    // row's size.
    mView->setUniformRowHeights(false);
    mView->header()->setStretchLastSection(true);
    mView->header()->hide();
    mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mView->setRootIsDecorated(false);
    mView->setStyleSheet(QStringLiteral("QTreeView::item { padding: 2px; }"));
    mView->setModel(mModel);
    mView->setItemDelegate(mDelegate);
    // The rows are added in enum order, so a Section value is also the row number that
    // _setSectionText, _addRow and clear use. Adding a section means extending the enum and these
    // loops together.
    for (int section = FileSection; section <= ColorProfileSection; ++section) {
        auto *item = new QStandardItem;
        item->setEditable(false);
        mModel->appendRow(item);
    }
    _setSectionText(FileSection, tr("file/title"));
    mView->expandToDepth(0);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto *bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(0, 0, 0, 0);
    mBackButton = new CoIconButton(QStringLiteral("nav_backward"), bottom);
    mBackButton->setObjectName(QStringLiteral("backButton"));
    mForwardButton = new CoIconButton(QStringLiteral("nav_forward"), bottom);
    mForwardButton->setObjectName(QStringLiteral("forwardButton"));
    // Hidden until setNavigationEnabled shows them; the edit button likewise waits for
    // setEditMetaEnabled. Whether the edit button can be clicked is a separate state, set by
    // setFile and setFiles.
    for (CoIconButton *button : {mBackButton, mForwardButton}) {
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->hide();
    }
    mEditButton = new CoIconButton(bottom);
    mEditButton->setObjectName(QStringLiteral("editButton"));
    mEditButton->setText(tr("metadata/edit"));
    mEditButton->hide();
    mCopyButton = new CoIconButton(bottom);
    mCopyButton->setObjectName(QStringLiteral("copyButton"));
    mCopyButton->setText(tr("clipboard/copytoclipboard"));
    bar->addWidget(mBackButton);
    bar->addWidget(mForwardButton);
    bar->addStretch();
    bar->addWidget(mEditButton);
    bar->addWidget(mCopyButton);
    for (CoIconButton *button : {mBackButton, mForwardButton, mEditButton, mCopyButton})
        connect(button, &CoIconButton::clicked, this, &ImageInfoFrame::onButtonClicked);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mView, 1);
    layout->addWidget(bottom);
}

QString ImageInfoFrame::totalSizeText(qint64 totalSize)
{
    if (totalSize == 0)
        return QStringLiteral("0");
    // The byte count is written with the digit grouping of the program's language: 1536 bytes end
    // in "(1,536)" in English.
    return QStringLiteral("%1 (%2)").arg(CoStringUtil::sizeToString(totalSize),
                                         QLocale(CoLanguage::lang()).toString(totalSize));
}

void ImageInfoFrame::_setSectionText(int section, const QString &text)
{
    mModel->item(section)->setText(text);
}

void ImageInfoFrame::_addRow(int section, const QString &label, const QString &value, const QImage &image)
{
    // Texts from files stay plain text: the delegate draws them as they are.
    auto *labelItem = new QStandardItem(label);
    auto *valueItem = new QStandardItem(value);
    labelItem->setEditable(false);
    valueItem->setEditable(false);
    // Without an image the role stays unset, and the delegate takes the cell for plain text.
    if (!image.isNull())
        valueItem->setData(image, Qt::UserRole);
    // The model owns both items from here on; clear deletes them by removing the rows.
    mModel->item(section)->appendRow({labelItem, valueItem});
}

void ImageInfoFrame::_addEmptyRow(int section)
{
    _addRow(section, QStringLiteral("(%1)").arg(tr("status/empty")), QString());
}

// Removes the rows below the sections but not the section rows themselves. The path is emptied as
// well, so setFile has to call this before it sets the new one.
void ImageInfoFrame::clear()
{
    for (int section = FileSection; section <= ColorProfileSection; ++section) {
        QStandardItem *item = mModel->item(section);
        item->removeRows(0, item->rowCount());
    }
    mPath.clear();
}

bool ImageInfoFrame::_isEditable() const
{
    if (mPath.isEmpty())
        return false;
    // The edit request needs the batch service that writes metadata and the dialog
    // that edits it.
    ViewerBatchService *batch = ViewerServices::batchService();
    if (!batch || !ViewerServices::metadataService())
        return false;
    // Cuts the path down to the file name for either kind of slash, so that a dot in a folder name
    // is not taken for an extension: "C:\a.b\readme" gives "readme", which has no dot and is not
    // editable.
    const QString name = QString(mPath).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot + 1);
    // A name ending in a dot has an empty extension and is refused before the service is asked.
    return !extension.isEmpty() && batch->isSupportedExtension(kWriteFieldsKind, extension);
}

void ImageInfoFrame::setFile(const IMG::InfoHolder &info)
{
    clear();
    // All titles are set again because setFiles blanks two of them.
    _setSectionText(FileSection, tr("file/title"));
    _setSectionText(MetadataSection, tr("metadata/title"));
    _setSectionText(ColorProfileSection, tr("iccprofile/title"));
    mInfo = info;
    // If the folder or the name is missing, the path stays empty from clear and the file counts as
    // not editable.
    if (!info.filePath().isEmpty() && !info.fileName().isEmpty())
        mPath = info.filePath() + QLatin1Char('/') + info.fileName();
    // Must follow the assignment of mPath, which _isEditable reads.
    mEditButton->setEnabled(_isEditable());
    mCopyButton->setEnabled(true);

    const IMG::InfoSummary summary = info.summary(IMG::InfoHolder::WithThumbnail | IMG::InfoHolder::WithColorProfile);
    for (const auto &line : summary.fileLines)
        _addRow(FileSection, line.first, line.second);
    if (summary.metadataLines.isEmpty()) {
        _addEmptyRow(MetadataSection);
    } else {
        for (const auto &line : summary.metadataLines)
            _addRow(MetadataSection, line.first, line.second);
        if (!summary.thumbnail.isNull())
            _addRow(MetadataSection, tr("viewer/thumbnail"),
                    QStringLiteral("%1 x %2").arg(summary.thumbnailSize.width()).arg(summary.thumbnailSize.height()),
                    summary.thumbnail);
    }
    if (summary.iccLines.isEmpty()) {
        _addEmptyRow(ColorProfileSection);
    } else {
        for (const auto &line : summary.iccLines)
            _addRow(ColorProfileSection, line.first, line.second);
    }
    // Comes after the rows are added, since the label column is sized by their texts and the
    // values get the rest.
    updateColumnSize(mView->width());
}

void ImageInfoFrame::setFiles(int count, qint64 totalSize)
{
    clear();
    // The two sections stay in the model without text, because removing them would break the match
    // between section and row number.
    _setSectionText(MetadataSection, QString());
    _setSectionText(ColorProfileSection, QString());
    mEditButton->setEnabled(false);
    mCopyButton->setEnabled(false);
    mInfo = IMG::InfoHolder();
    _addRow(FileSection, tr("file/numberoffiles"), QString::number(count));
    _addRow(FileSection, tr("file/totalsize"), totalSizeText(totalSize));
    updateColumnSize(mView->width());
}

void ImageInfoFrame::setNavigationEnabled(bool enabled)
{
    mBackButton->setVisible(enabled);
    mForwardButton->setVisible(enabled);
}

void ImageInfoFrame::setEditMetaEnabled(bool enabled)
{
    mEditButton->setVisible(enabled);
}

// Replaces the minimum height set in the constructor; the minimum width stays.
void ImageInfoFrame::adjustMinFrameHeight(int height)
{
    setMinimumHeight(qMin(height, 600));
}

void ImageInfoFrame::updateColumnSize(int width)
{
    mView->resizeColumnToContents(0);
    int reserve = 0;
    // The scroll bar's width is set aside even while the bar is hidden, so its appearing does not
    // narrow the values and wrap them anew. A view 480 wide with a bar of 16 and labels of 150
    // leaves 314.
    if (mView->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        reserve = mView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, mView->verticalScrollBar());
    mDelegate->setColumnWidth(1, width - reserve - mView->columnWidth(0));
    // No data has changed, but the row heights depend on the new width; this signal makes the view
    // ask for them again.
    emit mModel->layoutChanged();
}

bool ImageInfoFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mView && event->type() == QEvent::Resize)
        updateColumnSize(static_cast<QResizeEvent *>(event)->size().width());
    // Not consumed, so the view still handles its own resize.
    return false;
}

// Serves all four buttons and tells them apart by sender. Stepping (-1 back, 1 forward) and
// editing are left to whoever receives the signals; copying is done here from mInfo.
void ImageInfoFrame::onButtonClicked()
{
    QObject *button = sender();
    if (button == mBackButton)
        emit navigate(-1);
    else if (button == mForwardButton)
        emit navigate(1);
    else if (button == mEditButton)
        emit editMetaRequested(mPath);
    else if (button == mCopyButton)
        MimeUtils::copyExifToClipboard(this, mInfo);
}
