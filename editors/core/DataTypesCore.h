// The checks and the file handling of the data types dialogs, without widgets.
#pragma once

#include "model/SLDatatypes.h"

#include <QString>
#include <QStringList>

// The data type file of a target in the program's definitions folder.
QString DataTypesFilePath(const QString& dbmsId);

// Raises "<caption> may not contain ";" or line breaks." for a field of a
// ";"-separated line.
void CheckLineField(const QString& caption, const QString& value);

// The checks of the definition editor, in order; Original is the list name
// the definition had ("" for a new one). Captions name the controls.
void ValidateDataTypeDefinition(const TDefRec& def, const QString& original, const TSLDatatypes& list);

// The templates filled with the sample values, joined.
QString DataTypePreview(const TDefRec& def);

// Writes the list unless it holds the very lines it was loaded with, so an
// unedited list leaves the file's bytes as they are. A file that cannot be
// written raises and leaves the old file in place.
void SaveDataTypes(const TSLDatatypes& list, const QStringList& loaded, const QString& fileName);
