/*
 * Turns the rows selected in the address-book list into label texts and puts them on the
 * clipboard. copyListingsToClipboard leads: it takes the household keys from the list, has a query
 * order them and add individuals, lets BuildLabelArray make the texts and joins these into one
 * string. The LabelRun comes from labelRun() and is not local to the copy, so its earlier source
 * ids are overwritten.
 */
#include "shell/copytoclipboard.h"

#include "addressbook/common/listingmodel.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "labels/labeltexts/labelrun.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/errors/apperror.h"
#include "platform/forms/form.h"
#include "platform/prompts/prompts.h"
#include "shell/addressbookhost.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

QString officeSortPrefix(const QString& sortText)
{
    // The keys must be in lower case, as the text is lowered before the comparison. The query that
    // takes the prefix joins roof and person, so a column name found in both tables needs its
    // table in front, as in roof.jobtitle.
    static const QList<std::pair<QString, QString>> prefixes = {
        {u"address"_s, u"address1, "_s}, {u"city"_s, u"city, "_s},
        {u"company"_s, u"company, "_s},  {u"country"_s, u"country, "_s},
        {u"job title"_s, u"roof.jobtitle, "_s}, {u"state"_s, u"state, "_s},
        {u"zip"_s, u"zip, "_s},
    };
    const QString lower = sortText.toLower();
    for (const auto& [text, prefix] : prefixes)
        if (lower == text)
            return prefix;
    return {};
}

QList<int32_t> selectedHouseholds(QWidget* list)
{
    QList<int32_t> keys;
    auto* view = qobject_cast<QAbstractItemView*>(list);
    if (view == nullptr || view->selectionModel() == nullptr)
        return keys;
    QModelIndexList rows = view->selectionModel()->selectedRows();
    // The selection model promises no row order, so the rows are sorted to match the list.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    keys.reserve(rows.size());
    for (const QModelIndex& row : rows)
        keys.append(int32_t(row.data(ListingModel::RoofNumberRole).toLongLong()));
    return keys;
}

QList<int32_t> clipboardLabelSources(dao::Connection& connection, const QList<int32_t>& keys,
                                     const QString& orderPrefix, bool withIndividuals)
{
    QJsonArray numbers;
    for (const int32_t key : keys)
        numbers.append(key);
    // Keys 12 and 7 become the text "[12,7]", which json_each turns back into one row per number.
    // No keys give "[]", which matches no household.
    const QString list = QString::fromUtf8(QJsonDocument(numbers).toJson(QJsonDocument::Compact));
    // The left join keeps a household without individuals, as one row with a null personnumber.
    // orderPrefix becomes part of the SQL text itself, so pass only what officeSortPrefix returns.
    dao::Statement rows(connection,
                        u"select roof.roofnumber, personnumber from roof left join person"
                        " on roof.roofnumber = person.roofnumber"
                        " where roof.roofnumber in (select value from json_each(?))"
                        " order by "_s
                            + orderPrefix
                            + u" sortname, roofname, person.lastname, person.firstname"_s,
                        dao::SqlContext::Read, {dao::Value(list)});
    // Rows (12, 30), (12, 31) and (7, null) give 12, -30, -31, 7 with individuals, and 12, 7
    // without.
    QList<int32_t> ids;
    int64_t previous = 0;
    while (rows.step()) {
        const int64_t roof = rows.value(0).toLongLong();
        if (roof != previous)
            ids.append(int32_t(roof));
        const dao::Value person = rows.value(1);
        if (withIndividuals && !person.isNull() && person.toLongLong() > 0)
            ids.append(-int32_t(person.toLongLong()));
        previous = roof;
    }
    return ids;
}

QString clipboardText(const LabelRun& run)
{
    QStringList labels;
    // Labels count from 1, so the loop includes labelCount() and leaves out place 0.
    for (int32_t k = 1; k <= run.labelCount(); ++k)
        labels.append(run.LabelTextArray.at(k));
    return labels.join(u"\r\n"_s);
}

QString copiedMessage(int32_t labels)
{
    // Only 1 takes the singular; 0 gives "0 listings were".
    return QString::number(labels) + (labels == 1 ? u" listing was "_s : u" listings were "_s)
           + u"copied to the clipboard."_s;
}

void copyListingsToClipboard()
{
    // This loads the address book if it is not open yet.
    Form* book = addressBook();
    QWidget* list = book != nullptr ? lstAddressBook(book) : nullptr;
    auto* view = qobject_cast<QAbstractItemView*>(list);
    if (view == nullptr || view->model() == nullptr || view->model()->rowCount() == 0)
        return;
    // Items with none selected end as an empty list does: the clipboard
    // keeps what it held.
    const QList<int32_t> keys = selectedHouseholds(list);
    if (keys.isEmpty())
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each one set needs its own restore. The guard does it on every
    // way out, exceptions included.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Stays empty in the Home edition or without a cmbSortBy box, which leaves the order by sort
    // name.
    QString prefix;
    if (IsThisOfficeEdition())
        if (auto* sort = book->findChild<QComboBox*>(u"cmbSortBy"_s))
            prefix = officeSortPrefix(sort->currentText());
    // Has to come before connection() is dereferenced for the query below.
    if (!MainDatabase.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    LabelRun& run = labelRun();
    // Individuals get labels of their own only with option 93 at 1; else
    // the builder decides whether they appear inside the household's.
    run.LabelSourceIds = {0};
    // The ids follow the 0 set above, so the first household stands at index 1.
    run.LabelSourceIds += clipboardLabelSources(*MainDatabase.connection(), keys, prefix,
                                                GetNOption(93, -1) == 1);
    // A size of 1 means that only the leading 0 is there because the query found no household.
    // BuildLabelArray then gets an empty list, not a lone 0.
    if (run.LabelSourceIds.size() == 1)
        run.LabelSourceIds.clear();
    BuildLabelArray(run);

    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboardText(run);
    clipboard->clear();
    clipboard->setText(text);
    // setText returns no result, so reading the text back is how a failed copy is noticed before
    // success is announced.
    if (clipboard->text() != text)
        raiseError(521);   // Can't open Clipboard
    // The number is that of the labels, not of the selected rows, so individuals with labels of
    // their own add to it.
    MsgBox(copiedMessage(run.labelCount()), vbOKOnly, u"Copy to Clipboard Successful"_s);
}

} // namespace pendrel
