#include "CoStringUtil.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace {

// The characters of one side, read past its end as 0.
struct Text
{
    const QChar *chars;
    int size;
    QChar at(int i) const { return i < size ? chars[i] : QChar(0); }
};

inline bool isDigit(QChar c)
{
    return c.isDigit();
}

// Upper case with a branch for ASCII, which file names mostly are.
inline QChar upper(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return QChar(u >= 'a' && u <= 'z' ? ushort(u - 32) : u);
    return c.toUpper();
}

// Compares the digit runs at ai and bi. Right-aligned runs compare as whole numbers:
// the longer run is larger, otherwise the first differing digit decides. Left-aligned
// runs (a leading zero) compare like fractions: the first differing digit decides.
// Returns 2 when the runs are equal (go on with the text after them).
int compareDigitRun(const Text &a, int &ai, const Text &b, int &bi, bool leftAligned)
{
    int bias = 0;
    for (;; ++ai, ++bi) {
        const QChar x = a.at(ai);
        const QChar y = b.at(bi);
        const bool dx = isDigit(x);
        const bool dy = isDigit(y);
        if (!dx && !dy)
            return bias != 0 ? bias : 2;
        if (!dx)
            return -1;
        if (!dy)
            return +1;
        if (x != y) {
            const int order = x < y ? -1 : +1;
            if (leftAligned)
                return order;
            if (bias == 0)
                bias = order;
        }
    }
}

} // namespace

int CoStringUtil::NatStrcmp(const QString &aString, const QString &bString, Qt::CaseSensitivity cs)
{
    const Text a{aString.constData(), aString.size()};
    const Text b{bString.constData(), bString.size()};
    const bool fold = cs == Qt::CaseInsensitive;
    int ai = 0;
    int bi = 0;
    for (;;) {
        QChar x = a.at(ai);
        QChar y = b.at(bi);
        while (x.isSpace())
            x = a.at(++ai);
        while (y.isSpace())
            y = b.at(++bi);
        if (isDigit(x) && isDigit(y)) {
            const bool fractional = x == QLatin1Char('0') || y == QLatin1Char('0');
            const int r = compareDigitRun(a, ai, b, bi, fractional);
            if (r != 2)
                return r;
            continue;
        }
        if (x.isNull() && y.isNull())
            return 0;
        if (fold) {
            x = upper(x);
            y = upper(y);
        }
        if (x < y)
            return -1;
        if (x > y)
            return +1;
        ++ai;
        ++bi;
    }
}

QString CoStringUtil::sizeToString(qint64 bytes)
{
    const quint64 n = static_cast<quint64>(bytes);
    const QLocale locale;
    constexpr quint64 KB = 1024;
    constexpr quint64 MB = KB * 1024;
    constexpr quint64 GB = MB * 1024;
    constexpr quint64 TB = GB * 1024;
    if (n >= TB)
        return QStringLiteral("%1TB").arg(locale.toString(double(n) / double(TB), 'f', 3));
    if (n >= GB)
        return QStringLiteral("%1GB").arg(locale.toString(double(n) / double(GB), 'f', 2));
    if (n >= MB)
        return QStringLiteral("%1MB").arg(locale.toString(double(n) / double(MB), 'f', 1));
    if (n >= KB)
        return QStringLiteral("%1KB").arg(locale.toString(n / KB));
    return QStringLiteral("%1B").arg(locale.toString(n));
}

QList<QRegExp> CoStringUtil::wildcardFilters(const QStringList &patterns, Qt::CaseSensitivity cs)
{
    QList<QRegExp> filters;
    filters.reserve(patterns.size());
    for (const QString &pattern : patterns)
        filters.append(QRegExp(pattern, cs, QRegExp::Wildcard));
    return filters;
}

namespace {

// "*" followed by plain text: the name ends with that text. The common case of a
// list of extensions, checked without the expression engine (a folder listing
// tries some ninety patterns per file).
bool isSuffixPattern(const QRegExp &filter)
{
    const QString &pattern = filter.pattern();
    if (filter.patternSyntax() != QRegExp::Wildcard || pattern.size() < 2 || pattern.at(0) != QLatin1Char('*'))
        return false;
    for (int i = 1; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

} // namespace

bool CoStringUtil::checkNameFilters(const QString &name, const QList<QRegExp> &filters)
{
    return NameFilters(filters).accepts(name);
}

int CoStringUtil::NameFilters::_groupOf(QChar last)
{
    const ushort u = last.unicode();
    if (u >= 0x80)
        return OtherGroup;
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

CoStringUtil::NameFilters::NameFilters(const QList<QRegExp> &filters)
    : mAll(filters.isEmpty())
{
    std::vector<std::pair<int, Suffix>> grouped;
    for (const QRegExp &filter : filters) {
        if (isSuffixPattern(filter)) {
            const QString text = filter.pattern().mid(1);
            grouped.push_back({_groupOf(text.back()), Suffix{text, filter.caseSensitivity()}});
        } else {
            mExpressions.append(filter);
        }
    }
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    mSuffixes.reserve(grouped.size());
    int next = 0;
    for (int group = 0; group <= OtherGroup; ++group) {
        mGroupStart[size_t(group)] = int(mSuffixes.size());
        for (; next < int(grouped.size()) && grouped[size_t(next)].first == group; ++next)
            mSuffixes.push_back(std::move(grouped[size_t(next)].second));
    }
    mGroupStart[OtherGroup + 1] = int(mSuffixes.size());
}

bool CoStringUtil::NameFilters::accepts(const QString &name) const
{
    if (mAll)
        return true;
    auto endsWithAny = [&](int group) {
        for (int i = mGroupStart[size_t(group)]; i < mGroupStart[size_t(group) + 1]; ++i) {
            const Suffix &suffix = mSuffixes[size_t(i)];
            if (name.endsWith(suffix.text, suffix.cs))
                return true;
        }
        return false;
    };
    if (!name.isEmpty()) {
        const int group = _groupOf(name.back());
        if (group == OtherGroup) {
            // A character beyond ASCII may fold to an ASCII one: every suffix.
            for (int g = 0; g <= OtherGroup; ++g)
                if (endsWithAny(g))
                    return true;
        } else if (endsWithAny(group) || endsWithAny(OtherGroup)) {
            return true;
        }
    }
    for (const QRegExp &expression : mExpressions)
        if (expression.exactMatch(name))
            return true;
    return false;
}
