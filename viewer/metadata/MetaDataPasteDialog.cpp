/*
 * Shows the metadata on the clipboard beside that of the chosen files and lets the user check the
 * fields to paste. exec() reads the clipboard, then has a worker on another thread read the files;
 * the result comes back to onLoadFinished(), which ends that thread and shows the first file. The
 * table model holds the file's values, the pasted values and the checked fields as maps keyed by
 * field id, and the delegate wraps the texts and dims the value that does not take effect. The
 * check boxes own the choice: onCheckBoxClicked() copies it to the model, and parameters() reads
 * it for the caller.
 */
#include "MetaDataPasteDialog.h"

#include "CoElidedLabel.h"
#include "CoIconButton.h"
#include "CoScrollArea.h"
#include "CoWaitingWidget.h"
#include "IMGExif.h"
#include "MimeUtils.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace metapaste {

// Keys of the entry made for each file: the worker writes them and showItem() reads them.
const QString kPath = QStringLiteral("path");
const QString kData = QStringLiteral("data");

// The three columns: field name, the file's own value, the value pasted.
constexpr int kColumnCount = 3;
// Text inset of a cell on every side.
constexpr int kCellMargin = 3;

// The table of the fields and their values for the file shown.
class _Model : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The rows are fixed here for the life of the model, in the order of the ids; later only the
    // maps behind the cells change.
    _Model(const QList<QString> &ids, QObject *parent)
        : QAbstractItemModel(parent)
    {
        for (const QString &id : ids)
            mRows << qMakePair(id, IMG::Exif::nameOfId(id));
    }

    // The setters only store their map. The view learns of it through emitDataChanged(), which the
    // caller has to call afterwards.
    void setOriginal(const QVariantMap &map) { mOriginal = map; }
    void setPaste(const QVariantMap &map) { mPaste = map; }
    void setChecked(const QVariantMap &map) { mChecked = map; }

    // The table is flat: an index carries just row and column, and a valid parent has no children.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || row < 0 || row >= mRows.size() || column < 0 || column >= kColumnCount)
            return QModelIndex();
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex &) const override { return QModelIndex(); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : mRows.size();
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return kColumnCount; }
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override
    {
        return !parent.isValid() && !mRows.isEmpty();
    }
    bool insertRows(int, int, const QModelIndex & = QModelIndex()) override { return false; }
    bool removeRows(int, int, const QModelIndex & = QModelIndex()) override { return false; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= mRows.size())
            return QVariant();
        const QString &id = mRows.at(index.row()).first;
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0:
                return mRows.at(index.row()).second;
            case 1:
                return mOriginal.value(id);
            case 2:
                return mPaste.value(id);
            default:
                return QVariant();
            }
        }
        // Whether the cell holds the value that takes effect.
        if (role == Qt::UserRole) {
            // Only the presence of the id in the map counts, not the value stored with it. For a
            // checked field column 1 answers false and column 2 true; for an unchecked one it is
            // the other way round.
            switch (index.column()) {
            case 0:
                return true;
            case 1:
                return !mChecked.contains(id);
            case 2:
                return mChecked.contains(id);
            default:
                return QVariant();
            }
        }
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal)
            return QAbstractItemModel::headerData(section, orientation, role);
        if (role != Qt::DisplayRole)
            return QVariant();
        switch (section) {
        case 0:
            return QCoreApplication::translate("MetaDataPasteDialog", "file/name");
        case 1:
            return QCoreApplication::translate("MetaDataPasteDialog", "original");
        case 2:
            return QCoreApplication::translate("MetaDataPasteDialog", "filecopy/paste");
        default:
            return QVariant();
        }
    }

public Q_SLOTS:
    // One signal covers the whole table, since a new file or a new choice may alter any row.
    void emitDataChanged()
    {
        const int last = qMax(0, mRows.size() - 1);
        Q_EMIT dataChanged(createIndex(0, 0), createIndex(last, kColumnCount - 1));
    }

private:
    QList<QPair<QString, QString>> mRows;
    QVariantMap mOriginal;
    QVariantMap mPaste;
    QVariantMap mChecked;
};

