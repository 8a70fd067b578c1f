// Shows the editor canvas on a real display (the test runs it under Xvfb): a picture
// with a border of margins, rounded corners and a stroke, the grid lines along its
// edges, and then a float panel over it. Saves one screenshot of each per theme into
// the folder given as argument.
#include "WidgetGallery.h"

#include "CoBrush.h"
#include "CoIconButton.h"
#include "CoLanguage.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "EditorGridItem.h"
#include "EditorImageItem.h"
#include "EditorPanel.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

using Gallery::landscape;
using Gallery::settle;

// Puts a GraphicsView in a bare window instead of a whole editor, adds a decorated image item with
// a grid over the same rectangle, and then opens a ShotPanel as a child of that window. One
// generated landscape serves both as the canvas picture and as the panel's preview. Decoration
// comes before anything that reads the item's bounds, and the zoom is set only after the window
// has been shown and laid out.
bool shoot(QWidget *window, const QString &file)
{
    return Gallery::shoot(window, file, "lv_editor_canvas_shot");
}

// A float panel as the tool panels use it: preview on the left, controls and the
// four buttons on the right.
class ShotPanel : public EditorPanel
{
public:
    ShotPanel(QWidget *parent, const QImage &picture)
        : EditorPanel(parent, QMargins(0, 0, 0, 0), 0)
        , mPicture(picture)
    {
        setTitle(QStringLiteral("Straighten"));
        mPreview = new QLabel;
        mPreview->setAlignment(Qt::AlignCenter);
        leftLayout()->addWidget(mPreview);
        auto *angle = new CoSliderBox(CoSliderBox::Integer);
        angle->setPrefix(QStringLiteral("Angle"));
        angle->setRange(-45, 45);
        angle->setValue(12);
        auto *zoom = new CoSliderBox(CoSliderBox::Integer);
        zoom->setPrefix(QStringLiteral("Zoom"));
        zoom->setValue(40);
        CoSliderBox::adjustGroupLayout({angle, zoom});
        controlLayout()->addWidget(angle);
        controlLayout()->addWidget(zoom);
        controlLayout()->addStretch(1);
        setControlMinWidth(220);
        addCompareButton(false);
        addResetButton();
        // Both buttons go straight to the base panel's reject and accept; no image is computed in
        // between.
        connect(addCancelButton(), &CoIconButton::clicked, this, &EditorPanel::reject);
        connect(addApplyButton(), &CoIconButton::clicked, this, &EditorPanel::accept);
    }

protected:
    void onShow() override {}
    // Rescales from the stored picture on each resize, not from the last pixmap, so quality does
    // not wear off over repeated resizes.
    void onContentResize(const QSize &size) override
    {
        // The 240 leaves space for the 220 wide controls and a gap. A content size of 700 x 400
        // gives a room of 460 x 390, in which the 900 x 600 picture becomes 460 x 306. The lower
        // limit of 1 keeps a very small panel from asking for an empty image.
        const QSize room(qMax(1, size.width() - 240), qMax(1, size.height() - 10));
        mPreview->setPixmap(QPixmap::fromImage(mPicture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    void onProcessFinished(QImage, ActionProperty, int) override {}

private:
    QImage mPicture;
    QLabel *mPreview = nullptr;
};

int shootTheme(const QString &out, const QString &theme)
{
    const QImage picture = landscape(QSize(900, 600));
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 1100, 760);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new GraphicsView(&window);
    // The theme named basic gets a light grey behind the picture, any other name a dark one.
    view->setBackgroundBrush(QColor(theme == QLatin1String("basic") ? 0xd0d0d0 : 0x2a2a2a));
    layout->addWidget(view);

    auto *item = new EditorImageItem;
    item->setImage(picture);
    item->setDecorationMode(1);
    item->setMargins(QMargins(5, 5, 5, 5), QStringLiteral("%"));
    item->setBackgroundBrush(CoBrush(QColor(250, 246, 236), QString(), 255));
    item->setRound(0, 12, 15);
    item->setStroke(0, 12);
    item->setStrokeColor(QColor(255, 255, 255));
    auto *grid = new EditorGridItem;
    // Taken after margins and stroke are set, so the grid gets the bounds of the decorated item.
    grid->setRect(item->boundingRect());
    // The scene takes ownership of both items, so they are not deleted here.
    view->graphicsScene()->addItem(item);
    view->graphicsScene()->addItem(grid);
    view->setSceneRectWithMargin(item->boundingRect());
    view->setZoomRange(0.05, 4);
    window.show();
    settle(300);
    const QRectF bounds = item->boundingRect();
    // The smaller ratio makes the whole item fit, and 0.8 leaves space around it. A view of 1100 x
    // 760 with bounds of 1000 x 700 gives ratios of 1.1 and about 1.086, hence a zoom of about
    // 0.87.
    view->setZoom(0.8 * qMin(view->width() / bounds.width(), view->height() / bounds.height()));
    settle(400);
    int failures = 0;
    if (!shoot(&window, out + QStringLiteral("/editor-canvas-%1.png").arg(theme)))
        ++failures;

    auto *panel = new ShotPanel(&window, picture);
    panel->showPanel();
    settle(600);
    if (!shoot(&window, out + QStringLiteral("/editor-panel-%1.png").arg(theme)))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, "lv_editor_canvas_shot", shootTheme);
}
