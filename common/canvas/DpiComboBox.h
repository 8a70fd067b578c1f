#pragma once

#include <QComboBox>

// The resolution chooser: nineteen fixed values from 72 to 2400 dpi. A value given
// to it is snapped to the nearest one listed.
class DpiComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DpiComboBox(QWidget *parent = nullptr);

    int dpi() const;
    // Selects the nearest listed value (an equal gap takes the larger one); a value
    // below 1 means 300. Selecting the current item emits nothing.
    void setDpi(int dpi);

Q_SIGNALS:
    void dpiChanged(int dpi);

private Q_SLOTS:
    void onCurrentIndexChanged(int index);
};
