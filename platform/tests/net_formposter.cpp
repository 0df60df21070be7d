// Reading the first form of a page: its action, method and named inputs.

#include "platform/net/formposter.h"

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

TEST(FirstForm, ReadsTheFirstFormsNamedInputs)
{
    // Mixes tag case, unquoted values, both kinds of quotes and character entities; the second
    // form is there to be ignored.
    const PageForm form = firstForm(
        u"<html><FORM Method=POST action='/uploadnotify/send?x=1&amp;y=2'>"
        "<input type=text name=CustomerName value=\"Ann &quot;A&quot;\">"
        "<input type=submit value=Send>"
        "<TEXTAREA name=\"Desc\" rows=3>two\nlines</TEXTAREA>"
        "<input type=hidden name=\"sysdata\"></form>"
        "<form action=other><input name=later></form></html>"_s);
    ASSERT_TRUE(form.found);
    EXPECT_TRUE(form.post);
    EXPECT_EQ(form.action, u"/uploadnotify/send?x=1&y=2"_s);
    // In page order. The submit button has no name and is left out, a textarea gives its text as
    // the value, and an input without a value gives an empty one.
    const QList<QPair<QString, QString>> expected = {
        {u"CustomerName"_s, u"Ann \"A\""_s}, {u"Desc"_s, u"two\nlines"_s}, {u"sysdata"_s, u""_s}};
    EXPECT_EQ(form.inputs, expected);
}

TEST(FirstForm, PagesWithoutAFormOrWithAGetForm)
{
    EXPECT_FALSE(firstForm(u"<html><p>Not found</p></html>"_s).found);
    // Without a method the form counts as GET, and without a closing tag its inputs are still
    // read.
    const PageForm get = firstForm(u"<form><input name=a value=1>"_s);
    ASSERT_TRUE(get.found);
    EXPECT_FALSE(get.post);
    EXPECT_EQ(get.inputs.size(), 1);
}
