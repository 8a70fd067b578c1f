/*
 * Fills a dialog with small tool panel controls, each set to a fixed state, and photographs it
 * together with its saved-items popup and two kinds of hint. Building and shooting are separate
 * steps: the builder returns the window and the popup, and the shooting function styles, places
 * and shows them before it grabs that part of the screen. The two steps share object names, by
 * which the hinted button and its hint label are found again. Templates for the popup go into the
 * shared user set database, so they outlast a single page.
 */
#include "PanelControlsPage.h"

#include "WidgetGallery.h"

#include "BackgroundBrushButton.h"
#include "BlendModeComboBox.h"
#include "CoHueSlider.h"
#include "CoToolTip.h"
#include "CoTooltipLabel.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "HandleDrawer.h"
#include "JsonConverter.h"
#include "LinePatternComboBox.h"
#include "UserSetDatabase.h"
#include "UserSetListPopup.h"

#include <QDialog>
#include <QGraphicsPixmapItem>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cstdio>

namespace Gallery {

namespace {

// Every handle type side by side at its theme size, over a mid grey.
class HandleRow : public QWidget
{
public:
    // Seven cells of 34 pixels, 238 in all; the count and the cell size must match the loop in
    // paintEvent.
    HandleRow() { setMinimumSize(7 * 34, 34); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        // Each handle is centred in its cell: type 0 at x = 17, type 6 at x = 221. The type
        // numbers are passed straight to HandleDrawer.
        for (int type = 0; type < 7; ++type)
            HandleDrawer(type).paint(&painter, 17 + type * 34, height() / 2.0, 1.0);
    }
};

// The label has no parent yet; the grid it is added to hands it to the window.
QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

// Does nothing once the database holds any text template, so building the page again for another
// theme adds no duplicates. Each entry is stored as JSON with the text nested under an object, as
// in {"object": {"text": "Summer 2026"}}.
void saveTemplates()
{
    UserSetDatabase *db = UserSetDatabase::instance();
    if (!db->list(UserSetDatabase::TextTemplate).isEmpty())
        return;
    const struct {
        const char *name;
        const char *text;
    } templates[] = {{"Caption, white", "Summer 2026"}, {"Signature", "(c) A. Photographer"}, {"Date stamp", "@DATE@"}};
    for (const auto &t : templates) {
        const QVariantMap value{{QStringLiteral("object"), QVariantMap{{QStringLiteral("text"), QString::fromUtf8(t.text)}}}};
        db->addItem(UserSetDatabase::TextTemplate, QString::fromUtf8(t.name),
                    JsonConverter::mapToJsonString(value, true, nullptr));
    }
}

} // namespace

// The templates are saved before the popup is constructed, so they exist whenever it reads its
// list. In the grid of four columns, row is advanced by the last widget placed in each row; a
// control added to a row has to go before that one or take over the increment.
PanelControlsPage buildPanelControlsPage()
{
    saveTemplates();
    PanelControlsPage page;
    auto *window = new QDialog;
    window->setObjectName(QStringLiteral("panelControlsPage"));
    window->setWindowTitle(QStringLiteral("Tool panel controls"));
    page.window = window;
    auto *grid = new QGridLayout(window);
    int row = 0;

    grid->addWidget(heading(QStringLiteral("Blend and composition modes")), row++, 0, 1, 4);
    auto *blend = new BlendModeComboBox;
    blend->setBlendMode(3);
    auto *composition = new CompositionModeComboBox;
    composition->setMode(QPainter::CompositionMode_Screen);
    grid->addWidget(blend, row, 0, 1, 2);
    grid->addWidget(composition, row++, 2, 1, 2);

    grid->addWidget(heading(QStringLiteral("Line styles")), row++, 0, 1, 4);
    auto *pattern = new LinePatternComboBox;
    pattern->setCurrentIndex(5);
    auto *cap = new LineCapComboBox;
    auto *segment = new LineSegmentTypeComboBox;
    segment->setCurrentIndex(2);
    auto *arrow = new ArrowTypeComboBox;
    arrow->setCurrentIndex(1);
    grid->addWidget(pattern, row, 0);
    grid->addWidget(cap, row, 1);
    grid->addWidget(segment, row, 2);
    grid->addWidget(arrow, row++, 3);

    grid->addWidget(heading(QStringLiteral("Hue range")), row++, 0, 1, 4);
    auto *hue = new CoHueSlider(nullptr, CoHueSliderMode::Hue);
    hue->setHue(200, 215, 250, 270);
    auto *brightness = new CoHueSlider(nullptr, CoHueSliderMode::Brightness);
    brightness->setHue(60, 120, 200, 260);
    grid->addWidget(hue, row++, 0, 1, 4);
    grid->addWidget(brightness, row++, 0, 1, 4);

    grid->addWidget(heading(QStringLiteral("Handles")), row++, 0, 1, 4);
    grid->addWidget(new HandleRow, row++, 0, 1, 4, Qt::AlignLeft);

    grid->addWidget(heading(QStringLiteral("Backgrounds")), row++, 0, 1, 4);
    auto *fill = new BackgroundBrushButton(nullptr, true);
    fill->setTransparent(true);
    grid->addWidget(fill, row, 0, 1, 2, Qt::AlignTop);
    auto *canvasBox = new QWidget;
    auto *canvasLayout = new QVBoxLayout(canvasBox);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    auto *view = new GraphicsView;
    view->setObjectName(QStringLiteral("patternView"));
    // The view is larger than the 120 by 70 picture, so at a zoom of 1 there is canvas around it
    // on which the pattern can be seen.
    view->setFixedSize(220, 110);
    QPixmap picture(120, 70);
    picture.fill(QColor(230, 120, 40));
    auto *item = view->graphicsScene()->addPixmap(picture);
    view->setSceneRect(item->boundingRect());
    auto *toggle = new BackgroundPatternButton;
    toggle->setTargetWidget(view);
    auto *toggleRow = new QHBoxLayout;
    toggleRow->addWidget(toggle);
    toggleRow->addWidget(new QLabel(QStringLiteral("Canvas pattern")));
    toggleRow->addStretch();
    canvasLayout->addWidget(view);
    canvasLayout->addLayout(toggleRow);
    grid->addWidget(canvasBox, row++, 2, 1, 2);
    // The click has to follow setTargetWidget(), so that the button has a view to act on.
    toggle->click();

    grid->addWidget(heading(QStringLiteral("Hints")), row++, 0, 1, 4);
    auto *hinted = new QPushButton(QStringLiteral("Hover for a hint"));
    hinted->setObjectName(QStringLiteral("hinted"));
    grid->addWidget(hinted, row++, 0, 1, 2, Qt::AlignLeft);
    // A window of its own through the ToolTip flag, yet still a child of the page, which is why
    // findChild() can reach it and why it is deleted with the page.
    auto *hint = new CoTooltipLabel(window, Qt::ToolTip | Qt::FramelessWindowHint);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setTransparent(false);
    hint->setStyleSheet(QStringLiteral("background: #333333; color: white; padding: 3px;"));
    hint->AddWidget(hinted, QStringLiteral("A hint under its control"));
    hint->setOffsety(QStringLiteral("4px"));
    // By now row is one past the last used row, so this empty row takes up the spare height and
    // the controls stay packed at the top.
    grid->setRowStretch(row, 1);

    page.popup = new UserSetListPopup(UserSetDatabase::TextTemplate, window);
    return page;
}

// Returns 0 or 1, so that a caller can add up the results of several themes. The folder in out has
// to exist, as saving does not create it. The picture is read from the screen and not rendered
// from the widgets, so everything must be visible and painted before the grab.
int shootPanelControlsPage(const QString &out, const QString &theme, bool (*looksPainted)(const QImage &))
{
    PanelControlsPage page = buildPanelControlsPage();
    applyStyle(page.window);
    page.window->move(20, 20);
    page.window->show();
    settle(300);
    // The popup opens beside the page, as the editor opens it at the mouse.
    page.popup->move(page.window->frameGeometry().topRight() + QPoint(12, 0));
    // The popup is placed from the frame geometry of the page, which is settled only after the
    // page has been shown.
    page.popup->show();
    auto *hinted = page.window->findChild<QWidget *>(QStringLiteral("hinted"));
    auto *hint = page.window->findChild<CoTooltipLabel *>(QStringLiteral("hint"));
    // Positions the hint directly, since no mouse hovers over the button here.
    hint->applyPosition(hinted);
    settle(600);
    // Shown last: activation changes of the windows above would hide it.
    CoToolTip::showText(hinted->mapToGlobal(QPoint(hinted->width() + 40, 0)), QStringLiteral("The application's tip"),
                        hinted);
    settle(150);

    QRect area = page.window->frameGeometry().united(page.popup->frameGeometry());
    // The tip may be gone or may never have appeared; the shot then covers just the page and the
    // popup.
    if (TipLabel::instance)
        area = area.united(TipLabel::instance->frameGeometry());
    // Ten pixels of surroundings on each side, cut off at the screen edges so that the grab does
    // not ask for pixels outside the screen.
    area = area.adjusted(-10, -10, 10, 10).intersected(QGuiApplication::primaryScreen()->geometry());
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    const QString file = out + QStringLiteral("/panel-controls-%1.png").arg(theme);
    int failures = 0;
    // The order matters: saving comes last, so an empty or nearly uniform grab is reported and
    // leaves no new picture behind.
    if (shot.isNull() || !looksPainted(shot) || !shot.save(file)) {
        std::fprintf(stderr, "lv_widget_gallery: no usable panel controls page for %s\n", qPrintable(theme));
        failures = 1;
    } else {
        std::printf("%s\n", qPrintable(file));
    }
    // The popup is closed while its page still exists; after the delete neither pointer in page
    // may be used.
    page.popup->reject();
    delete page.window;
    settle(100);
    return failures;
}

} // namespace Gallery
