// Opens the lens-profile correction by its id in the editor tab's property box on
// a real display (the test runs it under Xvfb), beside a photo with a grid of
// straight lines whose metadata names
// a camera and lens of the bundled lens database, and waits for the corrected
// preview with the camera, lens and the profile's switches preselected. Saves one
// screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "../LensExifFixture.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLensfun.h"
#include "IMGImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPen>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_lensfun_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    // Straight lines over the landscape show the lens's distortion being corrected.
    QImage picture = Gallery::landscape(QSize(3000, 2000));
    {
        QPainter painter(&picture);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 8));
        for (int x = 150; x < picture.width(); x += 300)
            painter.drawLine(x, 0, x, picture.height());
        for (int y = 100; y < picture.height(); y += 300)
            painter.drawLine(0, y, picture.width(), y);
    }
    IMG::Image photo(picture);
    photo.setExif(LensExifFixture::exif({{"make", "PENTAX"},
                                          {"model", "PENTAX K-5"},
                                          {"lensmodel", "smc PENTAX-DA 16-45mm F4 ED AL"},
                                          {"fstop", "56/10"},
                                          {"focallength", "16/1"}}));
    editor.area->loadImage(QStringLiteral("/photos"), QStringLiteral("landscape.jpg"), photo);
    settle(400);
    EditorPropertyBox *box = editor.area->propertyBox();
    const QString tool = QStringLiteral("Lensfun");
    if (!EditorPropertyFactory::contains(tool)) {
        std::fprintf(stderr, "%s: no tool \"Lensfun\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(tool);
    auto *panel = qobject_cast<EditorPropertyLensfun *>(box->currentWidget());
    for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the lens-profile correction shows no preview\n", kProgram);
        return 1;
    }
    settle(1500);
    int failures = 0;
    if (panel->lensBox()->currentIndex() <= 0 || !panel->distortionBox()->isChecked()) {
        std::fprintf(stderr, "%s: no lens profile preselected (camera \"%s\", lens \"%s\")\n", kProgram,
                     qPrintable(panel->modelBox()->currentText()), qPrintable(panel->lensBox()->currentText()));
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-lensfun-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
