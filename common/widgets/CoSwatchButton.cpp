#include "CoSwatchButton.h"

#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoPopup.h"
#include "CoFocusMark.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "CoSettings.h"
#include "CoSys.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <QPainter>

CoSwatchButton::CoSwatchButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setMinimumSize(32, 24);
}

void CoSwatchButton::setBorderColor(const QColor &color)
{
    mBorderColor = color;
    update();
}

void CoSwatchButton::showPopup(CoPopup *popup)
{
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchorWidget(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
}

void CoSwatchButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    updateFace();
}

QBrush CoSwatchButton::tileBrush(const QImage &image) const
{
    if (image.isNull())
        return QBrush();
    QBrush brush(image);
    const QRectF r(contentsRect());
    const double d = CoSys::scaleFactor(this);
    brush.setTransform(QTransform::fromTranslate(r.left(), r.top()).scale(1 / d, 1 / d));
    return brush;
}

void CoSwatchButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(contentsRect());
    QPen pen(QColor(128, 128, 128), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (isEnabled()) {
        p.fillRect(r, QBrush(*CoResource::backgroundPattern()));
        const QBrush face = faceBrush();
        if (face.style() != Qt::NoBrush)
            p.fillRect(r, face);
        pen.setColor(mBorderColor);
        pen.setWidthF(property("_selected").toBool() ? 5.0 : 2.0);
    } else {
        p.setOpacity(0.3);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    if (CoFocusMark::isShown(this)) {
        p.setOpacity(1.0);
        CoFocusMark::paint(&p, rect(), this);
    }
}

namespace CoSwatchPopup {

CoImageListWidget *newList(QWidget *content, CoImageListItemDelegate *delegate)
{
    auto *list = new CoImageListWidget(content);
    list->setImageSize(QSize(64, 64));
    list->setColumnCount(5);
    list->setNameVisible(CoSettings::isTesting());
    list->setItemDelegate(delegate);
    return list;
}

QStringList listFiles(const QString &folder, const QString &filter)
{
    // Library folders hold a few hundred files.
    constexpr int kMaxEntries = 10000;
    QStringList names;
    for (const QFileInfo &file : CoResource::filesBelow(folder, {filter}, QDir::Name | QDir::IgnoreCase)) {
        if (names.size() == kMaxEntries)
            break;
        names << file.fileName();
    }
    return names;
}

void sortByKey(QList<CoImageListItem> &entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CoImageListItem &a, const CoImageListItem &b) { return a.key < b.key; });
}

void setValues(const QList<CoSliderBox *> &boxes, const QVector<double> &values)
{
    for (int i = 0; i < boxes.size() && i < values.size(); ++i) {
        const QSignalBlocker block(boxes.at(i));
        boxes.at(i)->setValue(values.at(i));
    }
}

CoSliderBox *addBox(QGridLayout *grid, int row, const QString &label, double min, double stop, double max,
                    double value)
{
    QWidget *content = grid->parentWidget();
    grid->addWidget(new QLabel(label, content), row, 0);
    auto *box = new CoSliderBox(CoSliderBox::Integer, content);
    box->setRange(min, stop, max);
    box->setValue(value);
    grid->addWidget(box, row, 1);
    return box;
}

QDialogButtonBox *addButtons(CoPopup *popup, QWidget *content, CoIconButton **restore)
{
    auto *buttons = new QDialogButtonBox(content);
    buttons->setObjectName(QStringLiteral("bottom"));
    auto *ok = new CoIconButton(content);
    ok->setText(CoPopup::tr("ok"));
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    auto *cancel = new CoIconButton(content);
    cancel->setText(CoPopup::tr("cancel"));
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    *restore = new CoIconButton(content);
    (*restore)->setText(CoPopup::tr("restoredefaults.short"));
    buttons->addButton(*restore, QDialogButtonBox::ResetRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, popup, &CoPopup::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, popup, &CoPopup::reject);
    return buttons;
}

int closingReport(bool tracking, bool accepted, const CoImageListWidget *list)
{
    if (!tracking)
        return accepted ? 1 : 0;
    return (accepted && list->selectedFilePath() == list->filePath()) ? 1 : 2;
}

} // namespace CoSwatchPopup
