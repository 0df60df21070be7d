#include "addressbook/names/formatname.h"

#include "addressbook/records/row.h"
#include "foundation/edition/edition.h"
#include "foundation/names/trimspaces.h"
#include "foundation/errors/steps.h"

#include <optional>

namespace pendrel {

namespace {

// The statements of FormatName. A column the row lacks skips the statement
// that reads it (its change to the text is undone) and makes a test that
// reads it enter its branch, without a message; every other failure goes
// through the procedure's runner.
class Statements
{
public:
    Statements(Steps& step, const Row& row, QString& text) : mStep(step), mRow(row), mText(text) {}

    // The column's value; Null when the row lacks the column.
    QVariant value(QStringView name)
    {
        std::optional<QVariant> value = mRow.column(name);
        if (!value) {
            mMissing = true;
            return QVariant();
        }
        return *std::move(value);
    }

    // The column's text, Null as empty.
    QString text(QStringView name) { return textOrEmpty(value(name)); }

    template <typename Statement>
    void operator()(int line, Statement&& statement)
    {
        mStep(line, [&] {
            const QString before = mText;
            mMissing = false;
            statement();
            if (mMissing)
                mText = before;
        });
    }

    template <typename Condition>
    bool test(int line, Condition&& condition)
    {
        return mStep.test(line, [&] {
            mMissing = false;
            const bool result = condition();
            return mMissing || result;
        });
    }

private:
    Steps& mStep;
    const Row& mRow;
    QString& mText;
    bool mMissing = false;
};

// Appends a part after its separator; a blank part is left out, and the
// first part that is not blank starts the text.
void addPart(QString& text, const QString& part, QStringView separator)
{
    if (part.isEmpty())
        return;
    if (!text.isEmpty())
        text += separator;
    text += part;
}

// Whether two values compare equal, and whether they compare different, as
// an exact comparison where Null on either side makes both answers false.
bool valuesEqual(const QVariant& a, const QVariant& b)
{
    if (isNullValue(a) || isNullValue(b))
        return false;
    return a.toString() == b.toString();
}

bool valuesDiffer(const QVariant& a, const QVariant& b)
{
    if (isNullValue(a) || isNullValue(b))
        return false;
    return a.toString() != b.toString();
}

void officeName(Statements& s, QString& text, long mode, bool household)
{
    switch (mode) {
    case 1:
    case 3:
        // The company form shows a company that is not blank.
        if (mode == 3) {
            s(10, [&] { text = s.text(u"COMPANY"); });
            if (!text.isEmpty())
                return;
        }
        s(20, [&] { addPart(text, s.text(u"LastName"), {}); });
        s(30, [&] { addPart(text, s.text(u"FirstName"), u", "); });
        s(40, [&] { addPart(text, s.text(u"MiddleName"), u" "); });
        break;
    case 2:
        s(50, [&] { addPart(text, s.text(u"FirstName"), {}); });
        s(60, [&] { addPart(text, s.text(u"MiddleName"), u" "); });
        s(70, [&] { addPart(text, s.text(u"LastName"), u" "); });
        break;
    default:
        return;
    }
    // Mode 1 and 2 households without a name show their company.
    if (mode != 3 && household) {
        if (s.test(80, [&] { return trimSpaces(text).isEmpty(); }))
            s(90, [&] { text = s.text(u"COMPANY"); });
    }
}

void homeHouseholdName(Statements& s, QString& text, long mode)
{
    if (mode == 2) {
        s(110, [&] { text = s.text(u"RoofName"); });
        return;
    }
    if (s.test(120, [&] { return valuesEqual(s.value(u"RoofName"), s.value(u"sortName")); }))
        s(130, [&] { text = s.text(u"RoofName"); });
    else
        s(140, [&] { text = s.text(u"sortName") + QStringLiteral("...") + s.text(u"RoofName"); });
}

void homePersonName(Statements& s, QString& text, long mode)
{
    switch (mode) {
    case 1:
    case 4: {
        const bool sortForm = mode == 1;
        if (s.test(210, [&] { return !trimSpaces(s.text(u"LastName")).isEmpty(); })) {
            s(220, [&] {
                const QString last = s.text(u"LastName");
                text = sortForm ? last + QStringLiteral(", ") + s.text(u"FirstName")
                                : last + QStringLiteral("...") + s.text(u"FirstName") + u' ' + last;
            });
        } else if (s.test(230, [&] {
                       return valuesEqual(s.value(u"RoofName"), s.value(u"sortName"));
                   })) {
            s(240, [&] { text = s.text(u"FirstName"); });
        } else {
            s(250, [&] {
                const QString key = s.text(u"sortName");
                text = sortForm ? key + QStringLiteral(", ") + s.text(u"FirstName")
                                : key + QStringLiteral("...") + s.text(u"FirstName") + u' ' + key;
            });
        }
        break;
    }
    case 2:
        s(310, [&] { text = trimSpaces(s.text(u"FirstName")); });
        if (s.test(320, [&] { return !s.text(u"LastName").isEmpty(); })) {
            s(330, [&] { text += u' ' + s.text(u"LastName"); });
        } else if (s.test(340, [&] {
                       return valuesDiffer(s.value(u"RoofName"), s.value(u"sortName"));
                   })) {
            s(350, [&] { text += u' ' + s.text(u"sortName"); });
        }
        break;
    default:
        break;
    }
}

} // namespace

QString FormatName(const Row& row, long mode, const QString& kind)
{
    QString result;
    runProcedure(u"FormatName", u"MISC", [&](Steps& step) {
        Statements s(step, row, result);
        bool office = false;
        step(5, [&] { office = IsThisOfficeEdition(); });
        const bool household = kind == u"roof";
        if (office)
            officeName(s, result, mode, household);
        else if (household)
            homeHouseholdName(s, result, mode);
        else
            homePersonName(s, result, mode);
    });
    return result;
}

} // namespace pendrel
