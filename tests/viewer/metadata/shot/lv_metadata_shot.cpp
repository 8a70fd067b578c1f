// Shows the metadata dialogs over the viewer tab on a real display (the test runs
// it under Xvfb), per theme, each reached through the tab's commands with the
// module's registrations and a batch-service double in place: the context menu with
// its metadata submenu open, the edit dialog on three photos whose artists differ
// with the list of the artists open, the capture-time dialog on the same photos
// shifting them by an hour and a half, and the paste dialog on the second of them
// with some fields checked, after Copy Metadata on the first. Saves the screenshots
// into the folder given as argument.
#include "WidgetGallery.h"

#include "../../viewer/ViewerActionsDoubles.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoWaitingWidget.h"
#include "ExplorerWidget.h"
#include "FS.h"
#include "ImageFileModel.h"
#include "ImageListView.h"
#include "MetaDataEditBaseFrame.h"
#include "MetaDataEditDialog.h"
#include "MetaDataPasteDialog.h"
#include "MetaTimeEditDialog.h"
#include "PathHistory.h"
#include "TestModal.h"
#include "ViewerModule.h"
#include "ViewerWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <functional>

namespace {

using Gallery::settle;
using Gallery::waitUntil;

const char *const kProgram = "lv_metadata_shot";

struct Photo
{
    const char *name;
    QColor tint;
    const char *artist;
    const char *taken;
};

const Photo kPhotos[] = {{"IMG_3101.jpg", Qt::transparent, "Ann Example", "2024:05:01 10:00:00"},
                         {"IMG_3102.jpg", QColor(10, 20, 70, 140), "Bea Sample", "2024:05:01 10:05:00"},
                         {"IMG_3103.jpg", QColor(120, 60, 0, 90), "Cid Person", "2024:05:01 09:00:00"}};

bool writePhoto(const QString &path, const Photo &photo)
{
    QImage image = Gallery::landscape(QSize(1500, 1000));
    if (photo.tint.alpha() > 0) {
        QPainter p(&image);
        p.fillRect(image.rect(), photo.tint);
    }
    if (!image.save(path, "jpg", 90))
        return false;
    try {
        auto file = Exiv2::ImageFactory::open(path.toStdString());
        file->readMetadata();
        file->exifData()["Exif.Image.Artist"] = photo.artist;
        file->exifData()["Exif.Photo.DateTimeOriginal"] = photo.taken;
        file->exifData()["Exif.Image.Copyright"] = "(c) 2024";
        file->xmpData()["Xmp.xmp.Rating"] = "4";
        file->writeMetadata();
        return true;
    } catch (...) {
        return false;
    }
}

// Runs act once the modal dialog of type T is up and has loaded.
template<typename T> void whenLoaded(std::function<void(T *)> act)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || dialog->isLoading())
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

