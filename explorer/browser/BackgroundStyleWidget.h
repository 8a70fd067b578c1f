#pragma once

#include "StyleResource.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// The chooser of background schemes: one checkable swatch per scheme, five to a row,
// showing the scheme's own background. Clicking a swatch announces its scheme.
class BackgroundStyleWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ButtonsPerRow = 5;

    explicit BackgroundStyleWidget(QWidget *parent = nullptr);

    // The scheme of the checked swatch (the first scheme when none is checked).
    StyleResource::BackgroundStyle backgroundStyle() const;
    // Checks the swatch of the scheme; the first one when no swatch carries its id.
    // Announces nothing.
    void setBackgroundStyle(const StyleResource::BackgroundStyle &style);

Q_SIGNALS:
    void backgroundStyleChanged(StyleResource::BackgroundStyle style);

private Q_SLOTS:
    void onButtonClicked();

private:
    QButtonGroup *mButtonGroup;
};
