/*
 * Implements the trapped properties of the bar-code record and its copying. Each get and set hands
 * its member to getField or letField together with a location string that names the property in an
 * error. Copy goes through these same public gets and sets, so a failure while copying is reported
 * under the property that caused it.
 */
#include "labelctl/records/vubarcodecls.h"

#include "labelctl/records/recordfields.h"

namespace vulbl {

PictureRef vuBarCodeCls::Picture() const
{
    return getField(mPicture, "vuBarCodeCls:Picture Property Get");
}

// The reference is replaced, not the picture behind it, so other holders of the old picture are
// not affected.
void vuBarCodeCls::setPicture(PictureRef value)
{
    letField(mPicture, std::move(value), "vuBarCodeCls:Picture Property Set");
}

vuAlignmentVertical vuBarCodeCls::AlignVertical() const
{
    return getField(mAlignVertical, "vuBarCodeCls:AlignVertical Property Get");
}

void vuBarCodeCls::setAlignVertical(vuAlignmentVertical value)
{
    // The move matters only for the picture reference; for numbers, flags and enums like this one
    // it is a plain copy.
    letField(mAlignVertical, std::move(value), "vuBarCodeCls:AlignVertical Property Let");
}

vuAlignmentHorizontal vuBarCodeCls::AlignHorizontal() const
{
    return getField(mAlignHorizontal, "vuBarCodeCls:AlignHorizontal Property Get");
}

void vuBarCodeCls::setAlignHorizontal(vuAlignmentHorizontal value)
{
    letField(mAlignHorizontal, std::move(value), "vuBarCodeCls:AlignHorizontal Property Let");
}

float vuBarCodeCls::Width() const
{
    return getField(mWidth, "vuBarCodeCls:Width Property Get");
}

void vuBarCodeCls::setWidth(float value)
{
    letField(mWidth, std::move(value), "vuBarCodeCls:Width Property Let");
}

// The location says ItemVisible, in the get and the set alike, so an error from this property has
// to be looked up under that name.
bool vuBarCodeCls::Visible() const
{
    return getField(mVisible, "vuBarCodeCls:ItemVisible Property Get");
}

void vuBarCodeCls::setVisible(bool value)
{
    letField(mVisible, std::move(value), "vuBarCodeCls:ItemVisible Property Let");
}

float vuBarCodeCls::Top() const
{
    return getField(mTop, "vuBarCodeCls:Top Property Get");
}

void vuBarCodeCls::setTop(float value)
{
    letField(mTop, std::move(value), "vuBarCodeCls:Top Property Let");
}

float vuBarCodeCls::Left1() const
{
    return getField(mLeft1, "vuBarCodeCls:Left1 Property Get");
}

void vuBarCodeCls::setLeft1(float value)
{
    letField(mLeft1, std::move(value), "vuBarCodeCls:Left1 Property Let");
}

float vuBarCodeCls::Height() const
{
    return getField(mHeight, "vuBarCodeCls:Height Property Get");
}

void vuBarCodeCls::setHeight(float value)
{
    letField(mHeight, std::move(value), "vuBarCodeCls:Height Property Let");
}

bool vuBarCodeCls::Enabled() const
{
    return getField(mEnabled, "vuBarCodeCls:Enabled Property Get");
}

void vuBarCodeCls::setEnabled(bool value)
{
    letField(mEnabled, std::move(value), "vuBarCodeCls:Enabled Property Let");
}

// Carries over all thirteen members one by one. A member added to the class must be added here
// too, or copies will keep its default.
BarCodeRef vuBarCodeCls::Copy() const
{
    auto copy = std::make_shared<vuBarCodeCls>();
    copy->setAlignHorizontal(AlignHorizontal());
    copy->setAlignVertical(AlignVertical());
    copy->setAutoSize(AutoSize());
    copy->setEnabled(Enabled());
    copy->setHeight(Height());
    copy->setLeft1(Left1());
    copy->setVisible(Visible());
    copy->setWidth(Width());
    copy->setTop(Top());
    copy->setBackColor(BackColor());
    copy->setBorderStyle(BorderStyle());
    copy->setValue(Value());
    // This replaces the empty picture the copy was created with. Setting another picture on either
    // record later leaves the other one as it was.
    copy->setPicture(Picture());  // shared, as for items
    return copy;
}

} // namespace vulbl
