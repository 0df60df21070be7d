/*
 * Registers two windows with the forms catalog: a message box with three extra views, and the
 * debug log. The catalog receives lambdas that produce the windows, and each view pairs a name
 * with a lambda that lays an already created box out again.
 */
#include "foundation/windows/foundationwindows.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/msgbox/frmmsgbox2.h"
#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// A message box laid out for one message, as MsgBox2 lays it out.
FormView message(const QString& name, const QString& text, const QString& buttons,
                 bool showAgainBox)
{
    // The strings are captured by value because the lambda outlives the temporaries passed in. The
    // cast is unchecked, so such a view may only be applied to a frmMsgBox2.
    return {name, [text, buttons, showAgainBox](Form* window) {
                static_cast<frmMsgBox2*>(window)->prepare(text, buttons, u"Korvex Pendrel"_s, 0,
                                                          showAgainBox);
            }};
}

} // namespace

void registerFoundationWindows()
{
    const QString longText =
        u"The database could not be opened because another program is using it. "
        u"Close the other program, or wait until it has finished, and try again.\r\n\r\n"
        u"If the problem persists, restart the computer and open the database once more."_s;
    FormCatalog::add(
        {u"frmMsgBox2"_s, FormEditions::Both,
         [] {
             // The box is prepared before it is returned, so it has a text and a button even when
             // no view is applied.
             auto* box = Forms::create<frmMsgBox2>();
             box->prepare(u"Address Book Loaded"_s, u"OK"_s, u"Korvex Pendrel"_s, 0, false);
             return static_cast<Form*>(box);
         },
         {message(u"ShowAgain"_s, longText, u"&Yes,&No,&Cancel"_s, true),
          message(u"Help"_s, longText, u"OK,Help,Read FAQ,Copy"_s, false),
          message(u"TenButtons"_s, longText,
                  u"One,Two,Three,Four,Five,Six,Seven,Eight,Nine,Ten"_s, true)}});
    // The debug log comes from its instance() accessor and has no views.
    FormCatalog::add({u"frmDebug"_s, FormEditions::Both,
                      [] { return static_cast<Form*>(frmDebug::instance()); }, {}});
}

} // namespace pendrel
