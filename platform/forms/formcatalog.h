#pragma once

#include "platform/forms/form.h"

#include <QList>
#include <QString>

#include <functional>

namespace pendrel {

// One way a window can look: a mode or page it is put in after it is made
// (an address book adding a household, a tab of its pages).
struct FormView
{
    QString name;
    std::function<void(Form*)> show;
};

// Which edition a kind of window belongs to.
enum class FormEditions { Both, Home, Office };

// A kind of window the program can make: its name, the edition it belongs
// to, how one is made and loaded, ready to show, in a running program of
// that edition, and the views it has besides the one it opens in.
struct FormKind
{
    QString name;
    FormEditions editions = FormEditions::Both;
    std::function<Form*()> create;
    QList<FormView> views;
};

// The kinds of window, by name. Each room adds the windows it owns when the
// program starts, so that a window can be made by name and every window the
// program has can be gone through.
class FormCatalog
{
public:
    // Adds a kind; one of the same name (without regard to case) and
    // edition is replaced.
    static void add(FormKind kind);

    // Every kind, in the order added.
    static QList<FormKind> kinds();

    // The kinds of one edition: its own and those of both.
    static QList<FormKind> kinds(bool officeEdition);

    // Makes and loads a window of the named kind for the edition; nullptr
    // when there is no such kind.
    static Form* create(const QString& name, bool officeEdition);

    // Forgets every kind; used between tests.
    static void clear();

private:
    static QList<FormKind>& catalog();
};

} // namespace pendrel
