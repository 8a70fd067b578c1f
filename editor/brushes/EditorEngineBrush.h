#pragma once

#include "BrushCommandImage.h"
#include "CoSliderBox.h"
#include "EditorBrush.h"

#include <QLayout>
#include <QPointer>

// What the liquify and mixer brushes share: a command brush that drives an engine
// of its own (init, release, setRadius, pressed, moved, released, undoCount,
// parameters, restore, amount and setAmount, and the progressChanged and
// rectUpdated signals), with a strength in percent kept in the brush's
// configuration as "amount" and a slider for it. The brush's constructor sets its
// flags and restores its configuration (its configName is not known here yet).
template <class Engine> class EditorEngineBrush : public EditorBrush
{
public:
    explicit EditorEngineBrush(int defaultAmount)
        : mEngine(new Engine)
        , mDefaultAmount(defaultAmount)
    {
        setFlags(0xff, false);
        QObject::connect(mEngine, &Engine::progressChanged, this, &EditorBrush::emitProgressChanged);
        QObject::connect(mEngine, &Engine::rectUpdated, this, &EditorBrush::rectUpdated);
    }
    ~EditorEngineBrush() override { delete mEngine; }

    Engine *engine() const { return mEngine; }
    CoSliderBox *strengthSlider() const { return mSlider; }

    void onSaveConfig(QVariantMap &map) const override { map.insert(QStringLiteral("amount"), mEngine->amount()); }
    void onRestoreConfig(const QVariantMap &map) override
    {
        const QVariant amount = map.value(QStringLiteral("amount"));
        mEngine->setAmount(amount.isValid() ? amount.toInt() : mDefaultAmount);
    }
    void prepare(const QImage *source, QImage *result) override { mEngine->init(source, result); }
    void release() override { mEngine->release(); }
    void setRadius(int radius) override { mEngine->setRadius(radius); }
    QVariantMap parameters() const override
    {
        QVariantMap map = EditorBrush::parameters();
        map.insert(QStringLiteral("data"), mEngine->parameters());
        return map;
    }
    // Strokes, whether there are any, and the rebuild from the records; any other
    // command is answered with an invalid value.
    QVariant processCommand(int id, const QVariant &value) override
    {
        switch (id) {
        case PressCommand:
            return mEngine->pressed(value.toPoint());
        case MoveCommand:
            return mEngine->moved(value.toPoint());
        case ReleaseCommand:
            mEngine->released(value.toPoint());
            return QRect();
        case ModifiedQuery:
            return mEngine->undoCount() > 0;
        case RestoreCommand:
            brushCommandRestore(mEngine, value);
            return QVariant();
        default:
            return QVariant();
        }
    }

protected:
    // The strength slider, 1 to 100 %, added to layout: each value it reports
    // becomes the engine's and is stored.
    CoSliderBox *addStrengthSlider(QWidget *parent, QLayout *layout, const QString &objectName, bool tracking)
    {
        mSlider = new CoSliderBox(CoSliderBox::Integer, parent);
        mSlider->setObjectName(objectName);
        mSlider->setSliderType(CoSlider::Bar);
        mSlider->setPrefix(tr("strength"));
        mSlider->setRange(1, 100);
        mSlider->setValue(mEngine->amount());
        mSlider->setTracking(tracking);
        QObject::connect(mSlider, &CoSliderBox::valueChanged, this, [this](double value) {
            mEngine->setAmount(int(value));
            saveConfig();
        });
        layout->addWidget(mSlider);
        return mSlider;
    }

private:
    Engine *mEngine;
    const int mDefaultAmount;
    QPointer<CoSliderBox> mSlider;
};
