#pragma once

#include <QList>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// Text helpers shared by lists, size labels and name filters.
class CoStringUtil
{
public:
    // Natural order: digit runs compare as numbers (img2 before img10), runs with a
    // leading zero compare left-aligned (img007 before img7), white space is
    // ignored. Returns -1, 0 or +1.
    static int NatStrcmp(const QString &a, const QString &b, Qt::CaseSensitivity cs);

    // A byte count as "512B", "1KB", "1.5MB", "1.00GB", "1.000TB" (powers of 1024,
    // default locale, no blank before the unit).
    static QString sizeToString(qint64 bytes);

    // Wildcard patterns ("*.jpg") compiled for checkNameFilters.
    static QList<QRegExp> wildcardFilters(const QStringList &patterns, Qt::CaseSensitivity cs);
    // True when filters is empty or any of them matches the whole name.
    static bool checkNameFilters(const QString &name, const QList<QRegExp> &filters);

    // Name filters prepared once for testing many names (a folder listing), with
    // the answers of checkNameFilters.
    class NameFilters
    {
    public:
        // Accepts every name.
        NameFilters() = default;
        explicit NameFilters(const QList<QRegExp> &filters);
        bool accepts(const QString &name) const;

    private:
        // "*" followed by plain text: the name ends with that text.
        struct Suffix
        {
            QString text;
            Qt::CaseSensitivity cs;
        };
        // Suffixes are grouped by their last character, folded when it is ASCII,
        // so that a name is compared with the few that can match it; the last
        // group holds those ending in any other character.
        static constexpr int OtherGroup = 128;
        // The group of a last character: ASCII folded to lower case, anything else
        // (which may fold to ASCII) the other group.
        static int _groupOf(QChar last);
        std::vector<Suffix> mSuffixes;
        std::array<int, OtherGroup + 2> mGroupStart{};
        QList<QRegExp> mExpressions;
        bool mAll = true;
    };
};