// Wrapped, top-aligned cell texts; the value that does not take effect is drawn
// half transparent. Row heights follow the column widths last stored.
class _Delegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // sizeHint() works with these widths, so they have to be stored before the view asks for new
    // row heights.
    void setColumnWidth(int column, int width) { mWidths.insert(column, width); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        panel.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // The style draws just the background and the selection; the text follows below with its
        // own colour, font and wrapping.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

        QString text = index.data(Qt::DisplayRole).toString();
        QFont font = option.font;
        // An empty value gets a bracketed placeholder in italics, so that it cannot be taken for a
        // text of the file.
        if (text.isEmpty()) {
            text = QStringLiteral("(") + QCoreApplication::translate("MetaDataPasteDialog", "status/empty")
                + QStringLiteral(")");
            font.setItalic(true);
        }
        const bool selected = option.state & QStyle::State_Selected;
        QColor color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // The field name in column 0 is never dimmed. In the other columns the model's user role
        // tells which value takes effect.
        if (index.column() > 0 && !index.data(Qt::UserRole).toBool())
            color.setAlpha(128);
        painter->save();
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRectF(option.rect.adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin)), text,
                          textOption());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The text gets the column less the margin on both sides, as in paint(): a column of 160
        // leaves 160 - 6 = 154. A width not stored yet counts as 0 and is raised to 1, so the
        // layout never gets a negative one.
        const int width = qMax(1, mWidths.value(index.column(), 0) - 2 * kCellMargin);
        const QString text = index.data(Qt::DisplayRole).toString();
        int height = 0;
        // QTextLayout does not break a line at "\n" by itself, so each part is laid out alone and
        // the heights are added up.
        for (const QString &part : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(part, option.font);
            layout.setTextOption(textOption());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                height += int(line.height());
            }
            layout.endLayout();
        }
        return QSize(width, height + 2 * kCellMargin);
    }

private:
    // Used for both measuring and drawing. If the two wrapped differently, texts would be cut off
    // or leave gaps. A word wider than the column is broken inside.
    static QTextOption textOption()
    {
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }

    QHash<int, int> mWidths;
};

namespace {

// Reads the offered fields of each file on its own thread, as display texts.
class MetaDataLoadWorker : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Runs on the worker's thread through a queued signal, so it must not touch the dialog or its
    // widgets; all results leave by signals.
    void load(QList<QString> pathList, QList<QString> exifIdList)
    {
        // Ids without a key are dropped once here instead of for every file.
        QList<QPair<QString, int>> fields;
        for (const QString &id : qAsConst(exifIdList)) {
            const int key = IMG::Exif::keyOfId(id);
            if (key >= 0)
                fields << qMakePair(id, key);
        }
        QVariantList list;
        const int n = pathList.size();
        int reported = 0;
        for (int i = 0; i < n; ++i) {
            const QString &path = pathList.at(i);
            const IMG::Exif exif(path);
            QVariantMap data;
            for (const auto &field : qAsConst(fields))
                data.insert(field.first, exif.displayValue(field.second));
            // Each file gets an entry, in the order of the paths, so positions in the result match
            // those in the list passed in.
            list << QVariantMap{{kPath, path}, {kData, data}};
            // The product is formed in 64 bits so that it cannot overflow for long lists. Three
            // files report 33, 66 and 100; with 1000 files the value changes at every tenth file
            // only, which keeps the number of queued signals at 100 or less.
            const int progress = int(qint64(i + 1) * 100 / n);
            if (progress != reported) {
                reported = progress;
                Q_EMIT progressChanged(progress);
            }
        }
        // Also sent for an empty list: the dialog stays locked under its overlay until this signal
        // arrives.
        Q_EMIT loadFinished(list);
    }

Q_SIGNALS:
    void progressChanged(int progress);
    void loadFinished(QVariantList list);
};

} // namespace

} // namespace metapaste

