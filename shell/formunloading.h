#pragma once

namespace pendrel {

class Form;

// Unloads every loaded window but the main window and `keep`, in load order;
// a window that refuses stays loaded. Afterwards ReturnToAddressBook is set
// and ReturnActivity is empty.
void UnloadForms(Form* keep);

// Hides the working windows that are loaded (the address books, the report,
// preview, address-type, export, selection and label windows); loads none.
void HideForms();

// The program's ending, installed as ShutDown's hook by the main window:
// unloads every other window, then the main window, whose unload saves the
// run and closes the databases. When a window stays loaded the program ends
// at once with both databases closed and nothing saved.
void shellShutDown();

// Closes MainDatabase, then OptionsDatabase; a failure (one never opened or
// already closed) is ignored.
void closeBothDatabases();

} // namespace pendrel
