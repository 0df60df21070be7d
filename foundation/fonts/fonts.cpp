#include "foundation/fonts/fonts.h"

#include "foundation/errors/fulldisk.h"
#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "platform/prompts/prompts.h"

#include <QVariant>
#include <QWidget>

namespace pendrel {

namespace {

using dao::FieldType;

// The widget property that keeps a widget font's character-set number.
constexpr const char* kCharsetProperty = "charset";

// The updatable rows of one font slot or long text.
dao::Recordset openFontRow(int32_t id)
{
    return OptionsDatabase.openRecordset(QStringLiteral("select * from font where id = ")
                                         + QString::number(id));
}

dao::Recordset openMemoRow(int32_t optionNumber)
{
    return OptionsDatabase.openRecordset(
        QStringLiteral("select * from memooptions where optionnumber = ")
        + QString::number(optionNumber));
}

// Runs a statement; when the table it uses is missing, makes the table with
// `create` and runs the statement once more.
template <class Statement>
void withTable(void (*create)(), Statement&& statement)
{
    try {
        statement();
    } catch (const AppError& error) {
        if (error.number() != dao::TableNotFound)
            throw;
        create();
        statement();
    }
}

// Makes table Font and writes slots 1 to 6 from the working font set to
// Arial 10.
void createFontTable()
{
    dao::TableDef table;
    table.name = QStringLiteral("Font");
    table.fields = {
        {QStringLiteral("ID"), FieldType::Long},
        {QStringLiteral("Bold"), FieldType::YesNo},
        {QStringLiteral("Charset"), FieldType::Long},
        {QStringLiteral("Italic"), FieldType::YesNo},
        {QStringLiteral("Name"), FieldType::Text, 100, false, true},
        {QStringLiteral("Size"), FieldType::Long},
        {QStringLiteral("StrikeThrough"), FieldType::YesNo},
        {QStringLiteral("Underline"), FieldType::YesNo},
        {QStringLiteral("Weight"), FieldType::Long},
    };
    dao::SchemaEditor(OptionsDatabase).createTable(table);
    PictureFont.setSize(10);
    PictureFont.setName(QStringLiteral("Arial"));
    for (int32_t slot = 1; slot <= 6; ++slot)
        SaveFont(slot, PictureFont);
}

// Makes table MemoOptions.
void createMemoTable()
{
    dao::TableDef table;
    table.name = QStringLiteral("MemoOptions");
    table.fields = {
        {QStringLiteral("OptionNumber"), FieldType::Long},
        {QStringLiteral("Option"), FieldType::Memo},
        {QStringLiteral("OptionDescription"), FieldType::Text, 25, false, true},
    };
    dao::SchemaEditor(OptionsDatabase).createTable(table);
}

// Shows the reset message, resets every stored slot and gives Target the
// default font. Failures here belong to the caller.
void resetFonts(FontRecord& Target)
{
    MsgBox(fontResetMessage(), vbOKOnly);
    // Every slot comes back plain: regular weight, no italic, no lines.
    OptionsDatabase.execute(QStringLiteral(
        "update font set bold=0, charset=0, italic=0, name='Arial', size=10, strikethrough=0, "
        "underline=0, weight=400"));
    Target.setName(QStringLiteral("Arial"));
    Target.setBold(false);
    Target.setCharset(0);
    Target.setItalic(false);
    Target.setSize(10);
    Target.setStrikethrough(false);
    Target.setUnderline(false);
}

// Reads slot ID into Target; false when the slot has no row.
bool readFontRow(int32_t ID, FontRecord& Target)
{
    dao::Recordset row;
    withTable(createFontTable, [&] { row = openFontRow(ID); });
    if (row.eof())
        return false;
    FontRecord font = Target;
    font.setName(row.field(QStringLiteral("Name")).toString());
    font.setBold(row.field(QStringLiteral("Bold")).toBool());
    font.setCharset(int(row.field(QStringLiteral("Charset")).toLongLong()));
    font.setItalic(row.field(QStringLiteral("Italic")).toBool());
    font.setSize(row.field(QStringLiteral("Size")).toDouble());
    font.setStrikethrough(row.field(QStringLiteral("StrikeThrough")).toBool());
    font.setUnderline(row.field(QStringLiteral("Underline")).toBool());
    try {
        // Older tables have no Weight; the weight then follows bold.
        font.setWeight(int(row.field(QStringLiteral("Weight")).toLongLong()));
    } catch (const AppError&) {
    }
    Target = font;
    return true;
}

} // namespace

QString fontResetMessage()
{
    return QStringLiteral("There appears to be an error in your font settings.  "
                          "All fonts will be reset to default values.");
}

void SaveFont(int32_t ID, const FontRecord& Target)
{
    runProcedure(u"SaveFont", u"MISC", [&](Steps& step) {
        if (!step.test(10, [] { return OptionsDatabase.isOpen(); }))
            return;
        // The font is copied first: Target may be the working font, which
        // making the table changes, and the slot gets the font asked for.
        const FontRecord font = Target;
        dao::Recordset row;
        step(20, [&] { withTable(createFontTable, [&] { row = openFontRow(ID); }); });
        step(30, [&] {
            if (row.eof()) {
                row.addNew();
                row.setField(QStringLiteral("ID"), ID);
            } else {
                row.edit();
            }
        });
        step(40, [&] { row.setField(QStringLiteral("Name"), font.name()); });
        step(50, [&] { row.setField(QStringLiteral("Bold"), font.bold()); });
        step(60, [&] { row.setField(QStringLiteral("Charset"), font.charset()); });
        step(70, [&] { row.setField(QStringLiteral("Italic"), font.italic()); });
        step(80, [&] { row.setField(QStringLiteral("Size"), font.size()); });
        step(90, [&] { row.setField(QStringLiteral("StrikeThrough"), font.strikethrough()); });
        step(100, [&] { row.setField(QStringLiteral("Underline"), font.underline()); });
        step(110, [&] { row.setField(QStringLiteral("Weight"), font.weight()); });
        step(120, [&] { row.update(); });
    });
}

void SaveFont(int32_t ID, const QWidget* Target)
{
    SaveFont(ID, FontRecord::fromQFont(Target->font(),
                                       Target->property(kCharsetProperty).toInt()));
}

void LoadFont(int32_t ID, FontRecord& Target)
{
    try {
        if (readFontRow(ID, Target))
            return;
        // A missing slot is written once from the working font and read again.
        PictureFont.setSize(10);
        PictureFont.setName(QStringLiteral("Arial"));
        SaveFont(ID, PictureFont);
        if (readFontRow(ID, Target))
            return;
        // The write failed and the user went on: use what was to be stored.
        Target = PictureFont;
    } catch (const ProgramEnd&) {
        throw;
    } catch (const AppError& error) {
        // A disk without room for the font table says nothing of the
        // settings: they stay as they are, and the caller hears of it.
        if (isFullDiskError(error.number()))
            throw;
        resetFonts(Target);
    } catch (const std::exception&) {
        resetFonts(Target);
    }
}

void LoadFont(int32_t ID, QWidget* Target)
{
    FontRecord font = FontRecord::fromQFont(Target->font(),
                                            Target->property(kCharsetProperty).toInt());
    LoadFont(ID, font);
    Target->setFont(font.toQFont());
    Target->setProperty(kCharsetProperty, font.charset());
}

void SaveMemo(int32_t OptionNumber, const QString& Text)
{
    runProcedure(u"SaveMemo", u"MISC", [&](Steps& step) {
        dao::Recordset row;
        step(10, [&] { withTable(createMemoTable, [&] { row = openMemoRow(OptionNumber); }); });
        step(20, [&] {
            if (row.eof()) {
                row.addNew();
                row.setField(QStringLiteral("OptionNumber"), OptionNumber);
            } else {
                row.edit();
            }
        });
        step(30, [&] { row.setField(QStringLiteral("Option"), Text); });
        step(40, [&] { row.update(); });
    });
}

QString LoadMemo(int32_t OptionNumber)
{
    QString text;
    runProcedure(u"LoadMemo", u"MISC", [&](Steps& step) {
        dao::Recordset row;
        step(10, [&] { withTable(createMemoTable, [&] { row = openMemoRow(OptionNumber); }); });
        if (step.test(20, [&] { return !row.eof(); }))
            step(30, [&] { text = row.field(QStringLiteral("Option")).toString(); });
    });
    return text;
}

} // namespace pendrel
