#pragma once

#include <QString>

namespace pendrel {

// The help pages that both editions share have one source each, with the
// editions' differences marked in it; each edition's page is written from
// that source when the program is built.
//
// A difference of a few words stands inline, the Home text first:
//
//   <p class="nav">... Pendrel {{Home|Office}} edition</p>
//
// Lines that only one edition has stand in a block, between markers on lines
// of their own; a block may hold one edition's lines, the other's, or both:
//
//   <!--home-->
//   <p>A household is one entry of your address list.</p>
//   <!--office-->
//   <p>A listing is one entry of your address list.</p>
//   <!--end-->
//
// Everything else is copied as it stands, byte for byte; the markers' own
// lines are left out.

enum class HelpEdition { Home, Office };

// The folder below the help folder that holds an edition's pages: "pnd" or
// "pno".
QString helpEditionFolder(HelpEdition edition);

// Where a help source is malformed: its line (from 1) and what is wrong.
struct HelpSourceError
{
    int line = 0;
    QString reason;
};

// The page the edition gets from a help source. A malformed source (a block
// left open or closed twice, a choice without its "|" or "}}", a marker
// amid text) gives an empty page and, when error is given, where and why;
// both editions' parts are checked whichever edition is asked for.
QString helpPageForEdition(const QString& source, HelpEdition edition,
                           HelpSourceError* error = nullptr);

} // namespace pendrel
