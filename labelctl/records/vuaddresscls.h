#pragma once

#include <QString>

namespace vulbl {

// One postal address in parts, with the block an envelope prints composed
// from them (CurrentText). Every change recomposes the block; nothing given
// is checked, trimmed or changed. The envelope control hands each part to a
// piece's substitution list under the part's own name.
class vuAddressCls
{
public:
    QString Header1() const { return mHeader1; }
    void setHeader1(const QString& value);
    QString Header2() const { return mHeader2; }
    void setHeader2(const QString& value);
    QString First() const { return mFirst; }
    void setFirst(const QString& value);
    QString Middle() const { return mMiddle; }
    void setMiddle(const QString& value);
    QString Last() const { return mLast; }
    void setLast(const QString& value);
    QString Address() const { return mAddress; }
    void setAddress(const QString& value);
    QString AddressLine2() const { return mAddressLine2; }
    void setAddressLine2(const QString& value);
    QString City() const { return mCity; }
    void setCity(const QString& value);
    QString State() const { return mState; }
    void setState(const QString& value);
    QString Zip() const { return mZip; }
    void setZip(const QString& value);
    QString Footer1() const { return mFooter1; }
    void setFooter1(const QString& value);
    QString Footer2() const { return mFooter2; }
    void setFooter2(const QString& value);

    // The composed address block, lines joined by CR LF.
    QString CurrentText() const { return mCurrentText; }

    // Empties every part, and so the block.
    void Clear();

private:
    // Stores a part and recomposes the block; a failure in composing leaves
    // the property as the class error from that location, the value stored
    // all the same.
    void letTrapped(QString& field, const QString& value, const char* location);
    void BuildCurrentText();

    QString mHeader1, mHeader2, mFirst, mMiddle, mLast, mAddress, mAddressLine2, mCity, mState,
        mZip, mFooter1, mFooter2, mCurrentText;
};

} // namespace vulbl
