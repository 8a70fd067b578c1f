/*
 * Runs the edit dialog from loading to the collected result. exec sets the frames up for one or
 * many files, starts a worker and asks it by signal to load; the worker groups the values of all
 * files by tag id and text and sends them back to onLoadFinished, which hands each frame its
 * share. Each frame's changed signal leads to onUpdateApplyButton, so OK is enabled only while
 * some frame would change something. After acceptance, parameters gathers the values of the
 * changed frames.
 */
#include "MetaDataEditDialog.h"

#include "CoWaitingWidget.h"
#include "IMGExif.h"
#include "MetaDataEditGpsFrame.h"
#include "MetaDataEditRatingFrame.h"
#include "MetaDataEditStringFrame.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kGps = QStringLiteral("gps");
const QString kRating = QStringLiteral("rating");
const QString kCount = QStringLiteral("count");
const QString kData = QStringLiteral("data");

// The fields in the order shown: tag key and editor kind.
const QList<QPair<int, int>> &fieldTable()
{
    static const QList<QPair<int, int>> table{
        {IMG::Exif::TagArtist, 1},   {IMG::Exif::TagCopyright, 1},        {IMG::Exif::TagRating, 3},
        {IMG::Exif::TagKeywords, 1}, {IMG::Exif::TagImageDescription, 2}, {IMG::Exif::TagUserComment, 2},
        {IMG::Exif::TagGps, 4}};
    return table;
}

MetaDataEditBaseFrame *newFrame(int kind, const QString &title)
{
    // The frames get no parent here; adding them to the dialog's layout gives them one. Kind 4 is
    // served by the default branch.
    switch (kind) {
    case 1:
        return new MetaDataEditLineFrame(title);
    case 2:
        return new MetaDataEditTextFrame(title);
    case 3:
        return new MetaDataEditRatingFrame(title);
    default:
        return new MetaDataEditGpsFrame(title);
    }
}

} // namespace

void MetaDataLoadWorker::load(QList<QString> pathList, QList<QString> exifIdList)
{
    QHash<QString, QVariantMap> loaded;
    const int n = pathList.size();
    int reported = 0;
    for (int i = 0; i < n; ++i) {
        const IMG::Exif exif(pathList.at(i));
        for (const QString &id : qAsConst(exifIdList)) {
            const int key = IMG::Exif::keyOfId(id);
            if (key < 0)
                continue;
            QString text;
            QVariant data;
            if (id == kGps) {
                const IMG::ExifGpsTag gps = exif.gpsTag();
                text = gps.toString();
                data = QVariant::fromValue(gps);
            } else if (id == kRating) {
                // The text is a number in any case: a value that does not convert to an int counts
                // as "0", so ratings have no empty text.
                text = QStringLiteral("%1").arg(exif.value(key).toInt());
            } else {
                text = exif.displayValue(key);
            }
            QVariantMap &values = loaded[id];
            // Equal texts share one entry and raise its count: texts "Ann", "Ann" and "" from
            // three files end as "Ann" with count 2 and "" with count 1.
            QVariantMap entry = values.value(text).toMap();
            entry.insert(kCount, entry.value(kCount).toInt() + 1);
            if (id == kGps)
                entry.insert(kData, data);
            values.insert(text, entry);
        }
        // Sent only when the whole percentage moves: 3 files give 33, 66 and 100, while the first
        // of 300 gives 0 and is not reported. The product is made in 64 bits so that a huge list
        // cannot overflow it. With no files the loop, and so the division, is skipped.
        const int progress = int(qint64(i + 1) * 100 / n);
        if (progress != reported) {
            reported = progress;
            Q_EMIT progressChanged(progress);
        }
    }
    QVariantMap map;
    for (auto it = loaded.constBegin(); it != loaded.constEnd(); ++it)
        map.insert(it.key(), it.value());
    Q_EMIT loadFinished(map);
}

