// The batch operations on pixels and metadata: rotate and flip, metadata edits,
// capture times, ratings and pick/reject flags; and copying one file's metadata.
#include "ViewerActions.h"

#include "CoSaveFailure.h"
#include "CoStandardPaths.h"
#include "CoWaitingWidget.h"
#include "IMGImage.h"
#include "IMGInfoHolder.h"
#include "MimeUtils.h"
#include "SaveUtils.h"
#include "ThumbnailDatabase.h"
#include "ViewerServices.h"

#include <QFileDialog>
#include <QFileInfo>

// One flag run: its value and the files it flagged. Runs may overlap, so each keeps
// its own.
struct ViewerActions::FlagRun
{
    // 0 for no flag, 1 for picked, 2 for rejected, as flagAction maps them.
    int flag = 0;
    // Source paths in the order their successes arrived; a file that failed is missing from it.
    QList<QString> flaggedPaths;
};

// Turns the command code into the worker's operation name; a code outside these five returns
// before a processor is made. Angles count clockwise, so a left turn is 270 degrees. Photos that
// cannot be written in place are collected during the run and offered as copies afterwards.
void ViewerActions::rotateAction(const QList<QString> &files, int code)
{
    QString operation;
    switch (code) {
    case RotateRight:
        operation = QStringLiteral("rotate90");
        break;
    case RotateLeft:
        operation = QStringLiteral("rotate270");
        break;
    case Rotate180:
        operation = QStringLiteral("rotate180");
        break;
    case FlipVertical:
        operation = QStringLiteral("flipVertical");
        break;
    case FlipHorizontal:
        operation = QStringLiteral("flipHorizontal");
        break;
    default:
        return;
    }
    const QVariantMap parameters{{QStringLiteral("title"), tr("rotate/title")},
                                 {QStringLiteral("operation"), operation}};
    ViewerBatchProcessor *processor = _newProcessor(files);
    if (!processor)
        return;
    _connectBatch(processor, false);
    // The photos that could not be turned where they are, with why: once the run
    // ends, the user may save them turned elsewhere.
    auto failed = std::make_shared<QList<QPair<QString, QString>>>();
    // Both lambdas hold the same list through the shared pointer, so it outlives this method, and
    // two overlapping runs cannot mix their failures.
    connect(processor, &ViewerBatchProcessor::writeFailed, this,
            [failed](const QString &src, const QString &, const QString &text) { failed->append({src, text}); });
    // Queued, because the offer opens modal dialogs: it must wait until the processor has finished
    // sending its signal and onBatchFinished has taken the waiting display down. The parameters
    // are captured so that the copies get the same turn.
    connect(
        processor, &ViewerBatchProcessor::finished, this,
        [this, failed, parameters] {
            if (!failed->isEmpty())
                _offerTurnedCopies(*failed, parameters);
        },
        Qt::QueuedConnection);
    processor->setData(ViewerBatchProcessor::RotateWorker, files, {}, parameters);
    processor->start();
}

