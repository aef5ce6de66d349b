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
#include <memory>
#include <type_traits>
#include <utility>

// A callback kept behind a pointer: one pointer wide while none is set, as
// in nearly every settings list of a model (each object carries two lists).
// Set and tested like the std::function it holds.
template <class Function>
class TBRNCompactCallback {
public:
    TBRNCompactCallback() = default;
    TBRNCompactCallback& operator=(std::nullptr_t)
    {
        m_function.reset();
        return *this;
    }
    template <class Callable, std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, TBRNCompactCallback>, int> = 0>
    TBRNCompactCallback& operator=(Callable&& callable)
    {
        Function function(std::forward<Callable>(callable));
        if (function)
            m_function = std::make_unique<Function>(std::move(function));
        else
            m_function.reset();
        return *this;
    }
    explicit operator bool() const { return m_function != nullptr; }
    template <class... Args>
    auto operator()(Args&&... args) const
    {
        return (*m_function)(std::forward<Args>(args)...);
    }

private:
    std::unique_ptr<Function> m_function;
};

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
    int GetCount() const { return m_entries ? static_cast<int>(m_entries->names.size()) : 0; }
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

    const QStringList& Names() const;
    const QStringList& Values() const;

    // The events live with the settings, so that a list without either stays
    // two pointers wide. Clear and Assign keep them; nullptr removes one.
    // Fired after the value of an existing setting changed (never for an added one).
    void SetOnChange(TChangeEvent event)
    {
        if (event || m_entries)
            settings_entries().OnChange = std::move(event);
    }
    // Fired before a setting is added or its value changes.
    void SetOnBeforeChange(TValueChangeEvent event)
    {
        if (event || m_entries)
            settings_entries().OnBeforeChange = std::move(event);
    }
    // Fired after a setting was added or its value changed.
    void SetOnAfterChange(TValueChangeEvent event)
    {
        if (event || m_entries)
            settings_entries().OnAfterChange = std::move(event);
    }

private:
    // Allocated with the first setting or event: most lists of a model stay empty.
    struct TEntries {
        QStringList names;
        QStringList values;
        TBRNCompactCallback<TChangeEvent> OnChange;
        TBRNCompactCallback<TValueChangeEvent> OnBeforeChange;
        TBRNCompactCallback<TValueChangeEvent> OnAfterChange;
        bool HasEvents() const { return OnChange || OnBeforeChange || OnAfterChange; }
    };
    TEntries& settings_entries();
    std::unique_ptr<TEntries> m_entries;
};

// The value of one setting inside a text form; "" for an empty text or an absent name.
QString GetSettingFromText(const QString& text, const QString& name);
