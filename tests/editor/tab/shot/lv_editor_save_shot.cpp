// Shows the editor's save dialog on a real display (the test runs it under Xvfb)
// over the editor tab with an edited photo that has transparent corners, so that
// the matte colour row shows too. Saves one screenshot per theme into the folder
// given as argument.
#include "WidgetGallery.h"

#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorSaveDialog.h"
#include "EditorWidget.h"
#include "CoIconButton.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

using Gallery::settle;

QImage roundedPhoto()
{
    const QImage photo = Gallery::landscape(QSize(1600, 1000));
    QImage rounded(photo.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rounded.rect()), 120, 120);
    painter.setClipPath(path);
    painter.drawImage(0, 0, photo);
    return rounded;
}

int shootTheme(const QString &out, const QString &theme)
{
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 1100, 760);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tab = new EditorWidget(&window);
    tab->setWaitingWidget(new CoWaitingWidget(&window));
    layout->addWidget(tab);
    window.show();
    EditorArea *area = tab->editorArea();
    area->loadImage(QStringLiteral("/home/user/Pictures/Holiday 2024"), QStringLiteral("IMG_0412.png"),
                    IMG::Image(roundedPhoto()));
    settle(400);

    auto *dialog = new EditorSaveDialog(area);
    dialog->setImage(area->imagePath(), area->imageName(), IMG::Image(area->qImage()), false);
    dialog->show();
    settle(600);

    int failures = 0;
    if (!dialog->saveButton()->isEnabled() || !dialog->transparencyFrame()->isVisible()) {
        std::fprintf(stderr, "lv_editor_save_shot: the save button or the matte colour row is missing\n");
        ++failures;
    }
    // The project button names the key that saves a project, not the direct save.
    const QString projectKey = EditorSaveDialog::projectShortcut().toString(QKeySequence::NativeText);
    if (!dialog->saveProjectButton()->text().endsWith(QStringLiteral("(%1)").arg(projectKey))) {
        std::fprintf(stderr, "lv_editor_save_shot: the project button reads \"%s\"\n",
                     qPrintable(dialog->saveProjectButton()->text()));
        ++failures;
    }
    // The JPEG size estimate arrives by itself.
    auto *sizeButton = dialog->findChild<CoIconButton *>(QStringLiteral("sizeButton"));
    QElapsedTimer timer;
    timer.start();
    while (sizeButton && !sizeButton->text().endsWith(QLatin1Char('B')) && timer.elapsed() < 10000)
        settle(50);
    if (!sizeButton || !sizeButton->text().endsWith(QLatin1Char('B'))) {
        std::fprintf(stderr, "lv_editor_save_shot: no JPEG size estimate\n");
        ++failures;
    }
    if (!Gallery::shoot(dialog, out + QStringLiteral("/editor-save-%1.png").arg(theme), "lv_editor_save_shot"))
        ++failures;
    delete dialog;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, "lv_editor_save_shot", shootTheme);
}
