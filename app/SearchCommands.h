// The main window's text search and search-and-replace runs over the active
// model, with the settings kept in the program's options.
#pragma once

class TBRNProject;

// "Search" (replaceMode false): hits go to the messages pane. "Search and
// replace": hits are listed for the user to tick, then replaced in one undo
// action. True when the model was changed.
bool RunSearchAndReplace(TBRNProject* project, bool replaceMode);

// "Search && replace data types...": true when the model was changed; one
// undo action for the whole run.
bool RunReplaceDataTypes(TBRNProject* project);
