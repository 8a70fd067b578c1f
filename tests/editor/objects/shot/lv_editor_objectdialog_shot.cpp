// Shows the object dialog on a real display (the test runs it under Xvfb on a
// 1280 x 860 screen): the editor's object mode with a text object inserted by its
// Text button, restyled on the text page (outline, a duo gradient fill) and the
// dialog docked at the right with the gradient group open; then the question
// before objects beyond the photo are merged. Saves two screenshots per theme into
// the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "CoIconButton.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectMergeDialog.h"
#include "EditorObjectMode.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectTextItem.h"
#include "EditorObjectTextPropFrame.h"
#include "EditorTopFrame.h"

#include <QTest>
#include <QTextEdit>

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_objectdialog_shot";

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    int failures = 0;
    EditorTopFrame *top = editor.area->topFrame();
    top->setMode(EditorTopFrame::ObjectMode);
    auto *mode = qobject_cast<EditorObjectMode *>(top->currentModeFrame());
    if (!mode) {
        std::fprintf(stderr, "%s: the editor has no object mode\n", kProgram);
        return 1;
    }
    settle(300);
    CoIconButton *textButton = nullptr;
    for (CoIconButton *button : mode->insertButtons())
        if (button->iconName() == QLatin1String("object_text") && !button->isHidden())
            textButton = button;
    if (!textButton) {
        std::fprintf(stderr, "%s: the object mode offers no text\n", kProgram);
        return 1;
    }
    textButton->click();
    settle(500);
    auto *dialog = qobject_cast<EditorObjectPropertyDialog *>(mode->existingPropertyDialog());
    EditorObjectControlItem *layer = mode->objectLayer();
    if (!dialog || layer->selectedItemList().size() != 1 || !dialog->isVisible()) {
        std::fprintf(stderr, "%s: the new text is not shown in the dialog\n", kProgram);
        return 1;
    }
    EditorObjectTextPropFrame *page = dialog->textPropFrame();
    page->textEdit()->selectAll();
    QTest::keyClicks(page->textEdit(), QStringLiteral("Summer"));
    auto *text = qobject_cast<EditorObjectTextItem *>(page->item());
    EditorGradient gradient = text->textGradient();
    gradient.setEnabled(true);
    gradient.setDuoColor0(QColor(255, 210, 60));
    gradient.setDuoColor1(QColor(230, 60, 90));
    text->setTextGradient(gradient);
    text->setOutlineEnabled(true);
    page->setItem(text);
    page->paramFrame()->setSelectedGroup(EditorObjectParamFrame::GradientGroup);
    settle(600);
    if (text->text() != QLatin1String("Summer") || !page->isVisible()) {
        std::fprintf(stderr, "%s: the text page does not edit the object\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-objectdialog-text-%1.png").arg(theme), kProgram))
        ++failures;

    EditorObjectMergeDialog question(&editor.window);
    question.show();
    settle(500);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-objectdialog-merge-%1.png").arg(theme), kProgram))
        ++failures;
    question.reject();
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    EditorObjectMode::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
