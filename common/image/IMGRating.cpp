/*
 * Tries the trimmed text as an integer, then the part before an all-zero fraction; the output is
 * written only on success.
 */
#include "IMGRating.h"

namespace IMG {

bool ratingFromText(const QString &text, int *rating)
{
    const QString t = text.trimmed();
    bool ok = false;
    int value = t.toInt(&ok);
    if (!ok) {
        const int point = t.indexOf(QLatin1Char('.'));
        // No point, or nothing on one side of it, as in ".0" or "3.", is refused.
        if (point <= 0 || point == t.size() - 1)
            return false;
        for (int i = point + 1; i < t.size(); ++i) {
            if (t.at(i) != QLatin1Char('0'))
                return false;
        }
        value = t.left(point).toInt(&ok);
    }
    // Here ok may come from the second conversion, so "x.0" fails.
    if (!ok || value < -1 || value > 5)
        return false;
    *rating = value;
    return true;
}

} // namespace IMG