// The ids are worked out on the first call and kept from then on. Their order is that of the check
// boxes and of the table rows.
const QList<QString> &MetaDataPasteDialog::fieldIds()
{
    static const QList<QString> ids = [] {
        // Camera and times first, then the people, the texts, the exposure and the
        // lens; the raw variants, orientation, sizes and resolution are not offered.
        static const int keys[] = {IMG::Exif::TagMake,
                                   IMG::Exif::TagModel,
                                   IMG::Exif::TagSoftware,
                                   IMG::Exif::TagDateTimeOriginal,
                                   IMG::Exif::TagDateTimeDigitized,
                                   IMG::Exif::TagDateTimeModified,
                                   IMG::Exif::TagArtist,
                                   IMG::Exif::TagCopyright,
                                   IMG::Exif::TagImageDescription,
                                   IMG::Exif::TagUserComment,
                                   IMG::Exif::TagComment,
                                   IMG::Exif::TagRating,
                                   IMG::Exif::TagKeywords,
                                   IMG::Exif::TagFStop,
                                   IMG::Exif::TagAperture,
                                   IMG::Exif::TagMaxAperture,
                                   IMG::Exif::TagFocalLength,
                                   IMG::Exif::TagSubjectDistance,
                                   IMG::Exif::TagShutterSpeed,
                                   IMG::Exif::TagExposureTime,
                                   IMG::Exif::TagExposureBias,
                                   IMG::Exif::TagIso,
                                   IMG::Exif::TagWhiteBalance,
                                   IMG::Exif::TagMeteringMode,
                                   IMG::Exif::TagFlash,
                                   IMG::Exif::TagLightSource,
                                   IMG::Exif::TagExposureProgram,
                                   IMG::Exif::TagExposureIndex,
                                   IMG::Exif::TagExposureMode,
                                   IMG::Exif::TagDigitalZoom,
                                   IMG::Exif::TagFocalLength35mm,
                                   IMG::Exif::TagColorSpace,
                                   IMG::Exif::TagLensMake,
                                   IMG::Exif::TagLensModel,
                                   IMG::Exif::TagLensSpecification,
                                   IMG::Exif::TagGps};
        QList<QString> list;
        for (int key : keys)
            list << IMG::Exif::idOfKey(key);
        return list;
    }();
    return ids;
}

MetaDataPasteDialog::MetaDataPasteDialog(QWidget *parent)
    : MetaDataLoadDialog(parent)
    , mClipboard(std::make_unique<IMG::Exif>())
    , mIds(fieldIds())
{
    setWindowTitle(tr("metadata/paste"));
    setMinimumSize(960, 585);
    auto *column = new QVBoxLayout(this);

    auto *upper = new QHBoxLayout;
    upper->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new CoScrollArea(Qt::Vertical, this);
    scroll->setObjectName(QStringLiteral("fields"));
    auto *boxes = new QFrame(scroll);
    auto *boxColumn = new QVBoxLayout(boxes);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(1);
    for (const QString &id : qAsConst(mIds)) {
        auto *box = new QCheckBox(IMG::Exif::nameOfId(id), boxes);
        box->setObjectName(id);
        box->setChecked(true);
        // clicked, unlike toggled, is not emitted by setChecked(). Code that sets many boxes
        // therefore causes no update for each of them, but has to call onCheckBoxClicked() itself
        // afterwards.
        connect(box, &QCheckBox::clicked, this, &MetaDataPasteDialog::onCheckBoxClicked);
        boxColumn->addWidget(box);
        mCheckBoxes.insert(id, box);
    }
    boxColumn->addStretch();
    scroll->setWidget(boxes);
    upper->addWidget(scroll, 0);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(1, 1);
    // All these buttons share one slot, which tells them apart by pointer.
    auto newButton = [this](const char *name, const QString &text) {
        auto *button = new CoIconButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        connect(button, &CoIconButton::clicked, this, &MetaDataPasteDialog::onButtonClicked);
        return button;
    };
    mPrevious = newButton("previous", QStringLiteral("\u25C0"));
    mName = new CoElidedLabel(this);
    mName->setObjectName(QStringLiteral("fileName"));
    mName->setTextElideMode(Qt::ElideMiddle);
    mCounter = new QLabel(this);
    mCounter->setObjectName(QStringLiteral("counter"));
    mCounter->setAlignment(Qt::AlignCenter);
    mNext = newButton("next", QStringLiteral("\u25B6"));
    grid->addWidget(mPrevious, 0, 0);
    grid->addWidget(mName, 0, 1);
    grid->addWidget(mCounter, 0, 2);
    grid->addWidget(mNext, 0, 3);

    mTree = new QTreeView(this);
    mTree->setObjectName(QStringLiteral("table"));
    mTree->setIndentation(0);
    mTree->setRootIsDecorated(false);
    mTree->setAlternatingRowColors(true);
    mTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mTree->header()->setStretchLastSection(true);
    mTree->header()->setSectionsMovable(false);
    mModel = new metapaste::_Model(mIds, this);
    mDelegate = new metapaste::_Delegate(this);
    mTree->setModel(mModel);
    mTree->setItemDelegate(mDelegate);
    // The tree's own resize events are needed as well as the header's signal; eventFilter() picks
    // them out.
    mTree->installEventFilter(this);
    connect(mTree->header(), &QHeaderView::sectionResized, this, &MetaDataPasteDialog::onSectionResize);
    grid->addWidget(mTree, 1, 0, 1, 4);
    upper->addLayout(grid, 1);
    column->addLayout(upper, 1);

    auto *lower = new QHBoxLayout;
    lower->setContentsMargins(0, 0, 0, 0);
    mCheckAll = newButton("checkAll", tr("cmd/checkall"));
    mCheckNone = newButton("checkNone", tr("cmd/checknone"));
    // They act on the whole list: drawn as push buttons, not as bare captions.
    mCheckAll->setProperty("_style", QStringLiteral("button"));
    mCheckNone->setProperty("_style", QStringLiteral("button"));
    lower->addWidget(mCheckAll);
    lower->addWidget(mCheckNone);
    lower->addStretch();
    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(mButtons, &QDialogButtonBox::accepted, this, &MetaDataPasteDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &MetaDataPasteDialog::reject);
    lower->addWidget(mButtons);
    column->addLayout(lower);

    // The overlay was made by the base constructor, before the widgets above, and would lie
    // beneath them without this.
    waitingWidget()->raise();
    // Each start() sets the 300 ms running again, so a drag that resizes a column many times leads
    // to one new layout, after it has come to rest.
    mRowHeightTimer = new QTimer(this);
    mRowHeightTimer->setObjectName(QStringLiteral("rowHeightTimer"));
    mRowHeightTimer->setInterval(300);
    mRowHeightTimer->setSingleShot(true);
    connect(mRowHeightTimer, &QTimer::timeout, this, &MetaDataPasteDialog::onTimeout);
}

