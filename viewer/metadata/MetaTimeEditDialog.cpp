/*
 * Loads the capture times of the given files through a worker and lets the user correct them, with
 * a preview of the outcome in the file list. exec() picks the panel, connects a worker and emits
 * loadRequested(); the answer arrives in onLoadFinished(), which fills the editors and the model.
 * From then on a change of a corrected time, the mode or the step goes through onValueChanged(),
 * which has the model recompute its rows from their loaded times and enables OK if some time
 * differs. After acceptance resultList() reads the rows from the model.
 */
#include "MetaTimeEditDialog.h"

#include "CoWaitingWidget.h"
#include "DateTimeUtil.h"
#include "IMGCaptureClock.h"
#include "IMGExif.h"
#include "MetaTimeEditItemModel.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The units of the step between photos, with their length in seconds.
struct Unit
{
    const char *key;
    int seconds;
};
// The order here is the order in the combo box. Each entry carries its seconds as item data, so
// onValueChanged() reads the factor without coming back to this table.
const Unit kUnits[] = {{"date/intervalseconds", 1},
                       {"date/intervalminutes", 60},
                       {"date/intervalhours", 3600},
                       {"date/intervaldays", 86400}};

// The capture time as the file states it, a wall-clock reading without a zone,
// else the modification time as the local clock showed it.
QDateTime captureTime(const QString &path)
{
    const QDateTime taken = IMG::captureClock(IMG::Exif(path));
    if (taken.isValid())
        return taken;
    const QDateTime modified = QFileInfo(path).lastModified();
    // Keeps the local reading and merely relabels it: a file modified at 14:30 local time yields
    // 14:30 UTC, without conversion, so it can be compared and shifted like a time read from the
    // metadata.
    return QDateTime(modified.date(), modified.time(), Qt::UTC);
}

} // namespace

void MetadataLoadWorker::load(QList<QString> pathList)
{
    QVariantList list;
    const int n = pathList.size();
    int reported = 0;
    for (int i = 0; i < n; ++i) {
        const QString &path = pathList.at(i);
        list << QVariant::fromValue(qMakePair(path, captureTime(path)));
        // Widened to 64 bits before the multiplication, so a long list cannot overflow it. Three
        // files give 33, 66 and 100; an empty list skips the loop and with it the division by n.
        const int progress = int(qint64(i + 1) * 100 / n);
        // Signals only when the whole percentage moves, which caps a run at 100 progress signals
        // however many files there are.
        if (progress != reported) {
            reported = progress;
            Q_EMIT progressChanged(progress);
        }
    }
    Q_EMIT loadFinished(list);
}

