/*
 * Builds a small form in code and hands back what was typed through result(). OK and Cancel just
 * close the dialog with their code; nothing is checked here, so a caller reads result() after
 * Accepted and decides itself about an empty name, as ShareDialog does.
 */
#include "ShareCreateAlbumDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

ShareCreateAlbumDialog::ShareCreateAlbumDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShareCreateAlbumDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("share/createalbum"));
    resize(452, 261);
    auto *grid = new QGridLayout;
    auto *nameLabel = new QLabel(tr("share/albumname"), this);
    nameLabel->setObjectName(QStringLiteral("label"));
    mName = new QLineEdit(this);
    mName->setObjectName(QStringLiteral("nameLineEdit"));
    auto *descriptionLabel = new QLabel(tr("share/albumdescription"), this);
    descriptionLabel->setObjectName(QStringLiteral("label_2"));
    mDescription = new QTextEdit(this);
    mDescription->setObjectName(QStringLiteral("descriptionTextEdit"));
    // Pasted text loses its formatting on entry, so the field shows what toPlainText() will
    // return.
    mDescription->setAcceptRichText(false);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(mName, 0, 1);
    grid->addWidget(descriptionLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(mDescription, 1, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Made with the dialog as parent, this becomes its top layout; grid has no parent until
    // addLayout takes it over.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void ShareCreateAlbumDialog::result(QString &name, QString &description) const
{
    // A name of blanks alone comes out empty, which ShareDialog takes as no name. The description
    // keeps its white space.
    name = mName->text().trimmed();
    description = mDescription->toPlainText();
}
