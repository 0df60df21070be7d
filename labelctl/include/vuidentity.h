/*
 * Holds fixed identifier strings and a table that pairs the control's member names with numbers,
 * searched by dispatchIdOf. The search is constexpr and compares character by character, so it can
 * run at compile time, where std::strcmp cannot. A caller passes a member name and gets its number
 * back, or 0. There is no mutable state and no required order of calls.
 */
#pragma once

#include <cstdint>

namespace vulbl {

// The identities the library's classes were always known by, kept so that
// stored references and scripts that name them still match.
namespace identity {

// These are plain character pointers, braces included. Comparing two with == compares addresses,
// so compare the text instead.
inline constexpr const char* vuLabel = "{85D737A2-FBC6-46A6-BB1C-EFB7DD2311AF}";
inline constexpr const char* vuLabelInterface = "{00DC388C-F575-4977-B5DE-499BF0DAD89C}";
inline constexpr const char* vuLabelEvents = "{13AFA12A-A59F-42DB-A7C7-4893AA38B8BC}";
inline constexpr const char* vuSheetCls = "{42E38DBB-2AA9-40B5-B821-ACCEAF036D16}";
inline constexpr const char* vuSheetClsInterface = "{53726112-5F0C-4171-AD9C-7228988A7C46}";
inline constexpr const char* vuItemCls = "{91D54706-7415-4915-BFFC-AAAC00B274B3}";
inline constexpr const char* vuItemClsInterface = "{EE8B0704-F262-480B-A823-032023A741B3}";
inline constexpr const char* vuBarCodeCls = "{7CF53E98-3293-4A05-A4FD-60300726A6C4}";
inline constexpr const char* vuBarCodeClsInterface = "{91F50FDE-BF4F-4EEB-8C66-782F87C26BBD}";
inline constexpr const char* vuAddressCls = "{DC83E257-CAB2-4804-B375-9F3CF822AD2D}";
inline constexpr const char* vuAddressClsInterface = "{13DEF77D-F9DA-4B47-98A7-60F7A35F675A}";

} // namespace identity

// The dispatch numbers of the control's members, by name.
struct DispatchId
{
    const char* name;
    uint32_t id;
};

// The numbers follow neither the order of the table nor an unbroken run: 0x68030004 is absent
// between ShowLeftBtns and CurrentPiece. Give a new entry its number explicitly and never 0, which
// dispatchIdOf returns for an unknown name.
inline constexpr DispatchId vuLabelDispatchIds[] = {
    {"Enabled", 0x6803001B}, {"Refresh", 0x6803001A}, {"DeviceName", 0x68030019},
    {"MoveFirstPiece", 0x60030029}, {"MovePreviousPiece", 0x6003002A},
    {"MovePreviousSheet", 0x6003002B}, {"MoveNextSheet", 0x6003002C},
    {"MoveNextPiece", 0x6003002D}, {"MoveLastPiece", 0x6003002E},
    {"FirstPieceOnSheet", 0x6003002F}, {"LastPieceOnSheet", 0x60030030},
    {"SheetContainingPiece", 0x60030031}, {"NumberOfSheets", 0x60030032},
    {"NumberOfPieces", 0x60030033}, {"DeleteAllData", 0x60030034}, {"ShowAboutBox", 0x60030058},
    {"SheetProperties", 0x68030018}, {"Item1Properties", 0x68030017},
    {"Item2Properties", 0x68030016}, {"Item3Properties", 0x68030015},
    {"Item4Properties", 0x68030014}, {"Item5Properties", 0x68030013},
    {"Item6Properties", 0x68030012}, {"Item7Properties", 0x68030011},
    {"Appearance", 0x68030010}, {"SubstituteText", 0x6803000F}, {"AddPiece", 0x60030063},
    {"BarCodeProperties", 0x6803000E}, {"PrinterTop", 0x6803000D}, {"PrinterLeft", 0x6803000C},
    {"PrintRange", 0x60030068}, {"SetPrinterDirectly", 0x60030069},
    {"GetPrinterHandle", 0x6003006A}, {"SetPaper", 0x6003006B}, {"GetHiLoWord", 0x6003006C},
    {"PrintSheet", 0x6003006F}, {"PreparePrinter", 0x60030070}, {"PieceName", 0x6803000B},
    {"CompanyName", 0x6803000A}, {"EnvelopePosition", 0x68030009}, {"EnvelopeAuto", 0x68030008},
    {"EnvelopeOffset", 0x68030007}, {"PieceLayoutDialogShow", 0x60030075},
    {"PieceSelectDialogShow", 0x60030076}, {"FreezeDisplay", 0x68030006},
    {"CurrentPiece", 0x68030005}, {"ShowLeftBtns", 0x68030003}, {"ShowCenter", 0x68030002},
    {"ShowRightBtns", 0x68030001}, {"Zoom", 0x68030000},
};

// The dispatch number of a member, 0 for a name the control does not have.
constexpr uint32_t dispatchIdOf(const char* name)
{
    // A linear search in which the first match wins, so a second entry with the same name would
    // never be reached. The name must be a non-null, zero-terminated string.
    for (const DispatchId& entry : vuLabelDispatchIds) {
        const char* a = entry.name;
        const char* b = name;
        // Stops at the first difference or at the end of the entry's name. It can't run past the
        // end of the shorter name, because a terminator differs from any other character.
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        // Equal characters here mean that both names ended together. "PrinterTop" against
        // "Printer" stops at 'T' and the terminator, so a prefix doesn't match; "zoom" fails
        // against "Zoom" at its first letter.
        if (*a == *b)
            return entry.id;
    }
    return 0;
}

} // namespace vulbl
