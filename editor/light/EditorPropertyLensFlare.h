#pragma once

#include "EditorPropertyLightEffect.h"

// The lens-flare tool ("LensFlare"): the test light effects, named by their key's
// last part, with the full set of generated controls; a description declaring a
// "$tint" starts with the tint on in its colour.
class EditorPropertyLensFlare : public EditorPropertyLightEffect
{
    Q_OBJECT

public:
    explicit EditorPropertyLensFlare(EditorArea *area);

    // The control values with the light-profile layout values: with "ies_number" n
    // (held to 0 … 8) and "ies_rotate" r, "grouptype1" .. "grouptype8" become
    // "pos_<i><n>" (and "1" after it when r and rotation) up to n, "none" beyond.
    static QVariantMap withProfileLayout(QVariantMap values, bool rotation = true);

protected:
    void loadData() override;
    void makeControls() override;
    QVariantMap makeControlParams() const override;
};