MetaDataEditDialog::MetaDataEditDialog(QWidget *parent) : MetaDataLoadDialog(parent)
{
    setWindowTitle(tr("metadata/edit"));
    setMinimumWidth(600);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(6);
    mCountLabel = new QLabel(this);
    mCountLabel->setObjectName(QStringLiteral("count"));
    column->addWidget(mCountLabel);
    for (const auto &field : fieldTable()) {
        const QString id = IMG::Exif::idOfKey(field.first);
        mFields << qMakePair(id, field.second);
        MetaDataEditBaseFrame *frame = newFrame(field.second, IMG::Exif::nameOfId(id));
        frame->setObjectName(id);
        // onUpdateApplyButton uses mButtons, which is created after this loop, so no frame may
        // emit changed() before then.
        connect(frame, &MetaDataEditBaseFrame::changed, this, &MetaDataEditDialog::onUpdateApplyButton);
        column->addWidget(frame);
        mFrames.insert(id, frame);
    }
    // value() gives null for an unknown id, so the table has to hold a tag whose id is "keywords".
    mFrames.value(QStringLiteral("keywords"))->setComment(tr("metadata/multiplevaluescomment"));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(4, 4, 22, 4);
    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(mButtons, &QDialogButtonBox::accepted, this, &MetaDataEditDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &MetaDataEditDialog::reject);
    buttonRow->addWidget(mButtons);
    column->addLayout(buttonRow);
    // The frames were added as later siblings and would otherwise cover the waiting widget.
    waitingWidget()->raise();
}

int MetaDataEditDialog::exec(const QList<QString> &files)
{
    const int n = files.size();
    mCountLabel->setText(tr("file/nfilesselectedfmt").replace(QStringLiteral("%1"), QString::number(n)));
    mCountLabel->setVisible(n != 1);
    for (MetaDataEditBaseFrame *frame : qAsConst(mFrames))
        frame->setDisplayMode(n == 1);
    resize(width(), minimumSizeHint().height());

    // A queued signal copies its arguments, for which Qt must know the list type by this name.
    qRegisterMetaType<QList<QString>>("QList<QString>");
    // No parent, because QObject does not let an object with a parent move to another thread.
    auto *worker = new MetaDataLoadWorker;
    connect(worker, &MetaDataLoadWorker::progressChanged, this, &MetaDataEditDialog::onProgressChanged);
    connect(this, &MetaDataEditDialog::loadRequested, worker, &MetaDataLoadWorker::load);
    connect(worker, &MetaDataLoadWorker::loadFinished, this, &MetaDataEditDialog::onLoadFinished);
    startWorker(worker);
    mButtons->button(QDialogButtonBox::Ok)->setText(n > 1 ? tr("applyall") : tr("apply"));

    QList<QString> ids;
    for (const auto &field : qAsConst(mFields))
        ids << field.first;
    // Sent once the worker is connected and started. Its answer is handled in the event loop that
    // exec() runs next.
    Q_EMIT loadRequested(files, ids);
    return QDialog::exec();
}

QVariantMap MetaDataEditDialog::parameters() const
{
    QVariantMap map;
    // A field left as it is has no key in the map. A deleted one has its key, with whatever
    // value() returns for deletion.
    for (auto it = mFrames.constBegin(); it != mFrames.constEnd(); ++it)
        if (it.value()->isChanged())
            map.insert(it.key(), it.value()->value());
    return map;
}

void MetaDataEditDialog::onLoadFinished(QVariantMap map)
{
    Q_EMIT workerFinished();
    int titleWidth = 0;
    for (const auto &field : qAsConst(mFields)) {
        MetaDataEditBaseFrame *frame = mFrames.value(field.first);
        // An id without loaded values gives an empty map, which clears the frame. load also emits
        // changed(), so the OK button is settled along the way.
        frame->load(map.value(field.first).toMap());
        titleWidth = qMax(titleWidth, frame->titleWidthHint());
    }
    // A second pass, since the widest title is known only after all frames were asked: hints of
    // 60, 90 and 75 make all titles 90 wide and indent the count label by 98 pixels.
    for (MetaDataEditBaseFrame *frame : qAsConst(mFrames))
        frame->setTitleWidth(titleWidth);
    mCountLabel->setStyleSheet(QStringLiteral("padding-left: %1px;").arg(titleWidth + 8));
    waitingWidget()->hideWaiting();
}

void MetaDataEditDialog::onUpdateApplyButton()
{
    bool changed = false;
    for (MetaDataEditBaseFrame *frame : qAsConst(mFrames))
        changed = changed || frame->isChanged();
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(changed);
}
