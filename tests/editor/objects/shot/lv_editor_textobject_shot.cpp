// Shows text objects on the editor's photo on a real display (the test runs it under
// Xvfb on a 1280 x 860 screen): a title in the default family with an outline and an
// outer shadow, a date tag filled with a duo gradient under a drop shadow, two
// centred lines underlined and struck through, and an outline without fill, one of
// them selected on the object layer; then the saved-template popup over the editor
// with its preview of the first stored template. Saves two screenshots per theme into
// the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "EditorGradient.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectRubberBand.h"
#include "EditorObjectTextItem.h"
#include "GraphicsView.h"
#include "JsonConverter.h"
#include "UserSetDatabase.h"
#include "UserSetListPopup.h"

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_textobject_shot";

EditorObjectTextItem *addText(EditorObjectControlItem *layer, const QString &text, const QPointF &centre,
    double height)
{
    auto *item = new EditorObjectTextItem(nullptr);
    item->setText(text);
    item->setTextHeight(height);
    item->setPos(centre);
    layer->addItem(item);
    return item;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    int failures = 0;
    auto *layer = qobject_cast<EditorObjectControlItem *>(editor.area->objectControlItem());
    if (!layer) {
        std::fprintf(stderr, "%s: the editor has no object layer of the objects area\n", kProgram);
        return 1;
    }
    layer->enter();
    layer->setExifTagMap({ { QStringLiteral("DATE"), QStringLiteral("1 May 2024") } });

    // The default family ("Impact", or the face that stands in for it).
    EditorObjectTextItem *title = addText(layer, QStringLiteral("SUMMER HILLS"), QPointF(0, -640), 300);
    title->setOutlineEnabled(true);
    title->setOutlineWidth(30);
    title->setShadowMode(EditorObjectItem::OuterShadow);
    title->setOuterShadowLength(40);

    EditorObjectTextItem *date = addText(layer, QStringLiteral("[DATE]"), QPointF(-650, -120), 200);
    date->setFontFamily(QStringLiteral("DejaVu Sans"));
    date->setBold(true);
    EditorGradient gradient;
    gradient.setType(EditorGradient::Duo);
    gradient.setDuoColor0(QColor(255, 214, 60));
    gradient.setDuoColor1(QColor(220, 40, 110));
    gradient.setEnabled(true);
    date->setTextGradient(gradient);
    date->setShadowMode(EditorObjectItem::DropShadow);
    date->setDropShadowLength(60);
    date->setDropShadowRadius(20);

    EditorObjectTextItem *lines = addText(layer, QStringLiteral("Two lines\nunder and through"), QPointF(700, 250), 120);
    lines->setFontFamily(QStringLiteral("DejaVu Serif"));
    lines->setItalic(true);
    lines->setUnderline(true);
    lines->setStrikeThrough(true);
    lines->setAlignment(Qt::AlignHCenter);
    lines->setTextBrush(CoBrush(QColor(40, 60, 140), QString(), 255));
    lines->setShadowMode(EditorObjectItem::DropShadow);
    lines->setDropShadowColor(QColor(255, 255, 255, 200));
    lines->setDropShadowAngle(45);

    EditorObjectTextItem *hollow = addText(layer, QStringLiteral("outline only"), QPointF(-600, 600), 220);
    hollow->setFontFamily(QStringLiteral("DejaVu Sans"));
    hollow->setBold(true);
    hollow->setOutlineEnabled(true);
    hollow->setOutlineOnly(true);
    hollow->setOutlineWidth(20);
    hollow->setOutlineBrush(CoBrush(QColor(255, 255, 255), QString(), 255));
    hollow->setAngle(-8);

    layer->rubberBand()->selectItem(date, true);
    settle(700);

    if (date->lines() != QStringList { QStringLiteral("1 May 2024") }) {
        std::fprintf(stderr, "%s: the date tag was not expanded (%s)\n", kProgram,
            qPrintable(date->lines().join(QLatin1Char('|'))));
        ++failures;
    }
    for (EditorObjectTextItem *item : { title, date, lines, hollow }) {
        if (!(item->rect().width() > 100)) {
            std::fprintf(stderr, "%s: \"%s\" has no width\n", kProgram, qPrintable(item->text()));
            ++failures;
        }
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-textobjects-%1.png").arg(theme), kProgram))
        ++failures;

    // The saved-template popup: the stored title over the current text's place.
    for (const UserSetItem &item : UserSetDatabase::instance()->list(UserSetDatabase::TextTemplate))
        UserSetDatabase::instance()->removeItem(item.id);
    const QVariantMap stored = layer->saveProjectItem(title).toMap();
    UserSetDatabase::instance()->addItem(UserSetDatabase::TextTemplate, QStringLiteral("Summer title"),
        JsonConverter::mapToJsonString({ { QStringLiteral("object"), stored } }, true, nullptr));
    UserSetDatabase::instance()->addItem(UserSetDatabase::TextTemplate, QStringLiteral("Dated"),
        JsonConverter::mapToJsonString({ { QStringLiteral("object"), layer->saveProjectItem(date).toMap() } },
            true, nullptr));
    UserSetListPopup popup(UserSetDatabase::TextTemplate, &editor.window);
    popup.setTextData(date->state(EditorObjectItem::StateType::Project), layer->exifTagMap());
    popup.move(editor.window.geometry().topLeft() + QPoint(380, 120));
    popup.show();
    settle(600);
    auto *preview = popup.findChild<GraphicsView *>(QStringLiteral("preview"));
    if (!preview || !preview->isVisible()) {
        std::fprintf(stderr, "%s: the popup shows no preview\n", kProgram);
        ++failures;
    }
    const QRect area = editor.window.frameGeometry().united(popup.frameGeometry());
    if (!Gallery::shootArea(area, out + QStringLiteral("/editor-texttemplates-%1.png").arg(theme), kProgram))
        ++failures;
    popup.close();
    settle(100);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
