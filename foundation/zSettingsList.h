// The one store of named options: an ordered list of settings, each a name with
// one text value. Names are compared ignoring case and keep the spelling with
// which they were first added; values are compared exactly.
//
// Two stored forms:
//   text form:   "name=value" pairs joined by ";" (nothing escaped)
//   tagged form: one element per setting inside a block (see TaggedText.h)
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TBRNSettingsList {
public:
    using TChangeEvent = std::function<void(TBRNSettingsList* sender)>;
    using TValueChangeEvent = std::function<void(TBRNSettingsList* sender, const QString& name,
                                                 const QString& oldValue, const QString& newValue)>;

    TBRNSettingsList() = default;
    virtual ~TBRNSettingsList() = default;
    TBRNSettingsList(const TBRNSettingsList&) = delete;
    TBRNSettingsList& operator=(const TBRNSettingsList&) = delete;

    // Empties the list; no event fires.
    void Clear();
    // The list as one element: WriteXMLBlock(tag, WriteXMLTag(name, value)...).
    QString GetAsXML(const QString& tag) const;
    // Adds or changes one setting per opening tag of `text` (pass the content of
    // the list's element, not the element itself).
    void LoadFromXML(const QString& text);
    // The name at `index`; "" past the end; raises for an index below 0.
    QString GetName(int index) const;
    int IndexOf(const QString& name) const;
    int GetCount() const { return static_cast<int>(m_names.size()); }
    void SetValue(const QString& name, const QString& value) { InternalSetValue(name, value); }
    // Renames the entry at `index` (no event, no uniqueness check); raises when out of range.
    void SetName(int index, const QString& name);
    // The value; "" when the name is absent.
    QString GetValue(const QString& name) const;
    // Adds or changes a setting. Adding fires OnBeforeChange and OnAfterChange
    // with the old value ""; changing a value fires OnBeforeChange, OnAfterChange,
    // then OnChange; storing the value a setting already has fires nothing.
    void InternalSetValue(const QString& name, const QString& value);
    // Copies names and values of another list as they are (no event); nullptr empties.
    void Assign(const TBRNSettingsList* source);
    // Clears the list and loads "name=value" lines (events fire).
    void Assign(const QStringList& source);
    // For each line: the name before the first "=", the value of the first line
    // of that name (ignoring case); then InternalSetValue.
    void LoadFromStrings(const QStringList& strings);
    // InternalSetValue for every setting of `other`, in its order.
    void AddSettings(const TBRNSettingsList& other);
    QString GetAsText() const;
    // Reads the text form; settings the text does not name are kept.
    void SetAsText(const QString& text);
    // Appends the values of all settings, in order.
    void GetValues(QStringList& strings) const;
    // Removes the setting when present; no event fires.
    void Delete(const QString& name);
    // True when the value is "1" or "yes" in any case.
    bool GetBool(const QString& name) const;

    const QStringList& Names() const { return m_names; }
    const QStringList& Values() const { return m_values; }

    // Fired after the value of an existing setting changed (never for an added one).
    TChangeEvent OnChange;
    // Fired before a setting is added or its value changes.
    TValueChangeEvent OnBeforeChange;
    // Fired after a setting was added or its value changed.
    TValueChangeEvent OnAfterChange;

private:
    QStringList m_names;
    QStringList m_values;
};

// The value of one setting inside a text form; "" for an empty text or an absent name.
QString GetSettingFromText(const QString& text, const QString& name);
