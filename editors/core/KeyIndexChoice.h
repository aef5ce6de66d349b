// The choices of "Update key indexes": which key indexes to update, how, and
// the three index name templates that the project keeps.
#pragma once

#include <QString>

class TBRNSettingsList;

struct TKeyIndexChoice {
    bool PrimaryKeys = true;
    bool ForeignKeys = true;
    bool AlternateKeys = true;
    QString PKTemplate;
    QString FKTemplate;
    QString AKTemplate;
    // 0 add missing and rebuild existing ones keeping names, options and
    // clustering; 1 add missing and rebuild existing ones; 2 delete them.
    int UpdateMode = 0;
};

// The project's templates (PKINDEXNAMETEMPLATE, FKINDEXNAMETEMPLATE,
// AKINDEXNAMETEMPLATE) into the choice.
void LoadKeyIndexTemplates(const TBRNSettingsList& nameTemplates, TKeyIndexChoice& choice);
// Raises EBRNException with the first refusal: no key kind ticked, then a
// blank template of a ticked kind.
void CheckKeyIndexChoice(const TKeyIndexChoice& choice);
// All three templates, as typed, back into the project's templates.
void StoreKeyIndexTemplates(TBRNSettingsList& nameTemplates, const TKeyIndexChoice& choice);
