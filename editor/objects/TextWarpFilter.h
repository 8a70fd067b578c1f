#pragma once

#include <QList>
#include <QPointF>
#include <QString>

// One way of bending a text: a stateless map of a point given in coordinates
// normalised to the text's rectangle (0 at its left or top edge, 1 at its right or
// bottom edge) to a new normalised point, under the user's amount (strength, its
// sign the direction) and option (a second, style-specific shape parameter). The
// caller swaps the axes for vertical text; a style never sees the orientation.
//
// Styles are owned by TextWarpFilterFactory for the life of the process and never
// deleted, hence the protected, non-virtual destructor.
class TextWarpFilter
{
public:
    // The id stored in an object's distortion state.
    virtual QString id() const = 0;
    virtual QString displayName() const = 0;
    virtual QString amountName() const;
    // Empty: the style has no option, and the dialog hides its slider.
    virtual QString optionName() const;
    virtual int amountDefaultValue() const;
    virtual int optionDefaultValue() const;
    virtual QPointF map(float x, float y, int amount, int option) const = 0;

protected:
    TextWarpFilter() = default;
    ~TextWarpFilter() = default;
    TextWarpFilter(const TextWarpFilter &) = delete;
    TextWarpFilter &operator=(const TextWarpFilter &) = delete;
};

// The registry of the fifteen styles, in the order the dialog lists them. Made by
// the first instance() call on the GUI thread and never destroyed.
class TextWarpFilterFactory
{
public:
    static TextWarpFilterFactory *instance();

    QList<TextWarpFilter *> list() const { return mFilters; }
    // The style whose id() equals id exactly (case-sensitive); null when none does.
    TextWarpFilter *filter(const QString &id) const;

private:
    TextWarpFilterFactory();
    ~TextWarpFilterFactory() = default;

    QList<TextWarpFilter *> mFilters;
};