MetaTimeEditDialog::MetaTimeEditDialog(QWidget *parent) : MetaDataLoadDialog(parent)
{
    setWindowTitle(tr("metadata/editcapturetime") + QStringLiteral(" (") + tr("metadata/title")
                   + QStringLiteral(" \u25B8 ") + tr("metadata/datetimeoriginal") + QStringLiteral(")"));
    setMinimumWidth(460);
    auto *column = new QVBoxLayout(this);

    mSinglePanel = new QFrame(this);
    mSinglePanel->setObjectName(QStringLiteral("singlePanel"));
    auto *singleGrid = new QGridLayout(mSinglePanel);
    singleGrid->setContentsMargins(0, 0, 0, 0);
    singleGrid->setSpacing(12);
    singleGrid->setColumnStretch(2, 1);
    // The disabled editor shows the loaded time for reference; the enabled one below feeds
    // onValueChanged().
    mSingleOriginal = _newEditor("singleOriginal", false);
    mSingleCorrected = _newEditor("singleCorrected", true);
    singleGrid->addWidget(new QLabel(tr("date/originaltime"), mSinglePanel), 0, 0);
    singleGrid->addWidget(mSingleOriginal, 0, 1);
    singleGrid->addWidget(new QLabel(tr("date/correctedtime"), mSinglePanel), 1, 0);
    singleGrid->addWidget(mSingleCorrected, 1, 1);
    column->addWidget(mSinglePanel);

    mMultiPanel = new QFrame(this);
    mMultiPanel->setObjectName(QStringLiteral("multiPanel"));
    auto *multi = new QVBoxLayout(mMultiPanel);
    multi->setContentsMargins(0, 0, 0, 0);
    multi->setSpacing(0);

    mShiftChoice = new QRadioButton(tr("date/shiftdate"), mMultiPanel);
    mShiftChoice->setObjectName(QStringLiteral("shiftChoice"));
    // Shifting is the starting mode: as long as the corrected time equals the original, it leaves
    // the files' times as loaded.
    mShiftChoice->setChecked(true);
    multi->addWidget(mShiftChoice);
    mShiftPanel = new QFrame(mMultiPanel);
    mShiftPanel->setObjectName(QStringLiteral("shiftPanel"));
    auto *shiftGrid = new QGridLayout(mShiftPanel);
    shiftGrid->setContentsMargins(28, 4, 0, 12);
    shiftGrid->setSpacing(6);
    shiftGrid->setColumnStretch(2, 1);
    mShiftOriginal = _newEditor("shiftOriginal", false);
    mShiftCorrected = _newEditor("shiftCorrected", true);
    shiftGrid->addWidget(new QLabel(tr("date/originaltime"), mShiftPanel), 0, 0);
    shiftGrid->addWidget(mShiftOriginal, 0, 1);
    shiftGrid->addWidget(new QLabel(tr("date/correctedtime"), mShiftPanel), 1, 0);
    shiftGrid->addWidget(mShiftCorrected, 1, 1);
    mShiftLabel = new QLabel(QStringLiteral("..."), mShiftPanel);
    mShiftLabel->setObjectName(QStringLiteral("shiftLabel"));
    shiftGrid->addWidget(mShiftLabel, 0, 2, 2, 1, Qt::AlignVCenter);
    mComment = new QLabel(tr("date/shiftdatecomment").arg(0), mShiftPanel);
    mComment->setObjectName(QStringLiteral("comment"));
    mComment->setProperty("_fontSize", QStringLiteral("small"));
    shiftGrid->addWidget(mComment, 2, 0, 1, 3);
    multi->addWidget(mShiftPanel);

    mSetChoice = new QRadioButton(tr("date/setdate"), mMultiPanel);
    mSetChoice->setObjectName(QStringLiteral("setChoice"));
    multi->addWidget(mSetChoice);
    mSetPanel = new QFrame(mMultiPanel);
    mSetPanel->setObjectName(QStringLiteral("setPanel"));
    auto *setColumn = new QVBoxLayout(mSetPanel);
    setColumn->setContentsMargins(28, 4, 0, 12);
    setColumn->setSpacing(6);
    mSetEditor = _newEditor("setEditor", true);
    setColumn->addWidget(mSetEditor, 0, Qt::AlignLeft);
    auto *stepRow = new QHBoxLayout;
    stepRow->setSpacing(0);
    mIntervalSwitch = new QCheckBox(mSetPanel);
    mIntervalSwitch->setObjectName(QStringLiteral("intervalSwitch"));
    stepRow->addWidget(mIntervalSwitch);
    mIntervalRow = new QWidget(mSetPanel);
    mIntervalRow->setObjectName(QStringLiteral("intervalRow"));
    auto *intervalRow = new QHBoxLayout(mIntervalRow);
    intervalRow->setContentsMargins(0, 0, 0, 0);
    intervalRow->addWidget(new QLabel(tr("date/add1minutebetweeneachphoto.prefix"), mIntervalRow));
    mIntervalCount = new QSpinBox(mIntervalRow);
    mIntervalCount->setObjectName(QStringLiteral("intervalCount"));
    // The count starts at 1, so "no step" is expressed by the switch alone.
    mIntervalCount->setRange(1, 100);
    mIntervalCount->setValue(1);
    intervalRow->addWidget(mIntervalCount);
    mIntervalUnit = new QComboBox(mIntervalRow);
    mIntervalUnit->setObjectName(QStringLiteral("intervalUnit"));
    for (const Unit &unit : kUnits)
        mIntervalUnit->addItem(tr(unit.key), unit.seconds);
    intervalRow->addWidget(mIntervalUnit);
    intervalRow->addWidget(new QLabel(tr("date/add1minutebetweeneachphoto.postfix"), mIntervalRow));
    intervalRow->addStretch();
    // Set by hand to match the unchecked switch, as toggled() fires only on a change.
    mIntervalRow->setEnabled(false);
    stepRow->addWidget(mIntervalRow, 1);
    setColumn->addLayout(stepRow);
    multi->addWidget(mSetPanel);
    WheelEventEater::instance()->addSpinBox(mIntervalCount);
    WheelEventEater::instance()->addComboBox(mIntervalUnit);
    connect(mIntervalSwitch, &QCheckBox::toggled, mIntervalRow, &QWidget::setEnabled);
    // Connected after the spin box and the combo box are filled: adding the first unit already
    // changes the current index, and onValueChanged() uses mModel, which is created further down.
    connect(mIntervalSwitch, &QCheckBox::toggled, this, &MetaTimeEditDialog::onValueChanged);
    connect(mIntervalCount, QOverload<int>::of(&QSpinBox::valueChanged), this, &MetaTimeEditDialog::onValueChanged);
    connect(mIntervalUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MetaTimeEditDialog::onValueChanged);

    mModel = new MetaTimeEditItemModel(this);
    mFileList = new QTreeView(mMultiPanel);
    mFileList->setObjectName(QStringLiteral("fileList"));
    mFileList->setUniformRowHeights(true);
    mFileList->setIndentation(0);
    mFileList->setRootIsDecorated(false);
    mFileList->setAlternatingRowColors(true);
    mFileList->setMinimumSize(600, 100);
    mFileList->setModel(mModel);
    // A stretched last section would override the column widths that resizeColumns() works out.
    mFileList->header()->setStretchLastSection(false);
    multi->addWidget(mFileList, 1);

    mChoices = new QButtonGroup(this);
    mChoices->setExclusive(true);
    mChoices->addButton(mShiftChoice, 0);
    mChoices->addButton(mSetChoice, 1);
    // Reacts to clicks; a setChecked() from code does not emit idClicked and would need its own
    // call to onValueChanged().
    connect(mChoices, &QButtonGroup::idClicked, this, &MetaTimeEditDialog::onValueChanged);
    column->addWidget(mMultiPanel, 1);

    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(mButtons, &QDialogButtonBox::accepted, this, &MetaTimeEditDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &MetaTimeEditDialog::reject);
    column->addWidget(mButtons);
    // Raised once the panels exist, so that none of them lies above it.
    waitingWidget()->raise();
}

