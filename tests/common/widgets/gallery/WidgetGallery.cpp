/*
 * Provides the shared frame for screenshot programs and the main gallery window they can
 * photograph. A run first redirects the home folder, then creates the application, loads the
 * resource bundle and the English captions, and calls a given function once for each theme that
 * loads. The shooting helpers grab an area of the primary screen and refuse pictures that look
 * blank. The gallery itself is built and shown in two steps, so that a caller can apply the
 * theme's style in between.
 */
#include "WidgetGallery.h"

#include "CoCustomDrawComboBox.h"
#include "CoElidedLabel.h"
#include "CoLanguage.h"
#include "CoFontComboBox.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoResource.h"
#include "CoScrollArea.h"
#include "CoSliderBox.h"
#include "CoStackedWidget.h"
#include "CoWaitingWidget.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QSet>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <cstdio>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Gallery {

// The themes, icons and language files are read through resource paths, so this has to succeed
// before any of them is used.
bool loadBundle()
{
    return CoResource::loadBinaryResource(CoResource::defaultBundlePath());
}

// Must run before anything looks up a settings or data path, which is why runThemeShots calls it
// ahead of the QApplication. The caller keeps the QTemporaryDir alive for the whole run, because
// its destructor removes the folder.
void useTemporaryHome(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

// Needs an existing QApplication, since the arguments are read from it. Style, font and font size
// are fixed so that the pictures do not depend on the desktop's settings. A false return means
// that the message has already been printed; out may have been set even then.
bool startScreenshots(const char *program, QString *out)
{
    QCoreApplication::setApplicationName(QStringLiteral("LumivandraX"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", program);
        return false;
    }
    *out = args.at(1);
    // mkpath() also succeeds when the folder is already there, so repeated runs can write to the
    // same place.
    if (!QDir().mkpath(*out) || !loadBundle()) {
        std::fprintf(stderr, "%s: no output folder or no resource bundle\n", program);
        return false;
    }
    // Captions in English rather than as translation keys.
    CoLanguage::setResourcePath(CoResource::path(QStringLiteral(":/res")));
    // Comes after loadBundle() because the language path points into the resources.
    CoLanguage::load(QStringLiteral("en"));
    return true;
}

// Samples every seventh pixel in both directions and asks for at least 21 different colours. A 700
// by 490 picture yields 7000 samples. One of 28 by 28 yields only 16 and can never pass, so small
// areas need the check turned off. An empty image has no samples and fails.
bool looksPainted(const QImage &image)
{
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colors.insert(image.pixel(x, y));
    return colors.size() > 20;
}

// The exit code is 2 when the setup fails, 1 when a theme or a shot fails and 0 otherwise. The
// temporary home is declared before the application and is therefore destroyed after it, so files
// written during shutdown still find their folder.
int runThemeShots(int argc, char **argv, const char *program,
                  int (*shootTheme)(const QString &out, const QString &theme))
{
    QTemporaryDir home;
    useTemporaryHome(home);
    QApplication app(argc, argv);
    QString out;
    if (!startScreenshots(program, &out))
        return 2;
    int failures = 0;
    for (const QString &theme : {QStringLiteral("basic"), QStringLiteral("darkgray")}) {
        // A theme that does not load counts as one failure, and the remaining themes are still
        // shot.
        if (!useTheme(theme)) {
            ++failures;
            continue;
        }
        failures += shootTheme(out, theme);
    }
    return failures == 0 ? 0 : 1;
}

// The frame geometry is in screen coordinates and includes the title bar, which is what shootArea
// expects. The window has to be visible, as whatever is on the screen at that place gets captured.
bool shoot(QWidget *window, const QString &file, const char *program, bool painted)
{
    return shootArea(window->frameGeometry(), file, program, painted);
}

// With painted set to false the colour count is skipped, for areas that are rightly plain; an
// empty grab or a failed save is still an error.
bool shootArea(const QRect &area, const QString &file, const char *program, bool painted)
{
    // Window id 0 stands for the whole screen, so popups and tips lying over the area are captured
    // too.
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (shot.isNull() || (painted && !looksPainted(shot)) || !shot.save(file)) {
        std::fprintf(stderr, "%s: no usable screenshot %s\n", program, qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

QImage landscape(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(40, 90, 170));
    // The last stop sits at 0.6, and the gradient keeps that colour from there down to the bottom
    // edge.
    sky.setColorAt(0.6, QColor(250, 190, 120));
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(size.width() * 0.7, size.height() * 0.45, size.height() * 0.18);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    // Filling the whole image is harmless to the sky: beyond its radius the gradient continues
    // with its last stop, which is fully transparent.
    p.fillRect(image.rect(), sun);
    QPainterPath hills;
    hills.moveTo(0, size.height() * 0.7);
    hills.cubicTo(size.width() * 0.3, size.height() * 0.5, size.width() * 0.5, size.height() * 0.85,
                  size.width(), size.height() * 0.62);
    hills.lineTo(size.width(), size.height());
    hills.lineTo(0, size.height());
    // Painted last, so that the hills cover the sky and the lower part of the sun where they
    // overlap.
    p.fillPath(hills, QColor(50, 110, 70));
    return image;
}

// The theme is switched first because themePath() resolves against the current one. If the switch
// fails, the icon buttons keep the definitions they had.
bool useTheme(const QString &theme)
{
    if (!CoResource::setTheme(theme))
        return false;
    CoIconButton::setThemeDefPath(CoResource::themePath(QStringLiteral("theme.define")));
    return true;
}

// Call useTheme() first, as the paths follow the current theme. The order of the list counts:
// between equally specific style rules the later one wins, so common_post.css has to stay at the
// end.
bool applyStyle(QWidget *window)
{
    QStringList files;
    for (const char *name : {"common.css", "theme.css", "dialog.css", "common_post.css"})
        files << CoResource::themePath(QString::fromLatin1(name));
    return CoResource::setStyleSheetFromCssList(window, files, CoResource::themePath(QStringLiteral("theme.define")));
}

// Wraps a new page in a stacked widget without outer margins and returns the page for the caller
// to fill. The window must not have a layout yet, since a widget accepts only one. The window owns
// everything created here.
QWidget *tabPage(QWidget *window)
{
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *pages = new QStackedWidget;
    outer->addWidget(pages);
    auto *page = new QWidget;
    pages->addWidget(page);
    return page;
}

namespace {

// Variant 0 is a plain line, 1 adds a head at the right end and 2 a head at both ends.
QPixmap arrowPicture(int variant)
{
    QPixmap pixmap(48, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 120, 120), 2));
    painter.drawLine(4, 8, 40, 8);
    if (variant > 0)
        painter.drawPolyline(QPolygon({QPoint(34, 3), QPoint(42, 8), QPoint(34, 13)}));
    if (variant > 1)
        painter.drawPolyline(QPolygon({QPoint(12, 3), QPoint(4, 8), QPoint(12, 13)}));
    return pixmap;
}

CoIconButton *glyphButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new CoIconButton(parent);
    button->setIconPath(QStringLiteral(":/res/themes/coreutil"));
    button->setIconName(name);
    button->setText(text);
    return button;
}

} // namespace

// The caller owns the window. The overlay and the popup hang below it, so the pointers in the
// result are valid only as long as the window lives. Nothing is shown here; present() does that.
WidgetGallery build()
{
    WidgetGallery g;
    // A dialog, so that the theme gives it its window colour.
    g.window = new QDialog;
    g.window->setObjectName(QStringLiteral("gallery"));
    g.window->setWindowTitle(QStringLiteral("Widget gallery: ") + CoResource::theme());
    auto *grid = new QGridLayout(g.window);

    auto *slider = new CoSlider;
    slider->setRange(0, QVector<int>{10}, 100);
    slider->setValue(60);
    auto *bar = new CoSlider;
    bar->setSliderType(CoSlider::Bar);
    bar->setPrefix(QStringLiteral("Opacity"));
    // The suffix is fixed text that does not follow the slider, so it has to be changed together
    // with the value below.
    bar->setSuffix(QStringLiteral("75%"));
    bar->setValue(75);
    bar->setMinimumHeight(22);
    auto *hue = new CoSlider;
    hue->setSliderType(CoSlider::Bar);
    QLinearGradient rainbow(0, 0, 1, 0);
    // Seven stops 60 degrees apart: i = 2 puts hue 120 at one third. The last one wraps from 360
    // to 0, so the bar begins and ends in red.
    for (int i = 0; i <= 6; ++i)
        rainbow.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255));
    hue->setCustomStyle(rainbow, Qt::white, Qt::white);
    hue->setPrefix(QStringLiteral("Hue"));
    hue->setValue(30);
    hue->setMinimumHeight(22);
    auto *intBox = new CoSliderBox(CoSliderBox::Integer);
    intBox->setPrefix(QStringLiteral("Radius"));
    intBox->setValue(42);
    auto *decBox = new CoSliderBox(CoSliderBox::Decimal);
    decBox->setDecimals(1);
    decBox->setRange(0.0, 1.0, 10.0);
    decBox->setSliderType(CoSlider::Bar);
    decBox->setPrefix(QStringLiteral("Gamma"));
    decBox->setValue(2.2);
    CoSliderBox::adjustGroupLayout({intBox, decBox});
    auto *disabled = new CoSliderBox(CoSliderBox::Integer);
    disabled->setValue(30);
    disabled->setEnabled(false);

    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Sliders")), row++, 0, 1, 2);
    grid->addWidget(slider, row, 0);
    grid->addWidget(bar, row++, 1);
    grid->addWidget(hue, row, 0);
    grid->addWidget(intBox, row++, 1);
    grid->addWidget(decBox, row, 0);
    grid->addWidget(disabled, row++, 1);

    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto *cancel = glyphButton(QStringLiteral("common_cancel"), QStringLiteral("Cancel"), buttons);
    auto *checked = glyphButton(QStringLiteral("common_cancel"), QStringLiteral("Checked"), buttons);
    checked->setCheckable(true);
    checked->setChecked(true);
    auto *box = glyphButton(QStringLiteral("common_cancel"), QStringLiteral("Box set"), buttons);
    box->setIconModeBox();
    box->setIconPosition(CoIconButton::iconTop);
    box->setMinimumWidth(64);
    auto *off = glyphButton(QStringLiteral("common_cancel"), QStringLiteral("Disabled"), buttons);
    off->setEnabled(false);
    auto *anchor = glyphButton(QStringLiteral("popup_close"), QStringLiteral("Popup anchor"), buttons);
    anchor->setObjectName(QStringLiteral("anchor"));
    for (QWidget *w : {static_cast<QWidget *>(cancel), static_cast<QWidget *>(checked), static_cast<QWidget *>(box),
                       static_cast<QWidget *>(off), static_cast<QWidget *>(anchor)})
        buttonRow->addWidget(w);
    buttonRow->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Icon buttons")), row++, 0, 1, 2);
    grid->addWidget(buttons, row++, 0, 1, 2);

    auto *tracking = new CoTrackingComboBox;
    tracking->addItems({QStringLiteral("Normal"), QStringLiteral("Multiply"), QStringLiteral("Screen")});
    // The separator takes up an index of its own: Normal stays at 0, while Multiply moves to 2 and
    // Screen to 3.
    tracking->insertSeparator(1);
    tracking->setTracking(true);
    auto *pictures = new CoPixmapComboBox;
    for (int i = 0; i < 3; ++i) {
        pictures->addItem(QString());
        // The items carry no text; their picture is stored under the box's own role, with the
        // index doubling as the arrow variant.
        pictures->setItemData(i, arrowPicture(i), CoPixmapComboBox::PixmapRole);
    }
    pictures->setCurrentIndex(1);
    auto *fonts = new CoFontComboBox;
    fonts->setCurrentFontIndex(QFont(QStringLiteral("DejaVu Serif")));
    grid->addWidget(new QLabel(QStringLiteral("Combo boxes")), row++, 0, 1, 2);
    grid->addWidget(tracking, row, 0);
    grid->addWidget(pictures, row++, 1);
    grid->addWidget(fonts, row++, 0, 1, 2);

    auto *elided = new CoElidedLabel;
    elided->setText(QStringLiteral("/home/someone/Pictures/2026/holidays/by-the-sea/a-rather-long-file-name.jpg"));
    elided->setToolTipWhenElided(true);
    // Narrower than the long path above, so that the label has to shorten it and the tool tip
    // applies.
    elided->setMaximumWidth(260);
    grid->addWidget(elided, row++, 0, 1, 2);

    auto *scroll = new CoScrollArea(Qt::Vertical);
    auto *stack = new CoStackedWidget;
    // No transition time, so a screenshot cannot catch a page halfway through a change.
    stack->setDuration(0);
    auto *page = new QLabel(QStringLiteral("Busy panel: a stacked page in a scroll area\nunder the busy overlay"));
    page->setAlignment(Qt::AlignCenter);
    page->setMinimumHeight(110);
    stack->addWidget(page);
    scroll->setWidget(stack);
    scroll->setMinimumHeight(120);
    grid->addWidget(scroll, row++, 0, 1, 2);
    // The overlay is attached to the stack inside the scroll area, so it belongs to that panel and
    // not to the whole gallery.
    g.overlay = new CoWaitingWidget(stack);

    g.popup = new CoPopup(g.window, Qt::Tool | Qt::FramelessWindowHint);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(12, 0, 12, 12);
    contentLayout->addWidget(new QLabel(QStringLiteral("A popup right of its anchor")));
    auto *popupBox = new CoSliderBox(CoSliderBox::Integer);
    popupBox->setValue(25);
    contentLayout->addWidget(popupBox);
    g.popup->setContentWidget(content);
    // Ties the top right corner of the anchor button to the top left corner of the popup, which
    // puts the popup beside the button.
    g.popup->setAnchorWidget(anchor, Qt::AlignTop | Qt::AlignRight, Qt::AlignTop | Qt::AlignLeft, 0);
    return g;
}

// The window is moved and shown before the popup, whose place depends on where its anchor is on
// the screen. Showing only starts the painting, so the caller has to let events run before taking
// a picture.
void present(const WidgetGallery &gallery)
{
    gallery.window->move(20, 20);
    gallery.window->show();
    gallery.popup->show();
    gallery.overlay->showWaiting(true, 0);
    gallery.overlay->setProgress(40);
    gallery.overlay->setCancelable(true);
}

} // namespace Gallery
