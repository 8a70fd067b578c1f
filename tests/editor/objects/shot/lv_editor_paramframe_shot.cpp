// Shows the style groups of the object pages on a real display (the test runs it
// under Xvfb on a 1280 x 860 screen) in a themed panel beside the stand-in photo:
// the gradient group expanded on a duo fill with the tone-curve grid open, then the
// duo favourites with three stored pairs. Saves two screenshots per theme into the
// folder given as argument.
#include "WidgetGallery.h"

#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "EditorGradientCurveButton.h"
#include "EditorGradientFavoritesPopup.h"
#include "EditorObjectParamFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_paramframe_shot";

// There is no early return: a popup that is not found counts as a failure and its picture falls
// back to the window alone. Two popup checks and two shots make 4 the highest result.
int shootTheme(const QString &out, const QString &theme)
{
    int failures = 0;
    // Pairs are separated by a bar and the two colours of a pair by a comma, each written as a
    // decimal number with its alpha: QColor(255, 0, 102) becomes 4294901862. The last colour keeps
    // its alpha of 160. The value is stored before the frame is built and the favourites are
    // opened.
    CoConfig::setValue(QStringLiteral("Favorites/GradientDuo"),
                       QStringLiteral("%1,%2|%3,%4|%5,%6")
                           .arg(QColor(255, 0, 102).rgba()).arg(QColor(255, 153, 0).rgba())
                           .arg(QColor(20, 40, 160).rgba()).arg(QColor(80, 220, 255).rgba())
                           .arg(QColor(30, 120, 40).rgba()).arg(QColor(240, 240, 120, 160).rgba()));

    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setGeometry(20, 20, 900, 700);
    Gallery::applyStyle(&window);
    QWidget *page = Gallery::tabPage(&window);
    auto *row = new QHBoxLayout(page);
    auto *photo = new QLabel(page);
    photo->setPixmap(QPixmap::fromImage(Gallery::landscape(QSize(520, 620))));
    row->addWidget(photo);
    auto *own = new QFrame;
    (new QHBoxLayout(own))->addWidget(new QLabel(QStringLiteral("Page controls"), own));
    auto *frame = new EditorObjectParamFrame(own, QStringLiteral("Text"), true, page);
    // The photo's 520 and this 320 take 840 of the window's 900, leaving 60 for margins and
    // spacing. Aligned to the top, the frame is not stretched to the photo's height when few
    // groups are open.
    frame->setFixedWidth(320);
    row->addWidget(frame, 0, Qt::AlignTop);

    EditorGradient gradient;
    gradient.setEnabled(true);
    // The same two colours as the first stored pair, which the favourites are later expected to
    // show as current.
    gradient.setDuoColor0(QColor(255, 0, 102));
    gradient.setDuoColor1(QColor(255, 153, 0));
    gradient.setDuoCurve(QString());
    frame->setValue(EditorObjectParamFrame::FillGradient, QVariant::fromValue(gradient));
    frame->setValue(EditorObjectParamFrame::OutlineEnabled, true);
    frame->setValue(EditorObjectParamFrame::DropShadowEnabled, true);
    frame->setSelectedGroup(EditorObjectParamFrame::GradientGroup);
    window.show();
    settle(600);

    auto *curves = frame->findChild<EditorGradientCurveButton *>(QStringLiteral("gradientCurveButton"));
    QTest::mouseClick(curves, Qt::LeftButton);
    settle(600);
    auto *curvePopup = window.findChild<CoPopup *>(QStringLiteral("curvePopup"));
    // Ten is a lower limit, not an exact count: nine buttons fail, while a bundle with more curves
    // still passes.
    if (!curvePopup || curvePopup->findChildren<CoIconButton *>().size() < 10) {
        std::fprintf(stderr, "%s: the curve grid did not open with the bundle's curves\n", kProgram);
        ++failures;
    }
    // A popup may reach past the window's edge, so the picture covers the rectangle around both.
    // It is worked out while the popup is still open.
    const QRect withCurves = curvePopup ? window.frameGeometry().united(curvePopup->frameGeometry())
                                        : window.frameGeometry();
    if (!Gallery::shootArea(withCurves, out + QStringLiteral("/editor-paramframe-curves-%1.png").arg(theme), kProgram))
        ++failures;
    // Closed before the favourites are opened, so that the second picture holds one popup only.
    if (curvePopup)
        curvePopup->reject();
    settle(300);

    QTest::mouseClick(frame->findChild<CoIconButton *>(QStringLiteral("gradientDuoFavoritesButton")), Qt::LeftButton);
    settle(600);
    auto *favorites = window.findChild<EditorGradientFavoritesPopup *>(QStringLiteral("gradientFavoritesPopup"));
    // The tests run from left to right, so the list is not touched when the popup is missing.
    // Index 0 is the pair that matches the frame's gradient.
    if (!favorites || favorites->listWidget()->count() != 3 || favorites->listWidget()->currentIndex() != 0) {
        std::fprintf(stderr, "%s: the favourites did not open on the first of three pairs\n", kProgram);
        ++failures;
    }
    const QRect withFavorites = favorites ? window.frameGeometry().united(favorites->frameGeometry())
                                          : window.frameGeometry();
    if (!Gallery::shootArea(withFavorites, out + QStringLiteral("/editor-paramframe-favorites-%1.png").arg(theme),
                            kProgram))
        ++failures;
    if (favorites)
        favorites->reject();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    // No object mode is registered here, since the frame is built directly in a plain window
    // without an editor.
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
