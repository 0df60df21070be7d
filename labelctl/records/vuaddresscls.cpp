/*
 * Keeps the parts of a postal address and the printable block composed from them. Each setter
 * stores its part and then has BuildCurrentText compose the whole block again from the members, so
 * the block is cached and reading it composes nothing. The name and address setters go through
 * letTrapped, which runs the composing inside an error trap tagged with a location. The header and
 * footer setters compose directly.
 */
#include "labelctl/records/vuaddresscls.h"

#include "labelctl/records/recordfields.h"

namespace vulbl {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Two lines combined: the first, then the second on a line of its own
// (alone when the first is empty).
QString twoLines(const QString& first, const QString& second)
{
    QString text = first;
    // Two empty lines give an empty result, which BuildCurrentText tests to leave the header or
    // footer out.
    if (!second.isEmpty())
        text += (text.isEmpty() ? QString() : kLineBreak) + second;
    return text;
}

} // namespace

// Builds name, street, city line, header and footer in that order. First Ann, middle B, last Lee,
// city Salem, state or and zip 97301 give "Ann B. Lee", a line break, then "Salem, OR   97301".
void vuAddressCls::BuildCurrentText()
{
    // The parts are joined as stored, never trimmed: a missing first name
    // leaves its space in front of the last name.
    QString text;
    // A one-character middle name counts as an initial and gets a full stop; a longer one gets
    // just the space.
    if (!mMiddle.isEmpty())
        text = mFirst + u' ' + mMiddle
               + (mMiddle.size() == 1 ? QStringLiteral(". ") : QStringLiteral(" ")) + mLast;
    else if (!mFirst.isEmpty() || !mLast.isEmpty())
        text = mFirst + u' ' + mLast;

    // The city must stay last, because the state and zip are appended to the line it ends.
    for (const QString* line : {&mAddress, &mAddressLine2, &mCity}) {
        if (!line->isEmpty())
            text += kLineBreak + *line;
    }
    if (!mZip.isEmpty() || !mState.isEmpty()) {
        // The comma needs both city and state: a city with only a zip is followed by spaces alone.
        if (!mState.isEmpty() && !mCity.isEmpty())
            text += u',';
        // Only a two-letter state is put in capitals, so "or" becomes "OR" while "Ohio" stays as
        // typed.
        text += u' ' + (mState.size() == 2 ? mState.toUpper() : mState) + QStringLiteral("   ")
                + mZip;
    }

    const QString header = twoLines(mHeader1, mHeader2);
    if (!header.isEmpty())
        text = header + kLineBreak + text;
    const QString footer = twoLines(mFooter1, mFooter2);
    if (!footer.isEmpty())
        text += kLineBreak + footer;
    // Assigned only at the end, so a failure while composing leaves the previous block in place.
    mCurrentText = text;
}

void vuAddressCls::letTrapped(QString& field, const QString& value, const char* location)
{
    // The store has to come first, since BuildCurrentText reads the members and not the value
    // passed in.
    field = value;
    classProperty(location, [&] { BuildCurrentText(); });
}

// The header and footer lines trap nothing.
void vuAddressCls::setHeader1(const QString& value) { mHeader1 = value; BuildCurrentText(); }
void vuAddressCls::setHeader2(const QString& value) { mHeader2 = value; BuildCurrentText(); }
void vuAddressCls::setFooter1(const QString& value) { mFooter1 = value; BuildCurrentText(); }
void vuAddressCls::setFooter2(const QString& value) { mFooter2 = value; BuildCurrentText(); }

// The class kept its earlier name in its error locations.
void vuAddressCls::setFirst(const QString& v) { letTrapped(mFirst, v, "vuNameCls:First Property Let"); }
void vuAddressCls::setMiddle(const QString& v) { letTrapped(mMiddle, v, "vuNameCls:Middle Property Let"); }
void vuAddressCls::setLast(const QString& v) { letTrapped(mLast, v, "vuNameCls:Last Property Let"); }
void vuAddressCls::setAddress(const QString& v) { letTrapped(mAddress, v, "vuNameCls:Address Property Let"); }
void vuAddressCls::setAddressLine2(const QString& v)
{
    letTrapped(mAddressLine2, v, "vuNameCls:AddressLine2 Property Let");
}
void vuAddressCls::setCity(const QString& v) { letTrapped(mCity, v, "vuNameCls:City Property Let"); }
void vuAddressCls::setState(const QString& v) { letTrapped(mState, v, "vuNameCls:State Property Let"); }
void vuAddressCls::setZip(const QString& v) { letTrapped(mZip, v, "vuNameCls:Zip Property Let"); }

QString vuAddressCls::First() const { return getField(mFirst, "vuNameCls:First Property Get"); }
QString vuAddressCls::Middle() const { return getField(mMiddle, "vuNameCls:Middle Property Get"); }
QString vuAddressCls::Last() const { return getField(mLast, "vuNameCls:Last Property Get"); }
QString vuAddressCls::Address() const { return getField(mAddress, "vuNameCls:Address Property Get"); }
QString vuAddressCls::City() const { return getField(mCity, "vuNameCls:City Property Get"); }
QString vuAddressCls::State() const { return getField(mState, "vuNameCls:State Property Get"); }
QString vuAddressCls::Zip() const { return getField(mZip, "vuNameCls:Zip Property Get"); }
QString vuAddressCls::AddressLine2() const
{
    return getField(mAddressLine2, "vuNameCls:AddressLine2 Property Get");
}
QString vuAddressCls::CurrentText() const
{
    return getField(mCurrentText, "vuNameCls:CurrentText Property Get");
}

void vuAddressCls::Clear()
{
    // The parts are emptied directly rather than through the setters, so the block is composed
    // once and not twelve times. With no parts left it comes out empty.
    for (QString* part : {&mHeader1, &mHeader2, &mFirst, &mMiddle, &mLast, &mAddress,
                          &mAddressLine2, &mCity, &mState, &mZip, &mFooter1, &mFooter2})
        part->clear();
    BuildCurrentText();
}

} // namespace vulbl