// Editors start as children of the dialog and move to their panel when its layout takes them in.
// The change signal is connected last, so that setting the format cannot reach onValueChanged()
// before the model exists, and for enabled editors only, so that filling in a reference time
// causes no recomputation.
QDateTimeEdit *MetaTimeEditDialog::_newEditor(const char *name, bool enabled)
{
    auto *editor = new QDateTimeEdit(this);
    editor->setObjectName(QString::fromLatin1(name));
    // Capture times have no zone: shown and edited as written, every time exists.
    editor->setTimeSpec(Qt::UTC);
    editor->setDisplayFormat(DateTimeUtil::dateTimeFormatForEditing());
    editor->setEnabled(enabled);
    if (enabled)
        connect(editor, &QDateTimeEdit::dateTimeChanged, this, &MetaTimeEditDialog::onValueChanged);
    return editor;
}

int MetaTimeEditDialog::exec(const QList<QString> &files)
{
    const int n = files.size();
    // An empty list gets the multi-file panel too.
    mSinglePanel->setVisible(n == 1);
    mMultiPanel->setVisible(n != 1);

    // A queued signal between threads can carry the path list only if its type is registered under
    // this name.
    qRegisterMetaType<QList<QString>>("QList<QString>");
    // Has no parent, because Qt does not move an object with a parent to another thread.
    auto *worker = new MetadataLoadWorker;
    connect(worker, &MetadataLoadWorker::progressChanged, this, &MetaTimeEditDialog::onProgressChanged);
    connect(this, &MetaTimeEditDialog::loadRequested, worker, &MetadataLoadWorker::load);
    connect(worker, &MetadataLoadWorker::loadFinished, this, &MetaTimeEditDialog::onLoadFinished);
    startWorker(worker);
    mButtons->button(QDialogButtonBox::Ok)->setText(n > 1 ? tr("applyall") : tr("apply"));
    // Emitted before the modal loop starts: the worker's results are queued for this thread and
    // get handled once QDialog::exec() processes events.
    Q_EMIT loadRequested(files);
    return QDialog::exec();
}

void MetaTimeEditDialog::resultList(QList<QString> &paths, QList<QVariant> &times) const
{
    // The lists run in parallel: entry i of times belongs to entry i of paths. The paths are the
    // absolute ones built by the model, which may differ in form from those passed to exec().
    paths.clear();
    times.clear();
    for (const auto &item : mModel->toList()) {
        paths << item.first;
        times << QVariant(item.second);
    }
}

