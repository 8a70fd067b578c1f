/*
 * Lets the user pick a width, a height and a background fill, and paints a picture from them. The
 * constructor fills the fields from one stored map, and the destructor writes them back under the
 * same key. In between, the widgets are the only state: createImage reads them at the moment of
 * the call, so it has to run while the dialog still exists.
 */
#include "EditorCreateNewDialog.h"

#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoConfig.h"
#include "WheelEventEater.h"

#include <QBrush>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>

namespace {
const char kKey[] = "Editor/New";
constexpr int kDefaultSide = 800;

// The stored side, or the default for a missing or unreadable value; within 1..5000.
int side(const QVariantMap &map, const char *key)
{
    // A missing key gives an empty string, which fails to parse and so yields 800. A stored "0"
    // does parse and is raised to 1, and "9000" is cut to 5000.
    bool ok = false;
    const int value = map.value(QLatin1String(key)).toString().toInt(&ok);
    return ok ? qBound(1, value, EditorCreateNewDialog::kMaxSide) : kDefaultSide;
}
} // namespace

EditorCreateNewDialog::EditorCreateNewDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("editor/new"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *grid = new QGridLayout(this);
    mWidth = new QSpinBox(this);
    mWidth->setObjectName(QStringLiteral("width"));
    mHeight = new QSpinBox(this);
    mHeight->setObjectName(QStringLiteral("height"));
    for (QSpinBox *box : {mWidth, mHeight}) {
        box->setRange(1, kMaxSide);
        WheelEventEater::instance()->addSpinBox(box);
    }
    grid->addWidget(new QLabel(tr("width") + QStringLiteral(" (px)"), this), 0, 0);
    grid->addWidget(mWidth, 0, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("height") + QStringLiteral(" (px)"), this), 1, 0);
    grid->addWidget(mHeight, 1, 1, Qt::AlignRight);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, 2, 0, 1, 2);

    auto *inner = new QGridLayout;
    inner->addWidget(new QLabel(tr("background"), this), 0, 0);
    mBackground = new CoBrushButton(this);
    mBackground->setObjectName(QStringLiteral("background"));
    mBackground->setOpacityEnabled(true);
    mBackground->setOpacitySliderEnabled(true);
    inner->addWidget(mBackground, 0, 1, 2, 1, Qt::AlignRight);
    grid->addLayout(inner, 3, 0, 1, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 4, 0, 1, 2);

    const QVariantMap stored = CoConfig::mapValue(QLatin1String(kKey));
    mWidth->setValue(side(stored, "width"));
    mHeight->setValue(side(stored, "height"));
    // Opaque white stands unless a fill was stored.
    CoBrush brush(QColor(255, 255, 255), QString(), 255);
    const auto fill = stored.constFind(QStringLiteral("backgroundBrush"));
    if (fill != stored.constEnd())
        brush.restore(fill.value().toString());
    mBackground->setBrush(brush);
}

EditorCreateNewDialog::~EditorCreateNewDialog()
{
    // The base class destructor deletes the child widgets after this body, so the fields can still
    // be read here.
    QVariantMap map;
    map.insert(QStringLiteral("width"), mWidth->value());
    map.insert(QStringLiteral("height"), mHeight->value());
    map.insert(QStringLiteral("backgroundBrush"), mBackground->brush().save());
    CoConfig::setValue(QLatin1String(kKey), map);
}

IMG::Image EditorCreateNewDialog::createImage() const
{
    const int w = mWidth->value();
    const int h = mHeight->value();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its buffer cannot be allocated; 5000 x 5000 pixels at 4 bytes each take
    // 100 MB.
    if (image.isNull())
        return IMG::Image();
    // A new QImage has uninitialised pixels, which would show through a translucent fill.
    image.fill(Qt::transparent);
    CoBrush brush = mBackground->brush();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setOpacity(brush.opacity() / 255.0);
    QBrush qbrush = brush.qBrush(QSizeF(w, h), QSizeF(-1, -1));
    // Multiplied on the right, the shift applies after the brush's own transform and is not scaled
    // by it. An 800 x 600 picture moves the origin to (400, 300).
    qbrush.setTransform(qbrush.transform() * QTransform::fromTranslate(w / 2, h / 2));
    painter.fillRect(QRect(0, 0, w, h), qbrush);
    painter.end();
    return IMG::Image(image);
}
