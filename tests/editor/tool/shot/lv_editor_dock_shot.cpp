// Shows the editing screen's floating parts on a real display (the test runs it
// under Xvfb): the histogram panel over the canvas (and one with its channel
// selector and level lines, as the curve panels embed it), then a property dialog
// docked into the strip beside the canvas. Saves one screenshot of each per theme
// into the folder given as argument.
#include "WidgetGallery.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorCommonPropertyDialog.h"
#include "EditorDockFrame.h"
#include "EditorImageItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "Histogram.h"
#include "HistogramFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QTemporaryDir>

namespace {

using Gallery::settle;

Histogram histogramOf(const QImage &image)
{
    Histogram h;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            ++h.bins(0)[qRed(row[x])];
            ++h.bins(1)[qGreen(row[x])];
            ++h.bins(2)[qBlue(row[x])];
        }
    }
    return h;
}

// The settings of a text tool as a stand-in for the object and brush dialogs.
class ShotDialog : public EditorCommonPropertyDialog
{
public:
    explicit ShotDialog(QWidget *parent)
        : EditorCommonPropertyDialog(parent)
    {
        setTitle(QStringLiteral("Text"), QStringLiteral("text"));
        auto *size = new CoSliderBox(CoSliderBox::Integer);
        size->setPrefix(QStringLiteral("Size"));
        size->setRange(6, 400);
        size->setValue(48);
        auto *opacity = new CoSliderBox(CoSliderBox::Integer);
        opacity->setPrefix(QStringLiteral("Opacity"));
        opacity->setValue(85);
        CoSliderBox::adjustGroupLayout({size, opacity});
        contentLayout()->addWidget(size);
        contentLayout()->addWidget(opacity);
        auto *shadow = new QCheckBox(QStringLiteral("Shadow"));
        shadow->setChecked(true);
        contentLayout()->addWidget(shadow);
        auto *reset = new CoIconButton;
        reset->setText(QStringLiteral("Reset"));
        bottomLayout()->addStretch(1);
        bottomLayout()->addWidget(reset);
        setMinimumWidth(240);
    }
    void saveLastStates() override {}

protected:
    bool onRefresh() override { return true; }
};

int shootTheme(const QString &out, const QString &theme)
{
    const QImage picture = Gallery::landscape(QSize(900, 600));
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 1100, 720);
    Gallery::applyStyle(&window);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *view = new GraphicsView(&window);
    layout->addWidget(view, 1);
    auto *dock = new EditorDockFrame;
    dock->hide();
    layout->addWidget(dock);

    auto *item = new EditorImageItem;
    item->setImage(picture);
    view->graphicsScene()->addItem(item);
    view->setSceneRectWithMargin(item->boundingRect());
    view->setZoomRange(0.05, 4);

    const Histogram histogram = histogramOf(picture);
    auto *frame = new HistogramFrame(view);
    frame->setHistogram(histogram, false);
    auto *curves = new HistogramFrame(view);
    curves->setMinimizeEnabled(false);
    curves->setChannelSelectorEnabled(true);
    curves->setHiddenChannelAlpha(40);
    // Blue switched off by its check box, drawn faintly underneath.
    curves->findChildren<QCheckBox *>().at(2)->click();
    curves->setLevelLines(24, 230);
    curves->setHistogram(histogram, false);

    window.show();
    settle(300);
    const QRectF bounds = item->boundingRect();
    view->setZoom(0.75 * qMin(view->width() / bounds.width(), view->height() / bounds.height()));
    frame->adjustSize();
    curves->adjustSize();
    frame->move(view->width() - frame->width() - 16, 16);
    curves->move(16, view->height() - curves->height() - 16);
    frame->show();
    curves->show();
    settle(400);
    int failures = 0;
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-histogram-%1.png").arg(theme), "lv_editor_dock_shot"))
        ++failures;

    curves->hide();
    auto *dialog = new ShotDialog(&window);
    dialog->setDockFrame(dock);
    dialog->setAnchor(view, Qt::AlignRight | Qt::AlignTop, QPointF(0.3, 0), QPoint(0, 0));
    dialog->setDockEnabled(true);
    dialog->refresh();
    settle(600);
    frame->move(view->width() - frame->width() - 16, 16);
    settle(200);
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-dock-%1.png").arg(theme), "lv_editor_dock_shot"))
        ++failures;
    delete dialog;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, "lv_editor_dock_shot", shootTheme);
}
