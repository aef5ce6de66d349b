// The working copy behind "Manage versions": copies of the project's archived
// versions (those not marked for deletion, oldest first) that the user
// relabels, comments, deletes and adds to; the project takes them over only
// in Save. A version added here is archived from the current model at save
// time.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class TBRNProject;
class TBRNVersionInfo;

class TVersionsEdit {
public:
    explicit TVersionsEdit(TBRNProject& project);
    ~TVersionsEdit();

    int Count() const { return int(m_records.size()); }
    TBRNVersionInfo* Get(int index) const;
    int IndexOf(const QString& versionID) const;

    // Removes the record; the index of the record now in its place (-1 when
    // none is left after it).
    int Delete(int index);
    // A new record: new ID, the next version number, the date of now, a unique
    // label "Version " and the date, the whole model. Its index.
    int AddNew();
    // Raises "No version to switch to selected." (index -1) or the refusal of
    // a data-dictionary-only version; else the version's ID.
    QString CheckSwitch(int index) const;
    // The question asked before switching.
    QString SwitchQuestion(int index) const;
    // Writes the records back: known versions take their properties, new ones
    // are archived from the current model, the versions no longer listed are
    // marked for deletion.
    void Save();

private:
    TBRNProject& m_project;
    std::vector<std::unique_ptr<TBRNVersionInfo>> m_records;
};