// Defined here, where IMG::Exif is a complete type, as the smart pointer needs in order to delete
// it.
MetaDataPasteDialog::~MetaDataPasteDialog() = default;

int MetaDataPasteDialog::exec(const QList<QString> &files)
{
    mFiles.clear();
    // The list type has to be known to the meta-object system by this name, or the request could
    // not be queued to the other thread.
    qRegisterMetaType<QList<QString>>("QList<QString>");
    // Every call makes a new worker. The earlier one is deleted along with its thread, which also
    // drops its connections, so a request reaches only the current worker.
    auto *worker = new metapaste::MetaDataLoadWorker;
    connect(worker, &metapaste::MetaDataLoadWorker::progressChanged, this, &MetaDataPasteDialog::onProgressChanged);
    connect(this, &MetaDataPasteDialog::loadRequested, worker, &metapaste::MetaDataLoadWorker::load);
    connect(worker, &metapaste::MetaDataLoadWorker::loadFinished, this, &MetaDataPasteDialog::onLoadFinished);
    startWorker(worker);
    mButtons->button(QDialogButtonBox::Ok)->setText(files.size() > 1 ? tr("applyall") : tr("apply"));

    // Read on the GUI thread, before the load starts: the clipboard belongs to it.
    mClipboard->readMem(MimeUtils::exifDataImage());
    // The table gets display texts, while parameters() later takes the raw values from the same
    // clipboard object.
    QVariantMap paste;
    for (const QString &id : qAsConst(mIds)) {
        const int key = IMG::Exif::keyOfId(id);
        if (key >= 0)
            paste.insert(id, mClipboard->displayValue(key));
    }
    mModel->setPaste(paste);
    mModel->emitDataChanged();
    // The row heights are renewed right away, which makes a pending delayed update pointless.
    mRowHeightTimer->stop();
    updateItemSize();
    // A field the clipboard lacks starts unchecked.
    for (auto it = mCheckBoxes.cbegin(); it != mCheckBoxes.cend(); ++it)
        it.value()->setChecked(!paste.value(it.key()).toString().isEmpty());

    // The request goes out last, when the table and the boxes are set up. The answer is queued to
    // this thread and is handled once the event loop of QDialog::exec() runs.
    Q_EMIT loadRequested(files, mIds);
    return QDialog::exec();
}

// The result holds an entry for each checked field, keyed by id, with the clipboard's raw value
// instead of the text shown. Unchecked fields are left out altogether, so a missing key means that
// the field was not chosen.
QVariantMap MetaDataPasteDialog::parameters() const
{
    QVariantMap map;
    for (auto it = mCheckBoxes.cbegin(); it != mCheckBoxes.cend(); ++it) {
        const int key = IMG::Exif::keyOfId(it.key());
        if (key >= 0 && it.value()->isChecked())
            map.insert(it.key(), mClipboard->value(key));
    }
    return map;
}