// Sources and destinations are built in the same order, since the worker pairs them by position.
// One photo gets a save dialog with a suggested name, several get a single folder choice.
// Declining the offer or cancelling either dialog ends the step with nothing written.
void ViewerActions::_offerTurnedCopies(const QList<QPair<QString, QString>> &failed, const QVariantMap &parameters)
{
    QStringList sources;
    QStringList texts;
    for (const auto &entry : failed) {
        sources << entry.first;
        texts << entry.second;
    }
    // A free name for each: beside the photo where its folder takes new files, else
    // in the pictures folder.
    auto freePath = [](const QString &folder, const QString &name) {
        // freeName is given a way to turn a candidate name into a full path in the target folder,
        // and its answer is joined to that same folder.
        return folder + QLatin1Char('/')
               + SaveUtils::freeName(name, [&folder](const QString &n) { return folder + QLatin1Char('/') + n; });
    };
    QList<QVariant> destinations;
    if (sources.size() == 1) {
        if (!CoSaveFailure::tell(mOwner, texts.first(), tr("save/saveas"), tr("save/saveturned")))
            return;
        // A folder that takes no new files is a likely reason for the failure, so suggesting it
        // again would only fail once more.
        const QFileInfo source(sources.first());
        const QString folder =
            QFileInfo(source.absolutePath()).isWritable() ? source.absolutePath() : CoStandardPaths::pictures();
        SaveUtils::SaveDialogRequest request;
        request.parent = mOwner;
        request.caption = tr("save/saveas");
        request.path = freePath(folder, source.fileName());
        // The copy keeps the photo's format, and so its extension.
        request.filter = QStringLiteral("%1 (*.%2)").arg(source.suffix().toUpper(), source.suffix());
        // The same suffix serves as the single filter and as the default, so a name typed without
        // an extension still gets the photo's own. For IMG_1.jpg the filter reads "JPG (*.jpg)".
        request.selectedFilter = request.filter;
        request.defaultSuffix = source.suffix();
        const QString path = SaveUtils::getSaveFileName(request);
        if (path.isEmpty())
            return;
        destinations << path;
    } else {
        // The count comes first, then a blank line, then one reason on each line in the order the
        // photos failed.
        const QString text = tr("save/notturned").arg(sources.size()) + QStringLiteral("\n\n") + texts.join(QLatin1Char('\n'));
        if (!CoSaveFailure::tell(mOwner, text, tr("save/savecopies"), tr("save/saveturnedcopies")))
            return;
        const QString folder = QFileDialog::getExistingDirectory(mOwner, tr("save/savecopies"),
                                                                 CoStandardPaths::pictures(), QFileDialog::ShowDirsOnly);
        if (folder.isEmpty())
            return;
        for (const QString &source : qAsConst(sources))
            destinations << freePath(folder, QFileInfo(source).fileName());
    }
    ViewerBatchProcessor *processor = _newProcessor(sources);
    if (!processor)
        return;
    // Connected by hand instead of through _connectBatch: success is not passed on as fileChanged,
    // and a copy that fails does not bring up a second offer.
    connect(processor, &ViewerBatchProcessor::started, this, &ViewerActions::onBatchStarted);
    connect(processor, &ViewerBatchProcessor::finished, this, &ViewerActions::onBatchFinished);
    // The destinations go in as per-file data. rotateAction leaves that list empty, and that is
    // the difference between turning in place and saving elsewhere.
    processor->setData(ViewerBatchProcessor::RotateWorker, sources, destinations, parameters);
    processor->start();
}

// Sends each metadata command to its dialog or run. The two deletions need no input beyond a
// confirmation, so they start their run right here; their operation numbers tell the worker which
// one is meant. An unknown code does nothing.
void ViewerActions::exifAction(const QList<QString> &files, int code)
{
    if (files.isEmpty())
        return;
    switch (code) {
    case EditMetadata:
        showMetaDataEditDialog(files);
        break;
    case DeleteMetadata:
        if (_confirm(tr("metadata/querydelete")))
            _runBatch(ViewerBatchProcessor::ExifWorker, files,
                      {{QStringLiteral("title"), tr("metadata/delete")}, {QStringLiteral("operation"), 1}});
        break;
    case DeleteGps:
        if (_confirm(tr("metadata/querydeletegps")))
            _runBatch(ViewerBatchProcessor::ExifWorker, files,
                      {{QStringLiteral("title"), tr("metadata/deletegps")}, {QStringLiteral("operation"), 2}});
        break;
    // Copying takes the first file alone, whatever the size of the selection.
    case CopyMetadata: {
        // A reduced read: the metadata, the resolution and the pixel size in the
        // file are all the summary needs.
        const QString path = files.first();
        IMG::Image image;
        image.readFile(path, QSize(64, 64), 0);
        // originalSize() is passed because the image was read at a reduced size, and its own
        // dimensions would not be those of the file.
        const IMG::InfoHolder holder(path, image.originalSize(), image.dpi(), image.duration(), image.exif());
        MimeUtils::copyExifToClipboard(mOwner, holder);
        break;
    }
    case PasteMetadata:
        showMetaDataPasteDialog(files);
        break;
    case EditCaptureTime:
        showMetaTimeEditDialog(files);
        break;
    default:
        break;
    }
}

