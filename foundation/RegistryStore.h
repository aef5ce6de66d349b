// The per-user registry of the program: keys in a tree with typed values
// (text, integer, binary), kept in one text file under the user's XDG config
// folder. Key paths are written as on the original platform, separated by
// backslashes ("SOFTWARE\\Brennholt\\Tarvik for Databases\\Options"); names of
// keys and values are compared ignoring case and keep the spelling they were
// first written with.
//
// Every change is made under a lock file and saved atomically, after reading
// the file again, so two running programs never lose each other's writes.
// Reads see the other program's writes as soon as the file changes.
//
// A file that cannot be read or parsed is never overwritten: every access
// raises ERegistryError naming the file and the damaged line until the file is
// repaired, deleted or set aside with setDamagedFileAside().
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A registry failure: a value of another type, a missing value, a damaged or
// unwritable store file.
class ERegistryError : public std::runtime_error {
public:
    explicit ERegistryError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

class RegistryStore {
public:
    enum class ValueType { None, String, Integer, Binary };

    // A store on an explicit file (tests, tools). The file is read on first use.
    explicit RegistryStore(const QString& fileName);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The process-wide store on the user's file:
    // <XDG config>/Brennholt/Tarvik for Databases/registry
    static RegistryStore& instance();
    static QString defaultFileName();

    QString fileName() const;

    // Keys. A key path's empty parts are ignored, so a trailing backslash
    // names the same key. Creating a key creates its missing parents.
    bool keyExists(const QString& key);
    void createKey(const QString& key);
    // Removes the key with all its values and sub-keys; false when it did not exist.
    bool deleteKey(const QString& key);
    // Names of the direct sub-keys and of the values, in the order they were created.
    QStringList subKeys(const QString& key);
    QStringList valueNames(const QString& key);

    // Values. An empty name is the key's default value.
    bool valueExists(const QString& key, const QString& name);
    ValueType valueType(const QString& key, const QString& name);

    // Raise ERegistryError when the value is missing or of another type.
    QString readString(const QString& key, const QString& name);
    int readInteger(const QString& key, const QString& name);
    QByteArray readBinary(const QString& key, const QString& name);

    // The value, or std::nullopt when it does not exist; another type raises.
    std::optional<QString> tryReadString(const QString& key, const QString& name);
    std::optional<int> tryReadInteger(const QString& key, const QString& name);
    std::optional<QByteArray> tryReadBinary(const QString& key, const QString& name);

    // Write (create or replace, whatever type it had) a value; the key is
    // created when missing.
    void writeString(const QString& key, const QString& name, const QString& value);
    void writeInteger(const QString& key, const QString& name, int value);
    void writeBinary(const QString& key, const QString& name, const QByteArray& value);

    // Removes a value; false when it did not exist.
    bool deleteValue(const QString& key, const QString& name);

    // Reads, changes and writes an integer value in one step under the lock,
    // so two programs never hand out the same number. The function gets the
    // current value (std::nullopt when absent) and returns the new one, which
    // is written and returned. A value of another type raises.
    int modifyInteger(const QString& key, const QString& name,
                      const std::function<int(std::optional<int>)>& change);
    // The current value (0 when absent) + 1; a result above wrapAbove becomes 0.
    int incrementInteger(const QString& key, const QString& name, int wrapAbove = 2147483646);

    // Drops the cached content so that the next access reads the file again.
    void reload();
    // When the file is damaged: renames it to <file>.damaged-<timestamp> and
    // starts empty. Returns the new name of the damaged file, "" when the file
    // was not damaged.
    QString setDamagedFileAside();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// An opened key of the store, for the routines that read several values of
// one key. Opening creates the key when create is set.
class RegistryKey {
public:
    RegistryKey(RegistryStore& store, const QString& key, bool create = true);
    RegistryStore& store() const { return *m_store; }
    const QString& path() const { return m_key; }

    bool valueExists(const QString& name) const { return m_store->valueExists(m_key, name); }
    QString readString(const QString& name) const { return m_store->readString(m_key, name); }
    int readInteger(const QString& name) const { return m_store->readInteger(m_key, name); }
    // An integer value; anything but 0 is true.
    bool readBool(const QString& name) const { return readInteger(name) != 0; }
    QByteArray readBinary(const QString& name) const { return m_store->readBinary(m_key, name); }
    void writeString(const QString& name, const QString& value) { m_store->writeString(m_key, name, value); }
    void writeInteger(const QString& name, int value) { m_store->writeInteger(m_key, name, value); }
    void writeBool(const QString& name, bool value) { m_store->writeInteger(m_key, name, value ? 1 : 0); }
    void writeBinary(const QString& name, const QByteArray& value) { m_store->writeBinary(m_key, name, value); }

private:
    RegistryStore* m_store;
    QString m_key;
};
