#pragma once

#include <QString>

namespace IMG {

// A rating as text: a whole number, or a decimal whose fraction is zero ("3.0",
// as some writers store it); false for anything else and for values outside -1
// (rejected) to 5.
bool ratingFromText(const QString &text, int *rating);

} // namespace IMG
