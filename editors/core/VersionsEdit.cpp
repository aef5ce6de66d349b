/*
 * Lets version records be edited on copies and carries the result into the project in one step.
 * The constructor copies the records, the other methods change or query only the copies, and Save
 * matches them to the project's versions by VersionID. That ID is therefore the one field that
 * must stay unchanged while editing.
 */
#include "editors/core/VersionsEdit.h"

#include "foundation/BRNException.h"
#include "foundation/ObjectIds.h"
#include "project/BRNProject.h"
#include "project/zVersions.h"

#include <QDateTime>

#include <algorithm>

TVersionsEdit::TVersionsEdit(TBRNProject& project) : m_project(project)
{
    std::vector<TBRNVersionInfo*> kept;
    project.OldVersions->GetVersionsByDate(kept);
    // GetVersionsByDate lists the newest first; the dialog shows the oldest first.
    std::reverse(kept.begin(), kept.end());
    for (const TBRNVersionInfo* version : kept)
        m_records.push_back(std::make_unique<TBRNVersionInfo>(*version));
}

// Defined here because the header only forward-declares TBRNVersionInfo, and unique_ptr needs the
// complete type to delete it.
TVersionsEdit::~TVersionsEdit() = default;

// The record stays owned by this object; the pointer holds until that record is deleted, even when
// others are added.
TBRNVersionInfo* TVersionsEdit::Get(int index) const
{
    return index >= 0 && index < Count() ? m_records[size_t(index)].get() : nullptr;
}

int TVersionsEdit::IndexOf(const QString& versionID) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_records[size_t(i)]->VersionID == versionID)
            return i;
    return -1;
}

int TVersionsEdit::Delete(int index)
{
    if (index < 0 || index >= Count())
        return -1;
    m_records.erase(m_records.begin() + index);
    // With three records, deleting index 1 returns 1, the former third; deleting index 2 returns
    // -1. A bad index also gives -1, with nothing removed.
    return index < Count() ? index : -1;
}

int TVersionsEdit::AddNew()
{
    int highest = 0;
    for (const auto& record : m_records) {
        bool ok = false;
        const int n = record->VersionNumber.trimmed().toInt(&ok);
        // A number that is not a plain integer, such as "1.2", counts as 0.
        highest = std::max(highest, ok ? n : 0);
    }
    // The project's own numbers count too: a version deleted here keeps its
    // number until the project is saved.
    highest = std::max(highest, m_project.OldVersions->GetHighestVersionNumber());
    auto record = std::make_unique<TBRNVersionInfo>();
    record->VersionID = GenerateObjectId();
    record->VersionNumber = QString::number(highest + 1);
    record->VersionDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString base = QStringLiteral("Version ") + record->VersionDate;
    const auto taken = [this](const QString& label) {
        return std::any_of(m_records.begin(), m_records.end(),
                           [&label](const auto& r) { return r->VersionLabel == label; });
    };
    // Labels carry the time to the second, so two records added within one second would clash: the
    // second gets " 1" appended, the third " 2".
    QString label = base;
    for (int n = 1; taken(label); ++n)
        label = base + QLatin1Char(' ') + QString::number(n);
    record->VersionLabel = label;
    record->VersionType = 0;
    record->Modified = true;
    m_records.push_back(std::move(record));
    return Count() - 1;
}

// Meant to be called before SwitchQuestion, which does not refuse a bad index but shows an empty
// label. The ID of a record added here is unknown to the project until Save has run.
QString TVersionsEdit::CheckSwitch(int index) const
{
    const TBRNVersionInfo* record = Get(index);
    if (!record)
        throw EBRNException(QStringLiteral("No version to switch to selected."));
    if (record->VersionType == 1)
        throw EBRNException(QStringLiteral("You can only switch to versions which contain data dictionary and "
                                           "diagrams information. The selected version is not such a version."));
    return record->VersionID;
}

QString TVersionsEdit::SwitchQuestion(int index) const
{
    const TBRNVersionInfo* record = Get(index);
    return QStringLiteral("You're about to switch to the version with label \"") + (record ? record->VersionLabel : QString())
           + QStringLiteral("\". All changes made in this dialog will be saved and the selected version will be "
                            "\"opened\" in the diagram window. Continue?");
}

void TVersionsEdit::Save()
{
    TBRNOldVersions& versions = *m_project.OldVersions;
    for (const auto& record : m_records) {
        if (TBRNVersionInfo* version = versions.FindVersion(record->VersionID)) {
            // Modified is set only on a real difference, so untouched versions are not marked as
            // changed. Date and type of a known version are not written back.
            if (version->VersionNumber != record->VersionNumber || version->VersionLabel != record->VersionLabel
                || version->Comments != record->Comments) {
                version->VersionNumber = record->VersionNumber;
                version->VersionLabel = record->VersionLabel;
                version->Comments = record->Comments;
                version->Modified = true;
            }
            continue;
        }
        TBRNVersionInfo* version = versions.NewVersion();
        // Takes the ID of the working copy, or the last loop would not find this version among the
        // records and would mark it for deletion.
        version->VersionID = record->VersionID;
        version->VersionNumber = record->VersionNumber;
        version->VersionLabel = record->VersionLabel;
        version->VersionDate = record->VersionDate;
        version->Comments = record->Comments;
        version->VersionType = record->VersionType;
        try {
            versions.ArchiveVersion(version, m_project.ProjectSettings.get(), m_project.Labels.get(),
                                    m_project.Diagrams.get(), m_project.DataDictionary.get());
        } catch (...) {
            // A version whose text was not stored is never listed.
            version->FlaggedForDeletion = true;
            // Ends Save at once: records handled earlier keep their changes, and the deletion pass
            // below does not run.
            throw;
        }
    }
    // Runs after the new versions are in, and marks whatever has no record left. Versions are only
    // flagged here, so the indexes stay steady during the loop.
    for (int i = 0; i < versions.Count(); ++i) {
        TBRNVersionInfo* version = versions.Get(i);
        if (!version->FlaggedForDeletion && IndexOf(version->VersionID) < 0)
            version->FlaggedForDeletion = true;
    }
}
