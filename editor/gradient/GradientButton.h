#pragma once

#include <QAbstractButton>
#include <QGradient>
#include <QVariantMap>

namespace GradientButtonPrivate {
class GradientButton_P;
}

// The gradient picker of the panels: shows the current pair (colour and opacity
// gradients) as a strip over the transparency pattern and opens the gradient popup
// under itself. Every commit of the popup comes back at once and is reported with
// valueChanged(); a rejected popup restores the pair it opened on. The presets come
// from one folder of ".grd" files; the last chosen one is remembered under the
// settings key, when there is one.
class GradientButton : public QAbstractButton
{
    Q_OBJECT

public:
    GradientButton(const QString &presetFolder, const QString &settingsKey, QWidget *parent = nullptr);
    ~GradientButton() override;

    QGradient gradientColor() const { return colorGradient; }
    QGradient gradientOpacity() const { return opacityGradient; }
    // The pair joined into one gradient with alpha.
    QGradient gradient() const { return mGradient; }
    void setGradient(const QGradient &color, const QGradient &opacity);
    void setGradientColor(const QGradient &color);
    void setGradientOpacity(const QGradient &opacity);
    // Reads the presets (once) and takes the remembered one, or the first.
    void setGradientDefault();
    // Recolours the presets and the pair by one colour, each stop keeping its lightness.
    void setMonoColor(const QColor &color);
    void setEditable(bool editable);
    void setTracking(bool on) { tracking = on; }
    bool hasTracking() const { return tracking; }
    void setReverse(bool reverse);
    // Opens the popup; a non-empty source lists the gradients of that ".grd" file.
    void popupGradient(const QString &source);
    void makeGradient();

    static QGradient concatGradient(const QGradient &color, const QGradient &opacity);
    // The colour gradient recoloured by c first, as the single-colour fills use it.
    static QGradient concatGradient(const QGradient &color, const QGradient &opacity, const QColor &c);

    QGradient colorGradient;
    QGradient opacityGradient;
    QGradient savedColorGradient;
    QGradient savedOpacityGradient;
    // Whether live changes are reported.
    bool tracking = false;
    QString loadFolder;
    QString saveFolder;
    QString listSource;
    // 0..100, as the popup last reported it.
    double smoothness = 100;
    double savedSmoothness = 100;
    bool reverse = false;
    QString presetFolder;
    QString settingsKey;
    // Whether the strip shows the opacity stops.
    bool showOpacity = true;
    GradientButtonPrivate::GradientButton_P *store;
    int gradientIndex = 0;

Q_SIGNALS:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private Q_SLOTS:
    void onButtonClicked();
    void onGradientChanged(QGradient color, QGradient opacity, double smoothNess);
    void onLoadGradient();
    void onSaveGradient(QVariantMap m);
    void onCommit(QGradient color, QGradient opacity, double smoothNess);
    void onRejected();

private:
    // The sending popup's preset index becomes the button's, stored under the key.
    void _takePresetIndex();
    void _storeIndex();
    // A change from the popup: committed, or live while a stop is dragged.
    void _takeChange(const QGradient &color, const QGradient &opacity, double smoothNess, bool committed);

    QGradient mGradient;
};
