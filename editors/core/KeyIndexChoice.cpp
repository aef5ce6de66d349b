/*
 * Moves the three index name templates between the project's name templates and the choice, and
 * checks the choice in between. The intended order is load, edit, check, store, since storing does
 * no checking of its own.
 */
#include "editors/core/KeyIndexChoice.h"

#include "foundation/BRNException.h"
#include "foundation/zSettingsList.h"

void LoadKeyIndexTemplates(const TBRNSettingsList& nameTemplates, TKeyIndexChoice& choice)
{
    choice.PKTemplate = nameTemplates.GetValue(QStringLiteral("PKINDEXNAMETEMPLATE"));
    choice.FKTemplate = nameTemplates.GetValue(QStringLiteral("FKINDEXNAMETEMPLATE"));
    choice.AKTemplate = nameTemplates.GetValue(QStringLiteral("AKINDEXNAMETEMPLATE"));
}

void CheckKeyIndexChoice(const TKeyIndexChoice& choice)
{
    if (!choice.PrimaryKeys && !choice.ForeignKeys && !choice.AlternateKeys)
        throw EBRNException(QStringLiteral(
            "No key index type selected. Please select at least one index type you want to update."));
    // A template counts as blank when only spaces are left, but it is not trimmed in the choice.
    // The template of an unticked kind may be blank.
    if (choice.PrimaryKeys && choice.PKTemplate.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("Primary key index name template is required."));
    if (choice.ForeignKeys && choice.FKTemplate.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("Foreign key index name template is required."));
    if (choice.AlternateKeys && choice.AKTemplate.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("Alternate key index name template is required."));
}

// Writes the templates of unticked kinds too, so a blank one that passed the check replaces the
// project's value.
void StoreKeyIndexTemplates(TBRNSettingsList& nameTemplates, const TKeyIndexChoice& choice)
{
    nameTemplates.SetValue(QStringLiteral("PKINDEXNAMETEMPLATE"), choice.PKTemplate);
    nameTemplates.SetValue(QStringLiteral("FKINDEXNAMETEMPLATE"), choice.FKTemplate);
    nameTemplates.SetValue(QStringLiteral("AKINDEXNAMETEMPLATE"), choice.AKTemplate);
}
