// The forms catalog: kinds of window by name and edition, made and loaded on
// request.

#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// Registers kinds of form in FormCatalog, then lists them by edition and creates them by name. The
// catalog is static and shared by the tests, so each one's kinds are cleared when it ends. Every
// kind carries a factory that the catalog runs when a form is asked for.
class FormCatalogTest : public ::testing::Test
{
protected:
    void TearDown() override { FormCatalog::clear(); }

    // The form's own name is given apart from the kind's, so a test can tell which factory ran.
    static FormKind kind(const QString& name, FormEditions editions, const QString& made)
    {
        return {name, editions, [made] { return Forms::create<Form>(made); }, {}};
    }
};

TEST_F(FormCatalogTest, EachEditionGetsItsOwnKindsAndThoseOfBoth)
{
    FormCatalog::add(kind(u"frmAbout"_s, FormEditions::Home, u"frmAbout"_s));
    FormCatalog::add(kind(u"frmAboutOE"_s, FormEditions::Office, u"frmAboutOE"_s));
    FormCatalog::add(kind(u"frmDial"_s, FormEditions::Both, u"frmDial"_s));

    auto names = [](const QList<FormKind>& kinds) {
        QStringList list;
        for (const FormKind& k : kinds)
            list << k.name;
        return list;
    };
    // False selects Home and true selects Office; frmDial appears in both lists, yet counts once
    // among the three kinds below.
    EXPECT_EQ(names(FormCatalog::kinds(false)), (QStringList{u"frmAbout"_s, u"frmDial"_s}));
    EXPECT_EQ(names(FormCatalog::kinds(true)), (QStringList{u"frmAboutOE"_s, u"frmDial"_s}));
    EXPECT_EQ(FormCatalog::kinds().size(), 3);

    // Made by name without regard to case, loaded; none of another edition.
    Form* dial = FormCatalog::create(u"FRMDIAL"_s, true);
    ASSERT_NE(dial, nullptr);
    EXPECT_TRUE(dial->isFormLoaded());
    EXPECT_EQ(Forms::find(u"frmDial"_s), dial);
    EXPECT_EQ(FormCatalog::create(u"frmAbout"_s, true), nullptr);
    EXPECT_EQ(FormCatalog::create(u"frmNothing"_s, false), nullptr);
}

TEST_F(FormCatalogTest, AKindAddedAgainReplacesTheOneOfItsEdition)
{
    FormCatalog::add(kind(u"frmOptions"_s, FormEditions::Both, u"first"_s));
    // Names match without regard to case, so this replaces the first entry, and asking for
    // frmOptions yields the form named second.
    FormCatalog::add(kind(u"FRMOPTIONS"_s, FormEditions::Both, u"second"_s));
    ASSERT_EQ(FormCatalog::kinds().size(), 1);
    EXPECT_EQ(FormCatalog::create(u"frmOptions"_s, false)->name(), u"second"_s);
}

} // namespace
