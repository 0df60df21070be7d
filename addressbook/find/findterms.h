#pragma once

#include "platform/dao/value.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace pendrel {

// The two Find windows: the Home edition's frmSearch and the Office
// edition's frmSearchOE.
enum class FindEdition { Home, Office };

// What a search looks through: households (Roof) or individuals (Person).
enum class FindLevel { Households, Individuals };

// One field box of a Find window and the columns it searches at each level,
// in the order they are searched. A box without columns at a level adds
// nothing there.
struct FindBox
{
    QString name;      // the check box's object name, "chkName"
    QString caption;
    QStringList householdColumns;
    QStringList individualColumns;
};

// The field boxes of an edition in the order their terms are searched; the
// Name box comes first.
const QList<FindBox>& findBoxes(FindEdition edition);

// The text searched instead of the user's when Name is not ticked: the first
// term is always there and normally finds nothing.
inline constexpr char16_t kPlaceholderText[] = u"zz69zwo6oz";

// One term of a search: a column and the pattern it must match.
struct SearchTerm
{
    QString column;
    QString pattern;
    bool operator==(const SearchTerm&) const = default;
};

// The terms of a search, any of which finds a row: first the Name box's
// terms (when Name is not ticked, its first column with the placeholder),
// then the terms of every other ticked box in table order. `text` is the
// trimmed search text, used as it is (an apostrophe is no special character).
QList<SearchTerm> searchTerms(FindEdition edition, FindLevel level, const QSet<QString>& ticked,
                              QStringView text);

// A statement with its parameters bound in order.
struct SearchStatement
{
    QString sql;
    QList<dao::Value> params;
};

// The condition that any of the terms holds, with the patterns as parameters.
SearchStatement searchCondition(const QList<SearchTerm>& terms);

// "select * from Roof|Person where " and the condition.
SearchStatement searchStatement(FindLevel level, const QList<SearchTerm>& terms);

} // namespace pendrel
