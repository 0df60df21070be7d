/*
 * Implements the trapped properties of the item record and its copying. Gets and sets pass their
 * member to getField or letField with a location that names the property in an error. Copy builds
 * a fresh record and fills it through the public properties, but treats its object members
 * differently: the main font is copied attribute by attribute, the picture is shared, and the
 * first-line font is left out.
 */
#include "labelctl/records/vuitemcls.h"

#include "labelctl/records/recordfields.h"

namespace vulbl {

PictureRef vuItemCls::Picture() const
{
    return getField(mPicture, "vuItemCls:Picture Property Get");
}

void vuItemCls::setPicture(PictureRef value)
{
    letField(mPicture, std::move(value), "vuItemCls:Picture Property Set");
}

// Hands out the reference to the record's font object, not a copy of it, so changes made through
// the result change this record. Copy relies on that to fill the new record's font.
FontRef vuItemCls::Font() const
{
    return getField(mFont, "vuItemCls:Font Property Get");
}

void vuItemCls::setFont(FontRef value)
{
    letField(mFont, std::move(value), "vuItemCls:Font Property Set");
}

// Null until a first-line font has been set, so callers must test the result before using it.
FontRef vuItemCls::Line1Font() const
{
    return getField(mLine1Font, "vuItemCls:Line1Font Property Get");
}

void vuItemCls::setLine1Font(FontRef value)
{
    letField(mLine1Font, std::move(value), "vuItemCls:Line1Font Property Set");
}

vuAlignmentVertical vuItemCls::AlignVertical() const
{
    return getField(mAlignVertical, "vuItemCls:AlignVertical Property Get");
}

void vuItemCls::setAlignVertical(vuAlignmentVertical value)
{
    letField(mAlignVertical, std::move(value), "vuItemCls:AlignVertical Property Let");
}

vuAlignmentHorizontal vuItemCls::AlignHorizontal() const
{
    return getField(mAlignHorizontal, "vuItemCls:AlignHorizontal Property Get");
}

void vuItemCls::setAlignHorizontal(vuAlignmentHorizontal value)
{
    letField(mAlignHorizontal, std::move(value), "vuItemCls:AlignHorizontal Property Let");
}

bool vuItemCls::Wrap() const
{
    return getField(mWrap, "vuItemCls:Wrap Property Get");
}

void vuItemCls::setWrap(bool value)
{
    letField(mWrap, std::move(value), "vuItemCls:Wrap Property Let");
}

float vuItemCls::Width() const
{
    return getField(mWidth, "vuItemCls:Width Property Get");
}

void vuItemCls::setWidth(float value)
{
    letField(mWidth, std::move(value), "vuItemCls:Width Property Let");
}

bool vuItemCls::Visible() const
{
    return getField(mVisible, "vuItemCls:Visible Property Get");
}

void vuItemCls::setVisible(bool value)
{
    letField(mVisible, std::move(value), "vuItemCls:Visible Property Let");
}

float vuItemCls::Top() const
{
    return getField(mTop, "vuItemCls:Top Property Get");
}

void vuItemCls::setTop(float value)
{
    letField(mTop, std::move(value), "vuItemCls:Top Property Let");
}

float vuItemCls::LineSpacing() const
{
    return getField(mLineSpacing, "vuItemCls:LineSpacing Property Get");
}

void vuItemCls::setLineSpacing(float value)
{
    letField(mLineSpacing, std::move(value), "vuItemCls:LineSpacing Property Let");
}

float vuItemCls::Left1() const
{
    return getField(mLeft1, "vuItemCls:Left1 Property Get");
}

void vuItemCls::setLeft1(float value)
{
    letField(mLeft1, std::move(value), "vuItemCls:Left1 Property Let");
}

float vuItemCls::Height() const
{
    return getField(mHeight, "vuItemCls:Height Property Get");
}

void vuItemCls::setHeight(float value)
{
    letField(mHeight, std::move(value), "vuItemCls:Height Property Let");
}

bool vuItemCls::Enabled() const
{
    return getField(mEnabled, "vuItemCls:Enabled Property Get");
}

void vuItemCls::setEnabled(bool value)
{
    letField(mEnabled, std::move(value), "vuItemCls:Enabled Property Let");
}

// Returns a separate record that can be moved, recoloured or given another font size without
// touching this one. This record must hold a font, as a new one does, because its attributes are
// read without a null test. A member added to the class must be added here as well.
ItemRef vuItemCls::Copy() const
{
    auto copy = std::make_shared<vuItemCls>();
    copy->setAlignHorizontal(AlignHorizontal());
    copy->setAlignVertical(AlignVertical());
    copy->setBackColor(BackColor());
    copy->setEnabled(Enabled());
    copy->setHeight(Height());
    copy->setLeft1(Left1());
    copy->setLineSpacing(LineSpacing());
    copy->setTextControl(TextControl());
    copy->setTextSubstitute(TextSubstitute());
    copy->setVisible(Visible());
    copy->setWidth(Width());
    copy->setWrap(Wrap());
    copy->setTop(Top());
    copy->setBorderStyle(BorderStyle());
    // Through the gets, so a system colour arrives as black.
    copy->setFontColor(FontColor());
    // The get turns a negative colour into 0, so a stored -5 arrives in the copy as 0 and the
    // original value is not kept there.
    copy->setLine1FontColor(Line1FontColor());
    // The copy's own font takes the attributes; the weight comes last and so
    // decides the boldness. The character set stays the new font's.
    const FontRef from = Font();
    // This is the font the new record made for itself. Writing through the reference changes it in
    // place, so no setFont call is needed; passing the source font to setFont would tie the two
    // records to one font object.
    const FontRef to = copy->Font();
    to->setName(from->Name());
    to->setSize(from->Size());
    to->setBold(from->Bold());
    to->setItalic(from->Italic());
    to->setUnderline(from->Underline());
    to->setStrikethrough(from->Strikethrough());
    to->setWeight(from->Weight());
    // The picture is shared; the first line's font is not carried.
    copy->setPicture(Picture());
    // Its first-line font is still null here, even when this record has one.
    return copy;
}

} // namespace vulbl