// Paste and edit differ in the dialog and the title; both fill the same map and write it with the
// same operation. The run starts only after the dialog was accepted, so cancelling leaves the
// files alone.
void ViewerActions::_runMetadataFields(const QList<QString> &files, bool paste)
{
    ViewerMetadataService *metadata = ViewerServices::metadataService();
    QVariantMap fields;
    if (files.isEmpty() || !metadata)
        return;
    const bool accepted = paste ? metadata->pasteMetaData(files, mOwner, &fields)
                                : metadata->editMetaData(files, mOwner, &fields);
    if (!accepted)
        return;
    _runBatch(ViewerBatchProcessor::ExifWorker, files,
              {{QStringLiteral("title"), paste ? tr("metadata/paste") : tr("metadata/edit")},
               {QStringLiteral("operation"), 3},
               {QStringLiteral("data"), fields}});
}

void ViewerActions::showMetaDataEditDialog(const QList<QString> &files)
{
    _runMetadataFields(files, false);
}

void ViewerActions::showMetaDataPasteDialog(const QList<QString> &files)
{
    _runMetadataFields(files, true);
}

void ViewerActions::showMetaTimeEditDialog(const QList<QString> &files)
{
    ViewerMetadataService *metadata = ViewerServices::metadataService();
    QList<QString> paths;
    QList<QVariant> times;
    // The order of the tests matters: the dialog opens only once there are files and a service.
    // When accepted it fills two parallel lists, where times[i] belongs to paths[i]. If one of
    // three files is left out, both hold two entries, and passing the original files would shift
    // the times onto the wrong photos.
    if (files.isEmpty() || !metadata || !metadata->editCaptureTimes(files, mOwner, &paths, &times))
        return;
    // The dialog's own list: it may leave files out.
    _runBatch(ViewerBatchProcessor::ExifWorker, paths,
              {{QStringLiteral("title"), tr("metadata/editcapturetime")}, {QStringLiteral("operation"), 4}},
              times);
}

// The rating is the distance from Rating0, so the codes 39 to 44 must stay consecutive: code 42
// writes 42 - 39 = 3, and 39 writes 0. Codes outside that range are ignored.
void ViewerActions::ratingAction(const QList<QString> &files, int code)
{
    if (code < Rating0 || code > Rating5)
        return;
    _runBatch(ViewerBatchProcessor::ExifWorker, files,
              {{QStringLiteral("title"), tr("rating/setrating")},
               {QStringLiteral("operation"), 5},
               {QStringLiteral("data"), code - Rating0}});
}

// The stored values do not follow the order of the codes (46 gives 1, 47 gives 2, 48 gives 0),
// hence a table of cases and not a subtraction as for ratings.
void ViewerActions::flagAction(const QList<QString> &files, int code)
{
    int value;
    switch (code) {
    case FlagPicked:
        value = 1;
        break;
    case FlagRejected:
        value = 2;
        break;
    case FlagNone:
        value = 0;
        break;
    default:
        return;
    }
    ViewerBatchProcessor *processor = _newProcessor(files);
    if (!processor)
        return;
    // Shared by the two lambdas below, which keep it alive after this method returns while the run
    // is still going.
    auto run = std::make_shared<FlagRun>();
    run->flag = value;
    connect(processor, &ViewerBatchProcessor::started, this, &ViewerActions::onBatchStarted);
    // Takes the place of onBatchFinished, so _onFlagFinished must also do that slot's work: hide
    // the waiting widget and send batchFinished.
    connect(processor, &ViewerBatchProcessor::finished, this, [this, run] { _onFlagFinished(run); });
    // Successes are gathered here and not forwarded as fileChanged, which would make the views
    // react once for each file.
    connect(processor, &ViewerBatchProcessor::success, this,
            [run](const QString &srcFilePath, const QString &) { run->flaggedPaths.append(srcFilePath); });
    processor->setData(ViewerBatchProcessor::FlagWorker, files, {},
                       {{QStringLiteral("title"), tr("flag/setflag")}, {QStringLiteral("flag"), value}});
    processor->start();
}

// The flag change is announced before batchFinished, so whoever refreshes on that signal has
// already heard which files changed. With no successes the list is empty, but the waiting display
// is still hidden and the end still reported.
void ViewerActions::_onFlagFinished(const std::shared_ptr<FlagRun> &run)
{
    // One notification for the whole run.
    ThumbnailDatabase::instance()->emitFlagChanged(run->flaggedPaths, run->flag);
    run->flaggedPaths.clear();
    if (mWaitingWidget)
        mWaitingWidget->hideWaitingIfVisible();
    emit batchFinished();
}
