// The program options as the "Options" dialog edits them: the rows of its
// "Environment" list, and the checks and conversions of its OK. The dialog
// works on a copy of the values; the program stores them afterwards.
#pragma once

#include <QString>

#include <functional>
#include <vector>

struct TProgramOptionValues {
    bool DisplayGrid = false;
    int GridSize = 30;
    bool SnapToGrid = false;
    bool DisplayPageDividers = true;
    int GridPointColor = 0;
    int LinkColor = 13001472;
    QString EntityHint = QStringLiteral("Description");
    QString RelationshipHint = QStringLiteral("Description");
    bool AutoSizeEntities = true;
    bool DisplayShadows = true;
    bool ConfirmDeletions = true;
    bool AutoOpen = false;
    bool DisplaySchemaNamesInObjectBrowser = true;
    bool UseAppFont = false;
    QString AppFont; // the text form of a font
    QString DataDirectory;
    QString PackagesDirectory;
    QString LogFilesDirectory;
    QString FKColumnNameTemplate = QStringLiteral("%columnname%");
    int NameConflictResolution = 0;
    bool FKPropagateOnDelete = true;
    bool AutoCreateFK = true;
};

enum TOptionCellKind : int { ockCheckBox, ockInteger, ockColor, ockList, ockFont };

// One row of the "Environment" list.
struct TOptionRow {
    QString Category;
    QString Caption;
    QString Name;
    int CellKind = ockCheckBox;
    QString Items;
    QString Value;
};
std::vector<TOptionRow> EnvironmentOptionRows(const TProgramOptionValues& values);

// What the dialog holds when OK is pressed.
struct TOptionsInput {
    // The value of an "Environment" row by its name.
    std::function<QString(const QString& name)> Environment;
    QString DataDirectory;
    QString PackagesDirectory;
    QString LogFilesDirectory;
    QString FKColumnNameTemplate;
    int NameConflictResolution = 0;
    bool FKPropagateOnDelete = true;
    bool AutoCreateFK = true;
};

// The new values, or raises with the user's message ("Minimum grid size is
// 10.", "Maximum grid size is 200.", a number or colour that does not
// convert, "Foreign key column name template: may not be empty.").
TProgramOptionValues ApplyOptionsInput(const TProgramOptionValues& old, const TOptionsInput& input);

// A folder with a trailing separator ("/" unless it ends with one already);
// an empty folder stays empty.
QString OptionsFolder(const QString& folder);
