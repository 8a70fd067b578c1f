// The print page layout on a canvas view, per theme, on a real display (the test
// runs it under Xvfb): seven photos on A4 in size mode with captions, the second
// page's empty cell, the mouse over the view and one photo selected. Saves the
// screenshots into the folder given as argument.
#include "WidgetGallery.h"

#include "CoConfig.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "PrintGraphicsItem.h"
#include "PrintListModel.h"

#include <QItemSelectionModel>
#include <QPageLayout>
#include <QVBoxLayout>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_printlayout_shot";

int shootTheme(const QString &out, const QString &theme)
{
    CoConfig::deleteCategory(QStringLiteral("Print"));
    QWidget window;
    window.setObjectName(QStringLiteral("printLayoutShot"));
    window.resize(1000, 900);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new GraphicsView(&window);
    layout->addWidget(view);
    Gallery::applyStyle(&window);

    PrintListModel model;
    QItemSelectionModel selection(&model);
    auto *item = new PrintGraphicsItem(view);
    item->setListModel(&model);
    item->setSelectionModel(&selection);
    item->setCellSize(QSizeF(89, 127), false);
    item->setTitleTextEnabled(true);
    item->setTitleTextSize(14);
    item->setCellBorder(false);
    view->graphicsScene()->addItem(item);
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                         QPageLayout::Millimeter);
    item->setPageLayout(a4, 72);
    const QSize sizes[] = {QSize(1600, 1200), QSize(1200, 1600), QSize(1600, 1000), QSize(1500, 1500),
                           QSize(1800, 1200), QSize(1000, 1400), QSize(1600, 1100)};
    QList<QPair<QImage, QString>> photos;
    for (int i = 0; i < 7; ++i)
        photos << qMakePair(Gallery::landscape(sizes[i]), QStringLiteral("IMG_%1.jpg").arg(4101 + i));
    model.loadImages(photos, -1, nullptr, nullptr);
    selection.select(model.index(2, 0), QItemSelectionModel::ClearAndSelect);

    int failures = 0;
    // 89 x 127 mm cells with 5 mm captions: two columns and two rows on A4.
    if (item->cellPerPage() != 4 || item->pageCount() != 2) {
        std::fprintf(stderr, "%s: expected 4 cells per page on 2 pages, got %d on %d\n", kProgram,
                     item->cellPerPage(), item->pageCount());
        ++failures;
    }
    window.show();
    settle(300);
    const QRectF bounds = item->boundingRect();
    view->setSceneRectWithMargin(bounds);
    const QSize viewport = view->viewport()->size();
    view->setZoomRange(0.05, 8);
    view->setZoom(0.95 * qMin(viewport.width() / bounds.width(), viewport.height() / bounds.height()));
    view->setVisualRect(bounds);
    item->enterEvent();
    settle(800);
    if (!Gallery::shoot(&window, QStringLiteral("%1/printlayout_%2.png").arg(out, theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
