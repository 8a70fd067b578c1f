/*
 * Puts the quality frame into an OK/Cancel dialog and hands quality and image straight through to
 * it; no quality is stored here, so quality() reads the slider even after exec() has returned.
 */
#include "JpegQualityDialog.h"

#include "JpegQualityFrame.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

JpegQualityDialog::JpegQualityDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    mFrame = new JpegQualityFrame;
    mFrame->setObjectName(QStringLiteral("qualityFrame"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttons"));
    layout->addWidget(mFrame);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int JpegQualityDialog::quality() const
{
    return mFrame->value();
}

void JpegQualityDialog::setQuality(int quality)
{
    // Acts like a slider move, so once an image is set this also starts a size estimate.
    mFrame->setValue(quality);
}

void JpegQualityDialog::setImage(const QImage &image)
{
    mFrame->setImage(image);
}
