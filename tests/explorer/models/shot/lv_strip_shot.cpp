// Shows two thumbnail strips of generated photos on a real display (the test runs it
// under Xvfb): a batch-style strip with a selection and the remove button on a
// hovered cell, and a full-screen-style strip with the name band on the cell under
// the pointer. The photos go through the real file thread, media database and
// thumbnail cache. Saves one screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "HIconListView.h"
#include "TnListItemDelegate.h"
#include "TnListModel.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_strip_shot";

// Photos of several shapes and lights, written once per run.
QStringList writePhotos(const QString &dir, const QStringList &names)
{
    static const QSize sizes[] = {{600, 400}, {400, 600}, {640, 360}, {500, 500}, {800, 300}, {450, 600}};
    QDir().mkpath(dir);
    QStringList paths;
    for (int i = 0; i < names.size(); ++i) {
        QImage image = Gallery::landscape(sizes[i % 6]).convertToFormat(QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(image.rect(), QColor::fromHsv((i * 47) % 360, 60 + (i * 23) % 80, 255));
        painter.end();
        const QString path = dir + QLatin1Char('/') + names.at(i);
        if (image.save(path, "JPG", 85))
            paths << path;
    }
    return paths;
}

struct Strip
{
    HIconListView *view;
    TnListModel *model;
};

Strip makeStrip(QWidget *parent, TnListItemDelegate::STYLE style, const QSize &cell, const QStringList &paths)
{
    auto *view = new HIconListView(parent);
    view->setSpacing(8);
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setListItemDelegate(new TnListItemDelegate(view, style));
    view->setCellSize(cell.width(), cell.height());
    auto *model = new TnListModel(view);
    view->setListModel(model);
    model->loadFiles(paths, -1, nullptr, nullptr);
    return Strip{view, model};
}

// Waits until every cell in sight shows its thumbnail.
bool waitForThumbnails(const Strip &strip)
{
    for (int round = 0; round < 200; ++round) {
        bool all = true;
        for (int row = 0; row < strip.model->rowCount(); ++row) {
            const QModelIndex index = strip.model->index(row, 0);
            if (!strip.view->viewport()->rect().intersects(strip.view->visualRect(index)))
                continue;
            all = all && !index.data(HIconListModel::StripCachedThumbnailRole).value<QImage>().isNull();
        }
        if (all)
            return true;
        strip.view->viewport()->update();
        settle(50);
    }
    return false;
}

int shootTheme(const QString &out, const QString &theme)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/strip-" + theme;
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("IMG_%1.jpg").arg(4100 + i * 7);
    names[3] = QStringLiteral("Harbour at dusk, long exposure from the pier.jpg");
    const QStringList paths = writePhotos(dir, names);

    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 1040, 420);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(Gallery::tabPage(&window));
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(new QLabel(QStringLiteral("Batch strip: remove button, selection")));
    const Strip batch = makeStrip(&window, TnListItemDelegate::STYLE_DEFAULT, QSize(100, 100), paths);
    batch.view->setRemoveButtonEnabled(true);
    batch.view->setToolTipEnabled(true);
    layout->addWidget(batch.view);
    layout->addSpacing(16);
    layout->addWidget(new QLabel(QStringLiteral("Full-screen strip: name on the hovered cell")));
    const Strip full = makeStrip(&window, TnListItemDelegate::STYLE_HOVER_NAME, QSize(98, 74), paths);
    full.view->setProperty("transparentScrollBar", true);
    layout->addWidget(full.view);
    layout->addStretch(1);

    window.show();
    settle(300);
    if (!waitForThumbnails(batch) || !waitForThumbnails(full)) {
        std::fprintf(stderr, "%s: thumbnails did not arrive\n", kProgram);
        return 1;
    }
    batch.view->selectionModel()->select(QItemSelection(batch.model->index(1, 0), batch.model->index(2, 0)),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The remove button on the hovered fifth cell of the first strip, and the pointer
    // over the fourth cell of the second.
    const QPoint over = batch.view->visualRect(batch.model->index(4, 0)).center();
    QMouseEvent move(QEvent::MouseMove, over, batch.view->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(batch.view->viewport(), &move);
    QCursor::setPos(full.view->viewport()->mapToGlobal(full.view->visualRect(full.model->index(3, 0)).center()));
    settle(400);
    return Gallery::shoot(&window, out + QStringLiteral("/explorer-strip-%1.png").arg(theme), kProgram) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
