// The screen colour picker and the screen region recorder on a real display (the
// test runs it under Xvfb), per theme: the picker, opened from the tools menu, over a
// window of colour bands with two colours picked into its history, and the
// recorder's frame over the same window while it records, its time running. Saves
// the screenshots into the folder given as argument.
#include "CaptureShots.h"
#include "WidgetGallery.h"

#include "CoConfig.h"
#include "ColorPickerDialog.h"
#include "EditorWidget.h"
#include "FSPathInfo.h"
#include "MainWindow.h"
#include "ScreenRecordDialog.h"
#include "ToolMenuManager.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <cstdio>

namespace
{

using Gallery::settle;

const char *const kProgram = "lv_colorpicker_shot";

// Vertical bands of eight hues over a lightness ramp from top to bottom.
QImage colourBands(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int bands = 8;
    for (int i = 0; i < bands; ++i) {
        const QRect band(i * size.width() / bands, 0, size.width() / bands + 1, size.height());
        QLinearGradient ramp(0, 0, 0, size.height());
        ramp.setColorAt(0, QColor::fromHsv(i * 45, 120, 255));
        ramp.setColorAt(1, QColor::fromHsv(i * 45, 255, 110));
        painter.fillRect(band, ramp);
    }
    return image;
}

int shootTheme(const QString &out, const QString &theme)
{
    CaptureShots::useTheme(theme);
    CoConfig::setValue(QStringLiteral("ColorPicker/Zoom"), 8);
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    const QImage bands = colourBands(desktop.size());
    QLabel backdrop;
    CaptureShots::showBackdrop(backdrop, bands, desktop);
    MainWindow window(false);
    auto *picker = qobject_cast<ColorPickerDialog *>(
        CaptureShots::openTool(window, QRect(20, 40, 760, 560), "colorpicker", 120, kProgram));
    if (!picker)
        return 1;
    picker->activateWindow();
    int failures = 0;
    const QPoint picks[] = { QPoint(300, 700), QPoint(1250, 650) };
    for (const QPoint &at : picks) {
        QCursor::setPos(at);
        settle(300);
        QTest::keyClick(picker, Qt::Key_Space);
        settle(100);
    }
    // The pointer rests on a third colour, shown in the magnifier and the values.
    // On the edge of two bands, so the magnifier shows both; the toast of the last
    // copy has gone.
    QCursor::setPos(QPoint(601, 880));
    settle(3000);
    const QStringList expected { QStringLiteral("#") + bands.pixelColor(picks[1]).name().mid(1),
        QStringLiteral("#") + bands.pixelColor(picks[0]).name().mid(1) };
    const QStringList history { picker->findChild<QLabel *>(QStringLiteral("history0"))->text(),
        picker->findChild<QLabel *>(QStringLiteral("history1"))->text() };
    if (history != expected || QColor(picker->currentColor()) != bands.pixelColor(601, 880)) {
        std::fprintf(stderr, "%s: the picker shows %s, expected %s\n", kProgram,
            qPrintable(history.join(' ')), qPrintable(expected.join(' ')));
        ++failures;
    }
    if (!Gallery::shootArea(desktop, QStringLiteral("%1/colorpicker_%2.png").arg(out, theme), kProgram))
        ++failures;
    picker->hide();

    // The recorder over the bands, recording.
    ScreenRecordDialog recorder(&window);
    QStringList revealed;
    recorder.setRevealer([&revealed](const FS::PathInfo &location) { revealed << location.path(); });
    recorder.setGeometry(900, 300, 480, 360);
    recorder.show();
    settle(400);
    recorder.findChild<QAbstractButton *>(QStringLiteral("startButton"))->click();
    settle(1300);
    const QString file = QStringLiteral("%1/screenrecord_%2.png").arg(out, theme);
    if (!Gallery::shootArea(desktop, file, kProgram))
        ++failures;
    recorder.findChild<QAbstractButton *>(QStringLiteral("stopButton"))->click();
    const QImage shot(file);
    QWidget *area = recorder.captureArea();
    const QPoint hole = area->mapToGlobal(area->rect().center());
    const QString time = recorder.findChild<QLabel *>(QStringLiteral("timeLabel"))->text();
    // Through the hole the bands show; the time ran.
    if (shot.isNull() || shot.pixel(hole) != bands.pixel(hole) || !time.startsWith(QLatin1String("00:0"))
        || time == QLatin1String("00:00") || revealed.size() != 1) {
        std::fprintf(stderr, "%s: the recorder did not record through its hole (time %s)\n", kProgram,
            qPrintable(time));
        ++failures;
    }
    for (const QString &path : revealed)
        QFile::remove(path);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    ToolsModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