// Selects the rows of the tab, the first of them current.
void selectRows(ViewerWidget *tab, const QList<int> &rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(tab->fileModel()->index(row, 0), tab->fileModel()->index(row, 0));
    tab->selectionModel()->setCurrentIndex(tab->fileModel()->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
    tab->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Right-clicks the row of the tab, opens the metadata submenu of the context menu
// and shoots the window with both menus.
bool shootContextMenu(QWidget *window, ViewerWidget *tab, int row, const QString &file)
{
    bool shot = false;
    whenPopup([&](QMenu *menu) {
        settle(300);
        QAction *metadata = nullptr;
        for (QAction *action : menu->actions())
            if (action->menu() && action->text() == QLatin1String("Metadata"))
                metadata = action;
        if (!metadata) {
            std::fprintf(stderr, "%s: the context menu has no metadata submenu\n", kProgram);
            return;
        }
        menu->setActiveAction(metadata);
        if (!waitUntil([metadata] { return metadata->menu()->isVisible(); }, 1000))
            QTest::keyClick(menu, Qt::Key_Right);
        if (!waitUntil([metadata] { return metadata->menu()->isVisible(); }, 2000)) {
            std::fprintf(stderr, "%s: the metadata submenu did not open\n", kProgram);
            return;
        }
        settle(400);
        const QRect area = window->frameGeometry().united(menu->geometry()).united(metadata->menu()->geometry());
        shot = Gallery::shootArea(area.adjusted(-2, -2, 2, 2), file, kProgram);
    });
    ImageListView *list = tab->listView();
    const QModelIndex index = tab->fileModel()->index(row, 0);
    Q_EMIT list->customContextMenuRequested(list->visualRect(index).center());
    return shot;
}

int shootTheme(const QString &out, const QString &theme)
{
    // The module's registrations as start-up makes them; the batch runs are a double
    // that records instead of writing.
    static const bool registered = (ViewerModule::registerModule(), true);
    Q_UNUSED(registered);
    FakeBatchService batch;
    ViewerServices::setBatchService(&batch);
    struct Unregister
    {
        ~Unregister() { ViewerServices::setBatchService(nullptr); }
    } unregister;

    static QTemporaryDir folder;
    static QList<QString> files;
    if (files.isEmpty()) {
        for (const Photo &photo : kPhotos) {
            const QString path = QDir(folder.path()).filePath(QString::fromLatin1(photo.name));
            if (!writePhoto(path, photo)) {
                std::fprintf(stderr, "%s: cannot write the photos\n", kProgram);
                return 1;
            }
            files << path;
        }
    }
    PathHistory stored;
    stored.changePath(FS::PathInfo::fromPath(folder.path()));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), stored.save());

    QWidget window;
    window.setWindowTitle(QStringLiteral("LumivandraX"));
    window.setGeometry(20, 20, 1240, 800);
    Gallery::applyStyle(&window);
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *explorer = new ExplorerWidget(&window);
    explorer->setFixedWidth(280);
    row->addWidget(explorer);
    explorer->setPendingViewMode(ExplorerWidget::PreviewMode);
    explorer->commitPendingViewMode();
    window.show();
    if (!waitUntil([explorer] { return explorer->isRestored(); }, 10000)) {
        std::fprintf(stderr, "%s: the explorer did not come up\n", kProgram);
        return 1;
    }
    auto *tab = new ViewerWidget(&window);
    tab->setExplorerWidget(explorer);
    tab->created();
    row->addWidget(tab, 1);
    QSignalSpy listed(tab->fileModel(), &ImageFileModel::finished);
    tab->show();
    if (!(listed.size() > 0 || listed.wait(20000))) {
        std::fprintf(stderr, "%s: the folder was not listed\n", kProgram);
        return 1;
    }
    settle(1500);

    int failures = 0;
    ViewerActions *commands = tab->viewerActions();

    // Copy Metadata on the first photo, then the menu over the second.
    selectRows(tab, {0});
    commands->triggerAction(ViewerActions::CopyMetadata);
    // The copy's toast comes through the event loop; the menu is shot once it went.
    waitUntil([] { return toast() && toast()->isVisible(); }, 2000);
    waitUntil([] { return !toast() || !toast()->isVisible(); }, 8000);
    selectRows(tab, {1});
    settle(300);
    if (!shootContextMenu(&window, tab, 1, QStringLiteral("%1/metadata_menu_%2.png").arg(out, theme)))
        ++failures;
    settle(300);

    selectRows(tab, {0, 1, 2});
    {
        bool shot = false;
        whenLoaded<MetaDataEditDialog>([&](MetaDataEditDialog *d) {
            settle(300);
            MetaDataEditBaseFrame *artist = d->frame(QStringLiteral("artist"));
            artist->modeBox()->setCurrentIndex(1);
            settle(100);
            artist->showMoreMenu();
            settle(500);
            auto *popup = d->findChild<CoPopup *>(QStringLiteral("listPopup"));
            if (popup) {
                const QRect area = window.frameGeometry().united(d->frameGeometry()).united(popup->frameGeometry());
                shot = Gallery::shootArea(area.adjusted(-2, -2, 2, 2),
                                          QStringLiteral("%1/metadata_edit_%2.png").arg(out, theme), kProgram);
                popup->close();
            } else {
                std::fprintf(stderr, "%s: the artist list did not open\n", kProgram);
            }
            d->reject();
        });
        commands->triggerAction(ViewerActions::EditMetadata);
        if (!shot)
            ++failures;
    }
    // GPS to be edited while the clipboard holds a text that is no position: why it
    // cannot be pasted stands under the disabled paste button.
    {
        bool shot = false;
        QApplication::clipboard()->setText(QStringLiteral("37°65'N 122°1'W"));
        whenLoaded<MetaDataEditDialog>([&](MetaDataEditDialog *d) {
            settle(300);
            d->frame(QStringLiteral("gps"))->modeBox()->setCurrentIndex(1);
            // The clipboard is looked at twice a second.
            settle(700);
            shot = Gallery::shootArea(window.frameGeometry().united(d->frameGeometry()).adjusted(-2, -2, 2, 2),
                                      QStringLiteral("%1/metadata_editgps_%2.png").arg(out, theme), kProgram);
            d->reject();
        });
        commands->triggerAction(ViewerActions::EditMetadata);
        QApplication::clipboard()->clear();
        if (!shot)
            ++failures;
    }
    {
        bool shot = false;
        whenLoaded<MetaTimeEditDialog>([&](MetaTimeEditDialog *d) {
            auto *corrected = d->findChild<QDateTimeEdit *>(QStringLiteral("shiftCorrected"));
            if (corrected)
                corrected->setDateTime(corrected->dateTime().addSecs(5400));
            settle(500);
            shot = Gallery::shootArea(window.frameGeometry().united(d->frameGeometry()).adjusted(-2, -2, 2, 2),
                                      QStringLiteral("%1/metadata_capturetime_%2.png").arg(out, theme), kProgram);
            d->reject();
        });
        commands->triggerAction(ViewerActions::EditCaptureTime);
        if (!shot)
            ++failures;
    }
    {
        bool shot = false;
        whenLoaded<MetaDataPasteDialog>([&](MetaDataPasteDialog *d) {
            settle(300);
            QTest::mouseClick(d->findChild<CoIconButton *>(QStringLiteral("next")), Qt::LeftButton);
            QTest::mouseClick(d->findChild<CoIconButton *>(QStringLiteral("checkNone")), Qt::LeftButton);
            for (const char *id : {"datetimeoriginal", "artist", "copyright", "rating"}) {
                QCheckBox *box = d->checkBox(QString::fromLatin1(id));
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            }
            settle(500);
            shot = Gallery::shootArea(window.frameGeometry().united(d->frameGeometry()).adjusted(-2, -2, 2, 2),
                                      QStringLiteral("%1/metadata_paste_%2.png").arg(out, theme), kProgram);
            d->reject();
        });
        commands->triggerAction(ViewerActions::PasteMetadata);
        if (!shot)
            ++failures;
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
