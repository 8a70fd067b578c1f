// Shows the paint bucket of the editor's brush mode on a real display (the test
// runs it under Xvfb): its page beside the photo after a click in the sky with a
// pattern fill at 60 % opacity; saves one screenshot per theme into the folder
// given as argument.
#include "WidgetGallery.h"
#include "BrushShot.h"
#include "EditorShotWindow.h"

#include "BrushPaintBucketEngine.h"
#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushMode.h"
#include "EditorBrushPaintBucket.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorImageItem.h"
#include "EditorTopFrame.h"

#include <QGraphicsSceneMouseEvent>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_paintbucket_shot";

// Gives back the count of failed checks, or 1 at once when the dialog, the bucket's button or its
// page is missing, since nothing after that could run.
int shootTheme(const QString &out, const QString &theme)
{
    // Comes before everything else, so that it is in force when defaultPattern() is asked for
    // below.
    CoBrush::useShippedLibraries();
    EditorBasicMode::registerModule();
    EditorBrushMode::registerModule();
    EditorShotWindow editor(QSize(2400, 1600));
    QWidget &window = editor.window;
    EditorBrushMode *mode = nullptr;
    EditorBrushPropertyDialog *dialog = BrushShot::openDialog(editor, mode, kProgram);
    if (!dialog)
        return 1;
    int failures = 0;
    CoIconButton *bucketButton = dialog->brushButton(4);
    if (!bucketButton) {
        std::fprintf(stderr, "%s: the paint bucket is not in the brush list\n", kProgram);
        return 1;
    }
    bucketButton->click();
    settle(200);
    auto *layer = static_cast<EditorBrushControlItem *>(editor.area->brushControlItem());
    auto *bucket = qobject_cast<EditorBrushPaintBucket *>(layer->brush());
    CoBrushButton *fillButton = nullptr;
    QList<CoSliderBox *> sliders;
    // findChildren() also returns sliders that are hidden at the moment, so only visible ones
    // count. The prefix is compared with the bucket's own translated text, which keeps the search
    // independent of the language.
    for (CoSliderBox *slider : dialog->findChildren<CoSliderBox *>())
        if (slider->isVisible() && slider->prefix() == EditorBrushPaintBucket::tr("opacity"))
            sliders << slider;
    // An empty list must stop the run here, because sliders.first() is used below without another
    // check.
    if (!bucket || sliders.isEmpty()) {
        std::fprintf(stderr, "%s: the paint bucket's page is missing\n", kProgram);
        return 1;
    }
    // A pattern at 60 %, as the fill button and the opacity slider give them.
    CoBrush pattern(QColor(255, 255, 255), CoBrush::defaultPattern(), 255);
    pattern.setType(CoBrush::Pattern);
    // There is no break: if several brush buttons are visible, the last one found is used. If none
    // is, fillButton stays null and the pattern is not handed over.
    for (CoBrushButton *button : dialog->findChildren<CoBrushButton *>())
        if (button->isVisible())
            fillButton = button;
    if (fillButton) {
        fillButton->setBrush(pattern);
        // The button gets the brush for its own display, and the signal passes the same brush on
        // to those who listen for a change.
        emit fillButton->brushChanged(pattern);
    }
    // Set after the pattern has been handed over, so that the slider has the last word on the
    // opacity: 60 % of 255 is the 153 expected below.
    sliders.first()->setValue(60);
    settle(200);
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMousePress, QPoint(400, 250), Qt::LeftButton);
    // Press and release at the same point, with no move between them, make a plain click. The
    // release carries no button because none is held any more.
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMouseRelease, QPoint(400, 250), Qt::NoButton);
    Gallery::waitUntil([&] { return layer->brushEngine()->isIdle(); }, 20000);
    // Three things have to hold: the click made exactly one undo step, the pattern arrived as the
    // fill's type, and the slider's 60 arrived as opacity 153. Any one of them failing counts as a
    // single failure.
    if (bucket->engine()->undoCount() != 1 || bucket->fill().type() != CoBrush::Pattern
        || bucket->fill().opacity() != 153) {
        std::fprintf(stderr, "%s: the pattern fill of the sky was not made\n", kProgram);
        ++failures;
    }
    settle(400);
    if (!Gallery::shootArea(window.frameGeometry().united(dialog->frameGeometry()),
                            out + QStringLiteral("/editor-paintbucket-%1.png").arg(theme), kProgram))
        ++failures;
    editor.area->topFrame()->setMode(EditorTopFrame::BasicMode);
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
