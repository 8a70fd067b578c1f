/*
 * Runs a lookup-table file over the photo, or over a Hald image when the box is ticked, and writes
 * a Hald result out as a table. A drop stores the path and a click on the box clears it; both
 * start a run on the source. makeProperty() hands path and box state to the worker, and
 * onFilterFinished() asks the worker whether the file could be read. Saving turns the current
 * image into a table and writes it in the format picked in the dialog.
 */
#include "EditorProperty3Dlut.h"

#include "CoIconButton.h"
#include "CoSaveFailure.h"
#include "CoStandardPaths.h"
#include "CoToast.h"
#include "EditorPropertyFactory.h"
#include "FS.h"
#include "Filter3DlutWorker.h"
#include "Lut3D.h"
#include "SaveUtils.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

const char *const k3DlutPathExt[] = {"cube", "3dl", "dat", "m3d", "mga", "look"};

// The first URL's local file when it is a table file, else empty.
bool firstUrlIsLutFile(const QMimeData *data)
{
    // Only the first URL counts while dragging, so a drag whose first item is another kind of file
    // is refused even if a table follows.
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return false;
    const QUrl url = data->urls().first();
    return url.isLocalFile() && EditorProperty3Dlut::isLutFile(url.toLocalFile());
}

} // namespace

// Looks at the part after the last dot of the file name, not of the whole path: "a.b.CUBE" passes,
// while "x.cube/readme" and a bare "cube" don't.
bool EditorProperty3Dlut::isLutFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString suffix = name.mid(dot + 1).toLower();
    for (const char *ext : k3DlutPathExt) {
        if (suffix == QLatin1String(ext))
            return true;
    }
    return false;
}

EditorProperty3Dlut::EditorProperty3Dlut(EditorArea *area)
    : EditorAdjustWidget(area)
    , mSaveButton(new CoIconButton(this))
    , mHaldBox(new QCheckBox(QStringLiteral("hald"), this))
    , mWorker(new Filter3DlutWorker)
{
    contentLayout()->addWidget(mHaldBox);
    // clicked() comes from the user's action and not from setChecked(), so setting the box in code
    // starts no run.
    connect(mHaldBox, &QCheckBox::clicked, this, &EditorProperty3Dlut::onValueChanged);
    mSaveButton->setText(tr("save"));
    contentLayout()->addWidget(mSaveButton);
    connect(mSaveButton, &CoIconButton::clicked, this, &EditorProperty3Dlut::onSave3dlut);
    setWorker(mWorker);
    setScaledSource(true);
    addStandardButtons(WithSplitCompare);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
    setAcceptDrops(true);
}

EditorProperty3Dlut::~EditorProperty3Dlut() = default;

void EditorProperty3Dlut::onSourceImagePrepared()
{
    // A new photo starts with the box cleared, but mLutPath stays, so the table dropped earlier is
    // applied to this photo too.
    mHaldBox->blockSignals(true);
    mHaldBox->setChecked(false);
    mHaldBox->blockSignals(false);
    _checkHaldImage();
    runOnSource();
}

void EditorProperty3Dlut::_checkHaldImage()
{
    // A table can be read back only from a Hald image: either the box supplies one, or the photo
    // itself has the size of one.
    mSaveButton->setEnabled(mHaldBox->isChecked() || Lut3D::isHaldImageSize(sourceImage()));
}

void EditorProperty3Dlut::onValueChanged()
{
    if (sender() == mHaldBox) {
        // Ticking or clearing the box starts without a table. One dropped afterwards is applied to
        // whatever the box selects, as a drop leaves the box alone.
        mLutPath.clear();
        _checkHaldImage();
    }
    runOnSource();
}

ActionProperty EditorProperty3Dlut::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/3dlut"));
    property.set(QStringLiteral("lutpath"), mLutPath);
    property.set(QStringLiteral("hald"), mHaldBox->isChecked());
    return property;
}

void EditorProperty3Dlut::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    EditorAdjustWidget::onFilterFinished(image, property, filterResult);
    // The worker only records a failed read; the message is placed here, on the
    // GUI thread, once per run.
    if (mWorker->lastLoadFailed() && !property.parameters().value(QStringLiteral("lutpath")).toString().isEmpty()) {
        const QString reason = mWorker->lastLoadError();
        showToast(reason.isEmpty() ? tr("load/failed") : tr("load/failed") + QStringLiteral(": ") + reason);
    }
}

void EditorProperty3Dlut::dragEnterEvent(QDragEnterEvent *event)
{
    if (firstUrlIsLutFile(event->mimeData())) {
        // accept() keeps the copy action set here; acceptProposedAction() would put the source's
        // proposed action back.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void EditorProperty3Dlut::dragMoveEvent(QDragMoveEvent *event)
{
    if (firstUrlIsLutFile(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void EditorProperty3Dlut::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void EditorProperty3Dlut::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data && data->hasUrls()) {
        // Takes the first table file in the list and ignores the rest.
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile() && isLutFile(url.toLocalFile())) {
                event->acceptProposedAction();
                mLutPath = url.toLocalFile();
                runOnSource();
                return;
            }
        }
    }
    event->ignore();
}

void EditorProperty3Dlut::onSave3dlut()
{
    // The table is built from the image as it stands before the dialog opens.
    Lut3D table;
    table.loadFromHaldimage(currentImage());
    if (mSaveFolder.isEmpty())
        mSaveFolder = CoStandardPaths::home();
    // The chosen kind's extension is added to a name typed without it, and an
    // existing file is replaced only when the user agrees.
    SaveUtils::SaveDialogRequest request;
    request.parent = this;
    request.caption = QStringLiteral("test.cube");
    request.path = mSaveFolder;
    request.filter = QStringLiteral("Cube (*.cube);;3dl (*.3dl)");
    request.selectedFilter = QStringLiteral("Cube (*.cube)");
    request.defaultSuffix = QStringLiteral("cube");
    QString chosen;
    const QString name = SaveUtils::getSaveFileName(request, &chosen);
    if (name.isEmpty())
        return;
    // Remembered once a name is chosen, even if the write then fails, so the next dialog opens in
    // the same folder.
    mSaveFolder = QFileInfo(name).absolutePath();
    // Cleared right before writing, so a failure recorded from here on comes from this save.
    FS::clearWriteFailure();
    // The filter picked in the dialog decides the format, not the suffix of the name.
    const bool saved = chosen.startsWith(QLatin1String("3dl")) ? table.write3dl(name, 17) : table.writeCube(name, 32);
    CoToast::showMessage(CoToast::centerOfWidget(this),
                         saved ? tr("msg/saved") : CoSaveFailure::failureText(name, tr("msg/failedtosave")), true, 0);
}

// Exists for its initialiser, which registers the tool when the program's static objects are set
// up. Nothing reads the value.
[[maybe_unused]] static const bool registered3Dlut =
    EditorPropertyFactory::add<EditorProperty3Dlut>(QStringLiteral("3Dlut"), QStringLiteral("filter/3dlut"));
