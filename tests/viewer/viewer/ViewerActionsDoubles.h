// Doubles around the viewer's action table: a view that records what the table asks
// of it, batch, metadata and stacking services that record their runs instead of
// running them, and small helpers of the table's tests.
#pragma once

#include "CoLanguage.h"
#include "FS.h"
#include "FileItem.h"
#include "LvTest.h"
#include "TestModal.h"
#include "ViewerActionHandler.h"
#include "ViewerActions.h"
#include "ViewerServices.h"

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <memory>

// A view: its selection and flagged files as set by the test; the codes it handles
// itself. Every question the table asks is logged.
class RecordingHandler : public ViewerActionHandler
{
public:
    QList<QString> selectedPathList() override
    {
        ++selectionAsked;
        return selection;
    }
    int flaggedPathCount(int flag) override { return flagged.value(flag).size(); }
    QList<QString> flaggedPathList(int flag) override { return flagged.value(flag); }
    bool handleAction(int actionCode) override
    {
        handled.append(actionCode);
        return takes.contains(actionCode);
    }

    QList<QString> selection;
    QMap<int, QList<QString>> flagged;
    QSet<int> takes;
    QList<int> handled;
    int selectionAsked = 0;
};

// A batch run that is recorded, and driven by the test through its signals.
class FakeProcessor : public ViewerBatchProcessor
{
public:
    explicit FakeProcessor(QObject *parent) : ViewerBatchProcessor(parent) {}
    void setMinimumDuration(int ms) override { minimumDuration = ms; }
    void setAutoClose(bool value) override { autoClose = value; }
    void setData(Worker w, const QList<QString> &f, const QList<QVariant> &data, const QVariantMap &p) override
    {
        worker = w;
        files = f;
        perFileData = data;
        parameters = p;
    }
    void start() override { ++startCount; }

    int minimumDuration = -1;
    bool autoClose = false;
    Worker worker = DuplicateWorker;
    QList<QString> files;
    QList<QVariant> perFileData;
    QVariantMap parameters;
    int startCount = 0;
};

class FakeBatchService : public ViewerBatchService
{
public:
    struct DialogRun
    {
        OptionsDialog dialog;
        QString configKey;
        QList<QString> files;
    };

    ViewerBatchProcessor *createProcessor(QWidget *parent) override
    {
        auto *processor = new FakeProcessor(parent);
        processors.append(processor);
        return processor;
    }
    ViewerBatchProcessor *execOptionsDialog(OptionsDialog dialog, const QString &key, const QList<QString> &files,
                                            QWidget *parent) override
    {
        dialogs.append({dialog, key, files});
        if (!acceptDialogs)
            return nullptr;
        return createProcessor(parent);
    }
    // The metadata writer's extensions: JPEG, PNG and project files for every kind,
    // TIFF and DNG for all but erasing.
    bool isSupportedExtension(int kind, const QString &extension) override
    {
        const QString e = extension.toLower();
        if (e == "jpg" || e == "jpeg" || e == "png" || e == "lvqprj")
            return true;
        return kind != 1 && (e == "tiff" || e == "dng");
    }

    bool offersOptionsDialog(OptionsDialog dialog) const override { return !withheldDialogs.contains(dialog); }

    FakeProcessor *last() const { return processors.isEmpty() ? nullptr : processors.last().data(); }

    QList<QPointer<FakeProcessor>> processors;
    QList<DialogRun> dialogs;
    bool acceptDialogs = true;
    QSet<OptionsDialog> withheldDialogs;
};

class FakeMetadataService : public ViewerMetadataService
{
public:
    bool editMetaData(const QList<QString> &files, QWidget *, QVariantMap *out) override
    {
        opened << "edit";
        openedFiles = files;
        *out = fields;
        return accept;
    }
    bool pasteMetaData(const QList<QString> &files, QWidget *, QVariantMap *out) override
    {
        opened << "paste";
        openedFiles = files;
        *out = fields;
        return accept;
    }
    bool editCaptureTimes(const QList<QString> &files, QWidget *, QList<QString> *paths,
                          QList<QVariant> *times) override
    {
        opened << "time";
        openedFiles = files;
        *paths = timePaths;
        *times = timeValues;
        return accept;
    }

    bool accept = true;
    QVariantMap fields;
    QList<QString> timePaths;
    QList<QVariant> timeValues;
    QStringList opened;
    QList<QString> openedFiles;
};

class FakeStackingService : public ViewerStackingService
{
public:
    void createDialog(const QString &mode, QWidget *, const QList<QString> &files) override
    {
        modes << mode;
        lastFiles = files;
    }
    QStringList modes;
    QList<QString> lastFiles;
};

// Registers the three service doubles for the life of the object.
struct ServiceDoubles
{
    ServiceDoubles()
    {
        ViewerServices::setBatchService(&batch);
        ViewerServices::setMetadataService(&metadata);
        ViewerServices::setStackingService(&stacking);
    }
    ~ServiceDoubles()
    {
        ViewerServices::setBatchService(nullptr);
        ViewerServices::setMetadataService(nullptr);
        ViewerServices::setStackingService(nullptr);
    }
    FakeBatchService batch;
    FakeMetadataService metadata;
    FakeStackingService stacking;
};

// Every code the table has an action for, in order.
inline QList<int> tableCodes(const ViewerActions &table)
{
    QList<int> codes;
    for (int c = 0; c <= 80; ++c)
        if (table.action(c))
            codes << c;
    return codes;
}

// A file record as a folder listing gives it, with the facts the menus read.
inline FileItem fileItem(const QString &name, int fileType = 0, int imageCount = 1)
{
    FileItem item(QStringLiteral("/photos/") + name);
    item.fileType = fileType;
    item.imageCount = imageCount;
    return item;
}

// English texts from the source tree, and no sound when files go to the Trash.
inline void useEnglishQuietly()
{
    CoLanguage::setResourcePath(LvTest::sourceDir() + QStringLiteral("/resources/res"));
    CoLanguage::load(QStringLiteral("en"));
    FS::setSoundHandlerForTesting([](const QString &) {});
}
