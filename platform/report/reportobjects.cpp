/*
 * Turns what a report object stores into what is drawn, a QFont and a text, and adds objects to
 * sections under names new to the design.
 */
#include "platform/report/reportobjects.h"

#include "platform/report/rendercontext.h"
#include "platform/report/reportdesign.h"

namespace pendrel::report {

QFont ReportFont::toQFont() const
{
    QFont font(mName);
    font.setPointSizeF(mSize > 0 ? mSize : 1);
    // QFont takes weights from 1 to 1000; a stored weight outside them is brought to the nearer
    // end.
    font.setWeight(QFont::Weight(qBound(1, mWeight / 1, 1000)));
    font.setItalic(mItalic);
    font.setUnderline(mUnderline);
    font.setStrikeOut(mStrikethrough);
    return font;
}

bool ReportObject::suppressesDuplicates() const
{
    return mConditions.value(SuppressIfDuplicated).trimmed().compare(u"true", Qt::CaseInsensitive)
           == 0;
}

QString ReportObject::valueIn(const RenderContext& context) const
{
    if (mKind == FieldObject && mValue)
        return mValue(context);
    return mText;
}

ReportObject& Section::add(const QString& name, ObjectKind kind)
{
    // Without a design, no name is checked.
    if (mDesign && mDesign->hasObject(name))
        throw AppError(5, QStringLiteral("The design already has an object named %1.").arg(name));
    return mObjects.add(std::make_unique<ReportObject>(name, kind));
}

} // namespace pendrel::report
