#include "addressbook/names/addressblock.h"

#include "foundation/names/trimspaces.h"
#include "addressbook/records/row.h"
#include "foundation/errors/steps.h"

#include <array>

namespace pendrel {

namespace {

constexpr QChar LineEnd = u'\r';

enum Part { Address1, Address2, Address3, City, State, Zip, PartCount };

constexpr std::array<QStringView, PartCount> ColumnNames = {
    u"address1", u"address2", u"address3", u"city", u"state", u"zip",
};

// The parts of one address while its block is built; blank is Null or empty,
// and a value of spaces only is kept as it is.
struct Block
{
    const Row* row = nullptr;
    std::array<QString, PartCount> parts;
    QString text;

    void read(Part part) { parts[part] = textOrEmpty(field(*row, ColumnNames[part])); }

    // Reads a street line and appends it when it is not blank.
    void streetLine(Part part)
    {
        read(part);
        appendLine(part);
    }

    // Appends a part that is not blank as a line of its own.
    void appendLine(Part part)
    {
        if (parts[part].isEmpty())
            return;
        text += parts[part];
        text += LineEnd;
    }

    // Postal code, city and state on one line, printed even when empty.
    void appendPostalCodeFirst()
    {
        QString line;
        for (Part part : {Zip, City, State}) {
            if (parts[part].isEmpty())
                continue;
            if (!line.isEmpty())
                line += u' ';
            line += parts[part];
        }
        text += line;
        text += LineEnd;
    }

    // "City, ST 12345" (one space before the state in the postal-service
    // form); left out when nothing but spaces remains.
    void appendStandard(bool uspsFormat)
    {
        QString line = parts[City];
        if (!parts[State].isEmpty()) {
            if (!line.isEmpty())
                line += uspsFormat ? QStringLiteral(" ") : QStringLiteral(", ");
            line += parts[State];
        }
        if (!parts[Zip].isEmpty()) {
            line += u' ';
            line += parts[Zip];
        }
        line = trimSpaces(line);
        if (!line.isEmpty()) {
            text += line;
            text += LineEnd;
        }
    }
};

} // namespace

QString BuildRoofAddress(const Row& row, bool includeThirdLine, bool uspsFormat,
                         bool separateLines, bool postalCodeFirst)
{
    Block block;
    block.row = &row;
    runProcedure(u"BuildRoofAddress", u"MISC", [&](Steps& step) {
        // Each statement captures the block alone, which keeps it cheap.
        Block* b = &block;
        step(10, [b] { b->streetLine(Address1); });
        step(20, [b] { b->streetLine(Address2); });
        if (includeThirdLine)
            step(30, [b] { b->streetLine(Address3); });
        step(40, [b] { b->read(City); });
        step(50, [b] { b->read(State); });
        step(60, [b] { b->read(Zip); });
        if (separateLines) {
            step(70, [b] {
                b->appendLine(City);
                b->appendLine(State);
                b->appendLine(Zip);
            });
        } else if (postalCodeFirst) {
            step(70, [b] { b->appendPostalCodeFirst(); });
        } else {
            step(70, [b, uspsFormat] { b->appendStandard(uspsFormat); });
        }
    });
    return block.text;
}

} // namespace pendrel
