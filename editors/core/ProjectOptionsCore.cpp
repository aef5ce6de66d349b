/*
 * Copies project options between a project and a plain value object, and carries changed defaults
 * over to existing model objects. The calls depend on order: LoadProjectOptions takes the previous
 * values, StoreProjectOptions writes the edited ones, and ApplyChangedNameTemplates then compares
 * the project with the previous values. Template texts travel as a list without keys, matched by
 * position to ProjectOptionTemplateKeys. Table and index options share one helper that walks the
 * entities inside a single undo action.
 */
#include "editors/core/ProjectOptionsCore.h"

#include "editors/core/NameTools.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "project/BRNProject.h"
#include "project/BRNProjectSettings.h"
#include "project/BRNUndo.h"

const QStringList& ProjectOptionTemplateKeys()
{
    // The position in this list is what ties a text in Templates to its key, so values loaded
    // under one order must not be stored under another.
    static const QStringList keys = {
        QStringLiteral("PKCONNAMETEMPLATE"),      QStringLiteral("FKCONNAMETEMPLATE"),
        QStringLiteral("CCONNAMETEMPLATE"),       QStringLiteral("NOTNULLCONNAMETEMPLATE"),
        QStringLiteral("DEFAULTCONNAMETEMPLATE"), QStringLiteral("TCCONNAMETEMPLATE"),
        QStringLiteral("TUCONNAMETEMPLATE"),      QStringLiteral("RELNAMETEMPLATE"),
        QStringLiteral("INDEXNAMETEMPLATE")};
    return keys;
}

TProjectOptionsValues LoadProjectOptions(TBRNProject& project)
{
    TProjectOptionsValues v;
    v.Author = project.GetAuthor();
    v.CopyRight = project.GetCopyRight();
    v.Description = project.GetProjectDescription();
    for (const QString& key : ProjectOptionTemplateKeys())
        v.Templates << project.GetNameTemplates().GetValue(key);
    v.DefaultSchemaName = project.GetCommonSettings().GetValue(QStringLiteral("DefaultSchemaName"));
    v.DefaultTableOptions = project.GetCommonSettings().GetValue(QStringLiteral("DefTableOptions"));
    v.DefaultIndexOptions = project.GetCommonSettings().GetValue(QStringLiteral("DefIndexOptions"));
    return v;
}

void StoreProjectOptions(TBRNProject& project, const TProjectOptionsValues& v)
{
    project.SetAuthor(v.Author);
    project.SetCopyRight(v.CopyRight);
    project.SetProjectDescription(v.Description);
    const QStringList& keys = ProjectOptionTemplateKeys();
    // The second bound lets a shorter Templates list through: with three texts only the first
    // three keys are written, and the others keep their values.
    for (int i = 0; i < keys.size() && i < v.Templates.size(); ++i)
        project.GetNameTemplates().SetValue(keys[i], v.Templates[i]);
    project.GetCommonSettings().SetValue(QStringLiteral("DefaultSchemaName"), v.DefaultSchemaName);
    project.GetCommonSettings().SetValue(QStringLiteral("DefTableOptions"), v.DefaultTableOptions);
    project.GetCommonSettings().SetValue(QStringLiteral("DefIndexOptions"), v.DefaultIndexOptions);
}

bool ApplyChangedNameTemplates(TBRNProject& project, TBRNUndoList* undo, const TProjectOptionsValues& previous)
{
    bool relationships = false;
    const QStringList& keys = ProjectOptionTemplateKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i] == QLatin1String("INDEXNAMETEMPLATE"))
            continue;   // stored, not applied to existing indexes
        // The new text is read from the project, not from a parameter, so the edited values must
        // be stored before this call or no difference is found.
        const QString now = project.GetNameTemplates().GetValue(keys[i]);
        // value(i) gives an empty string past the end of the list, so a short list compares as
        // empty templates and does not fail.
        const QString before = previous.Templates.value(i);
        if (now == before)
            continue;
        ApplyNameTemplate(*project.DataDictionary, undo, keys[i], now, ntsAll, before);
        if (keys[i] == QLatin1String("RELNAMETEMPLATE"))
            relationships = true;
    }
    return relationships;
}

namespace {
int projectoptions_Apply(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QString& caption, bool indexes,
                         const QString& options)
{
    QList<TBRNNamedObject*> entities;
    dictionary.GetEntities(entities);
    if (undo)
        undo->BeginAction();
    int count = 0;
    for (TBRNNamedObject* o : entities) {
        auto* e = static_cast<TBRNEntity*>(o);
        // Tables without indexes are passed over before RecordChange, so they enter neither the
        // undo action nor the count.
        if (indexes && e->Indexes.Count() == 0)
            continue;
        // The entity is recorded before its options are overwritten, as the undo list needs the
        // state from before the change.
        if (undo)
            undo->RecordChange(e);
        if (indexes) {
            for (int i = 0; i < e->Indexes.Count(); ++i)
                e->GetIndex(i)->IndexOptions = options;
            e->DoChange();
        } else {
            e->TableOptions = options;
            e->DoChange();
        }
        // Counts tables, not indexes: a table with three indexes adds 1.
        ++count;
    }
    // The second argument tells the undo list whether anything was changed; it is false when no
    // table qualified.
    if (undo)
        undo->EndAction(caption, count > 0);
    return count;
}
} // namespace

int ApplyTableOptionsToAll(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QString& options)
{
    return projectoptions_Apply(dictionary, undo, QStringLiteral("apply table options"), false, options);
}

int ApplyIndexOptionsToAll(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QString& options)
{
    return projectoptions_Apply(dictionary, undo, QStringLiteral("apply index options"), true, options);
}
