#pragma once

#include "EditorBrush.h"

#include <QPointer>

#include <array>
#include <memory>

class CoSliderBox;
class FilterColorWorker;

// Brightens, darkens, deepens, dodges, burns or intensifies the stroked pixels
// through a tone table, or applies a colour filter, vibrance or saturation through
// the colour worker. Each method remembers its own strength in the settings; the
// method itself starts at Brighten each time.
class EditorBrushColor : public EditorBrush
{
    Q_OBJECT

public:
    enum Method {
        Brighten = 0,
        Darken = 1,
        Deepen = 2,
        Dodge = 3,
        Burn = 4,
        Vivid = 5,
        Grayscale = 6,
        Sepia = 7,
        Bandicoot = 8,
        BlackAndWhite = 9,
        Vibrance = 10,
        Saturation = 12,
    };

    EditorBrushColor();
    ~EditorBrushColor() override;

    QString name() const override;
    QString iconName() const override { return QStringLiteral("editor_brighten"); }
    QString configName() const override { return QStringLiteral("ColorBlends"); }
    void onSaveConfig(QVariantMap &map) const override;
    void onRestoreConfig(const QVariantMap &map) override;
    int opacity() const override;
    QSize blockSize(const QSize &imageSize) const override;
    QWidget *createControlWidget(QWidget *parent) override;
    QVariantMap parameters() const override;
    QImage processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters, int progressStart,
                        int progressEnd) override;

    int method() const { return mMethod; }
    int strength() const { return mStrength; }
    // Selects the tone table of method. Every method's table is built once, at
    // construction, so a job never reads a table that is being rebuilt.
    void makeTables(int method);
    int tableMethod() const { return mTableMethod; }
    // The current method's name (empty for an id without one); defaultStrength,
    // when given, receives its default strength.
    QString methodName(int *defaultStrength = nullptr) const;
    static QString methodNameOf(int method, int *defaultStrength = nullptr);

private Q_SLOTS:
    void onButtonClicked(int id);
    void onSliderChanged(double value);

private:
    void _takeStrengthOfMethod();

    std::unique_ptr<FilterColorWorker> mWorker;
    int mMethod = Brighten;
    int mTableMethod = -1;
    std::array<std::array<uchar, 256>, 6> mTables{};
    int mStrength = 100;
    QPointer<CoSliderBox> mSlider;
    QVariantMap mConfig;
};
