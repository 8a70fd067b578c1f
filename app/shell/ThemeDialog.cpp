/*
 * Builds a grid of checkable preview buttons from the theme list and turns a click into the
 * dialog's result. Each button carries its theme's id in the _theme property, which the click
 * handler passes to CoResource. The result tells the caller whether a theme was stored.
 */
#include "ThemeDialog.h"

#include "CoIconButton.h"
#include "CoResource.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPixmap>
#include <QVBoxLayout>

ThemeDialog::ThemeDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("theme/title"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *box = new QGroupBox(QStringLiteral(" "), this);
    box->setFlat(true);
    box->setStyleSheet(QStringLiteral(
        "CoIconButton { background: transparent; border-radius: 4px; padding: 8px; text-align: center; "
        "qproperty-iconPosition: iconTop; } "
        "CoIconButton:checked { background: #00ccff; color: white; } "
        "CoIconButton:pressed { background: #006699; color: white; padding: 10px 6px 6px 10px; }"));
    auto *grid = new QGridLayout(box);
    layout->addWidget(box);

    mButtons = new QButtonGroup(this);
    mButtons->setExclusive(true);
    const QString current = CoResource::theme();
    const QList<CoResourceThemeEntry> themes = CoResource::themeList();
    for (int i = 0; i < themes.size(); ++i) {
        const QString id = themes.at(i).name;
        auto *button = new CoIconButton(box);
        button->setObjectName(QStringLiteral("themeButton"));
        button->setIconPosition(CoIconButton::iconTop);
        // A theme without its preview keeps a text-only button.
        button->setIconPixmap(QPixmap(CoResource::themePath(id, QStringLiteral("theme.png"))), QPixmap(),
                              QSize(128, 96));
        button->setCheckable(true);
        // The translation key is built at run time from the theme's id. The temporary byte array
        // lives until the end of the statement, so tr() reads a valid pointer.
        button->setText(tr(QStringLiteral("themename/%1").arg(id).toUtf8().constData()));
        button->setProperty("_theme", id);
        // The current theme's button ends up checked, else the first one.
        button->setChecked(i == 0 || id == current);
        // Joining an exclusive group while checked unchecks the button that was checked before. If
        // the third theme is current, the first joins checked and is cleared when the third joins.
        mButtons->addButton(button);
        // Three to a row: index 4 lands in row 1, column 1.
        grid->addWidget(button, i / 3, i % 3);
    }
    connect(mButtons, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &ThemeDialog::onButtonClicked);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    adjustSize();
    setFixedSize(size());
}

void ThemeDialog::onButtonClicked(QAbstractButton *button)
{
    // A theme that could not be set ends like Cancel, so the caller does not rebuild.
    if (CoResource::setTheme(button->property("_theme").toString()))
        accept();
    else
        reject();
}
