// A small window holding one of each common widget, styled with a theme of the
// built bundle; used by the themed-widget test and the screenshot program.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>

class QImage;
class QRect;
class QSize;
class QTemporaryDir;
class QWidget;
class CoPopup;
class CoWaitingWidget;

struct WidgetGallery {
    QWidget *window = nullptr;
    CoPopup *popup = nullptr;
    CoWaitingWidget *overlay = nullptr;
};

namespace Gallery {

// Runs the event loop for a while, so that a real display can catch up.
inline void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Runs the event loop until pred holds; false when timeoutMs passed first.
inline bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        settle(20);
    }
    return true;
}

// Registers the built bundle; false when it is missing.
bool loadBundle();

// The set-up of a screenshot program. Before its application object: a private
// home for the life of home, standard folders in test mode.
void useTemporaryHome(const QTemporaryDir &home);
// After it: the Fusion style with a pinned font, the built bundle and English
// captions, and the output folder named by the first argument. False, with a
// message naming program on stderr, when one of them is missing.
bool startScreenshots(const char *program, QString *out);
// Whether a screenshot shows something: more than a handful of colours.
bool looksPainted(const QImage &image);
// The main() of a screenshot program: a private home, the application object, the
// set-up of startScreenshots, then shootTheme(out, theme) (the failures it counts)
// for the basic and darkgray themes. The program's exit code.
int runThemeShots(int argc, char **argv, const char *program,
                  int (*shootTheme)(const QString &out, const QString &theme));
// Grabs the screen area of the window's frame and saves it as file; false, with a
// message naming program on stderr, when the grab shows nothing (unless few colours
// are expected: painted false) or cannot be saved.
bool shoot(QWidget *window, const QString &file, const char *program, bool painted = true);
// The same for an area of the screen (a window with its popups or tool windows).
bool shootArea(const QRect &area, const QString &file, const char *program, bool painted = true);
// A landscape made of gradients (sky, sun, hills), a stand-in photo.
QImage landscape(QSize size);
// Makes the theme current for new widgets (images, icon colours).
bool useTheme(const QString &theme);
WidgetGallery build();
// Applies the theme's style sheets to the window; the popup follows as its child.
bool applyStyle(QWidget *window);
// Fills the window with one tab page, as the screens' panels sit in one, with the
// theme's window colour; the page to lay the content out on.
QWidget *tabPage(QWidget *window);
// Shows the window, the anchored popup and the overlay with a progress bar.
void present(const WidgetGallery &gallery);
// A window with the output folder and file naming panels, the naming panel on its
// basic or advanced page.
QWidget *buildOutputPage(bool advanced);

} // namespace Gallery