bool MetaDataPasteDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still passed on, so the tree handles its resize as usual.
    if (watched == mTree && event->type() == QEvent::Resize)
        mRowHeightTimer->start();
    return MetaDataLoadDialog::eventFilter(watched, event);
}

void MetaDataPasteDialog::onLoadFinished(QVariantList list)
{
    // The thread can go now: the list is held here by value and does not depend on the worker.
    Q_EMIT workerFinished();
    mFiles = list;
    // Once the overlay is hidden, isLoading() should turn false and the dialog can be left again.
    waitingWidget()->hideWaiting();
    QHeaderView *header = mTree->header();
    header->resizeSection(0, 160);
    // The two value columns share what the name column leaves. Taking the second width as the rest
    // loses no pixel: 701 splits into 350 and 351.
    const int w = header->sectionSize(1) + header->sectionSize(2);
    header->resizeSection(1, w / 2);
    header->resizeSection(2, w - w / 2);
    mIndex = 0;
    showItem();
    // The boxes were set in exec() without a clicked signal, so the model and the OK button take
    // over their state here.
    onCheckBoxClicked();
}

void MetaDataPasteDialog::showItem()
{
    // With no files there is nothing to show, and the labels and buttons stay as they are.
    if (mIndex < 0 || mIndex >= mFiles.size())
        return;
    const QVariantMap entry = mFiles.at(mIndex).toMap();
    mName->setText(QFileInfo(entry.value(metapaste::kPath).toString()).fileName());
    mCounter->setText(QStringLiteral("%1/%2").arg(mIndex + 1).arg(mFiles.size()));
    mPrevious->setEnabled(mIndex > 0);
    mNext->setEnabled(mIndex + 1 < mFiles.size());
    mModel->setOriginal(entry.value(metapaste::kData).toMap());
    mModel->emitDataChanged();
    // Column resizes just made, as in onLoadFinished(), have started the timer; the direct update
    // below replaces that run.
    mRowHeightTimer->stop();
    updateItemSize();
}

// Besides answering clicks, this is called directly after boxes were set by code. It rebuilds the
// whole set of checked ids from the boxes, so it does not matter which of them changed.
void MetaDataPasteDialog::onCheckBoxClicked()
{
    QVariantMap checked;
    for (auto it = mCheckBoxes.cbegin(); it != mCheckBoxes.cend(); ++it)
        if (it.value()->isChecked() && IMG::Exif::keyOfId(it.key()) >= 0)
            checked.insert(it.key(), true);
    mModel->setChecked(checked);
    mModel->emitDataChanged();
    // With no field checked there is nothing to paste, so the dialog can then only be cancelled.
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(!checked.isEmpty());
}

void MetaDataPasteDialog::onButtonClicked()
{
    auto *button = qobject_cast<CoIconButton *>(sender());
    if (!button)
        return;
    if (button == mPrevious) {
        if (mIndex > 0) {
            --mIndex;
            showItem();
        }
    } else if (button == mNext) {
        if (mIndex + 1 < mFiles.size()) {
            ++mIndex;
            showItem();
        }
    } else if (button == mCheckAll || button == mCheckNone) {
        // The boxes change silently, and the single call below brings the table and the OK button
        // up to date for all of them.
        for (QCheckBox *box : qAsConst(mCheckBoxes))
            box->setChecked(button == mCheckAll);
        onCheckBoxClicked();
    }
}

void MetaDataPasteDialog::onSectionResize(int, int, int)
{
    mRowHeightTimer->start();
}

void MetaDataPasteDialog::onTimeout()
{
    updateItemSize();
}

void MetaDataPasteDialog::updateItemSize()
{
    // The widths go to the delegate before the signal, because the view's new layout asks
    // sizeHint(), which wraps the texts to the stored widths.
    QHeaderView *header = mTree->header();
    for (int c = 0; c < metapaste::kColumnCount; ++c)
        mDelegate->setColumnWidth(c, header->sectionSize(c));
    // The view answers any change of a size hint by laying out every row again
    // (queued, once per signal): one signal covers all cells.
    if (mModel->rowCount() > 0)
        Q_EMIT mDelegate->sizeHintChanged(mModel->index(0, 0));
}

#include "MetaDataPasteDialog.moc"