void MetaTimeEditDialog::onLoadFinished(QVariantList list)
{
    Q_EMIT workerFinished();
    const QDateTime first =
        list.isEmpty() ? QDateTime() : list.first().value<QPair<QString, QDateTime>>().second;
    // The editors all start from the first file's time, which is also the reference for a shift.
    // Changing the corrected ones already triggers onValueChanged(), but the new rows are not in
    // the model yet, so the explicit call after setItems() is the one that counts.
    for (QDateTimeEdit *editor : {mSingleOriginal, mSingleCorrected, mShiftOriginal, mShiftCorrected, mSetEditor})
        editor->setDateTime(first);
    mModel->clear();
    mModel->setItems(list);
    mComment->setText(tr("date/shiftdatecomment").arg(mModel->rowCount()));
    onValueChanged();
    resizeColumns();
    // Nothing has been edited yet, so OK stays off until a change makes some time differ.
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(false);
    waitingWidget()->hideWaiting();
}

void MetaTimeEditDialog::onValueChanged()
{
    bool changed = false;
    if (mModel->rowCount() == 1) {
        changed = mModel->updateDateTime(mSingleCorrected->dateTime(), false, 0);
    } else if (mShiftChoice->isChecked()) {
        // Moves the files by the first one's correction: if that goes from 10:00 to 10:05, a file
        // at 11:00 gets 11:05.
        changed = mModel->updateDateTime(mShiftCorrected->dateTime(), true, 0);
        updateShiftLabel();
        mShiftPanel->setEnabled(true);
        mSetPanel->setEnabled(false);
        mSetEditor->setEnabled(false);
    } else {
        // A count of 2 with the 3600-second unit gives 7,200,000 ms, so the third file lands four
        // hours after the first. The product must be 64-bit: 100 days are 8,640,000,000 ms, more
        // than a 32-bit int holds.
        const qint64 interval = mIntervalSwitch->isChecked() ? qint64(mIntervalCount->value())
                                                                   * mIntervalUnit->currentData().toInt() * 1000
                                                             : 0;
        changed = mModel->updateDateTime(mSetEditor->dateTime(), false, interval);
        mShiftPanel->setEnabled(false);
        mSetPanel->setEnabled(true);
        mSetEditor->setEnabled(true);
    }
    // The model changes the times without emitting dataChanged(), so the view has to be repainted
    // explicitly.
    mFileList->viewport()->update();
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(changed);
}

void MetaTimeEditDialog::updateShiftLabel()
{
    const qint64 d = mShiftOriginal->dateTime().msecsTo(mShiftCorrected->dateTime());
    // Division truncates toward zero, so for a backward shift the parts are negative or zero and
    // still add up: -90,061 seconds become -1 day, -1 hour, -1 minute and -1 second.
    const qint64 days = d / 86400000;
    qint64 rest = d / 1000 - days * 86400;
    const qint64 hours = rest / 3600;
    rest %= 3600;
    const qint64 minutes = rest / 60;
    const qint64 seconds = rest % 60;
    // The absolute value makes -1 take the singular like 1, while 0 takes the plural.
    auto part = [](qint64 value, const char *singular, const char *plural) {
        return tr("date/intervalfmt").arg(QString::number(value), tr(qAbs(value) == 1 ? singular : plural));
    };
    mShiftLabel->setText(QStringList{part(days, "date/intervalday", "date/intervaldays"),
                                     part(hours, "date/intervalhour", "date/intervalhours"),
                                     part(minutes, "date/intervalminute", "date/intervalminutes"),
                                     part(seconds, "date/intervalsecond", "date/intervalseconds")}
                             .join(QStringLiteral(", ")));
}

void MetaTimeEditDialog::resizeColumns()
{
    QHeaderView *header = mFileList->header();
    int others = 0;
    // The time columns are fitted to their contents first, with 11 pixels of extra room, and the
    // file name column then gets the width that is left. Their sum must be complete before column
    // 0 is set.
    for (int c = 1; c < mModel->columnCount(); ++c) {
        mFileList->resizeColumnToContents(c);
        mFileList->setColumnWidth(c, mFileList->columnWidth(c) + 11);
        others += mFileList->columnWidth(c);
    }
    mFileList->setColumnWidth(0, header->width() - others);
}

void MetaTimeEditDialog::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first; the name column is then refitted to the new width.
    MetaDataLoadDialog::resizeEvent(event);
    resizeColumns();
}
