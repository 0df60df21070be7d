#pragma once

#include "labelctl/include/vurecords.h"

namespace vulbl {

// One postal address in parts, with the block an envelope prints composed
// from them (CurrentText). Every change recomposes the block; nothing given
// is checked, trimmed or changed. The envelope control hands each part to a
// piece's substitution list under the part's own name.
class vuAddressCls : public _vuAddressCls
{
public:
    QString Header1() const override { return mHeader1; }
    void setHeader1(const QString& value) override;
    QString Header2() const override { return mHeader2; }
    void setHeader2(const QString& value) override;
    QString First() const override;
    void setFirst(const QString& value) override;
    QString Middle() const override;
    void setMiddle(const QString& value) override;
    QString Last() const override;
    void setLast(const QString& value) override;
    QString Address() const override;
    void setAddress(const QString& value) override;
    QString AddressLine2() const override;
    void setAddressLine2(const QString& value) override;
    QString City() const override;
    void setCity(const QString& value) override;
    QString State() const override;
    void setState(const QString& value) override;
    QString Zip() const override;
    void setZip(const QString& value) override;
    QString Footer1() const override { return mFooter1; }
    void setFooter1(const QString& value) override;
    QString Footer2() const override { return mFooter2; }
    void setFooter2(const QString& value) override;

    // The composed address block, lines joined by CR LF.
    QString CurrentText() const override;

    // Empties every part, and so the block.
    void Clear() override;

private:
    // Stores a part and recomposes the block; a failure in composing leaves
    // the property as the class error from that location, the value stored
    // all the same. The name and address parts are trapped, get and let.
    void letTrapped(QString& field, const QString& value, const char* location);
    void BuildCurrentText();

    QString mHeader1, mHeader2, mFirst, mMiddle, mLast, mAddress, mAddressLine2, mCity, mState,
        mZip, mFooter1, mFooter2, mCurrentText;
};

} // namespace vulbl
