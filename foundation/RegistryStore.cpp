/*
 * Keeps a tree of keys with typed values in memory and mirrors it in one text file that several
 * programs may share. A read first compares the file's stamp with the one last seen and loads the
 * file again when they differ; a change takes a lock file, loads the current content, alters the
 * tree and replaces the file as a whole. The public methods that touch the tree hold the mutex of
 * Impl, directly or through the public method they call, and Impl's own methods rely on that. A
 * file that cannot be used leaves an empty tree and a text in damage, which reads and changes
 * raise as ERegistryError, so it is not overwritten.
 */
#include "foundation/RegistryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <mutex>
#include <vector>

#include <sys/stat.h>

// File layout (UTF-8, LF line ends):
//   Tarvik registry 1
//   [SOFTWARE\Brennholt\Tarvik for Databases]
//   "sessionscounter"=dword:00000005
//   "lastdirectory"="/home/ann/models"
//   "Data"=hex:00,ff,10
// Every key has its own section line, parents before children, so empty keys
// survive. In a section line the parts of the path are separated by "\" and a
// "%", a control character or a DEL inside a part is written as %XX. Names and
// text values are quoted; inside the quotes "\\", "\"", "\n", "\r", "\t" and
// "\xHH" (other control characters) are escapes.

// Types of the store's content; named, as a member of RegistryStore::Impl uses them.
namespace regstore_detail {

// Only the field that belongs to type has a meaning. Integers are held unsigned, so -1 is kept as
// ffffffff.
struct regstore_Value {
    QString name;
    RegistryStore::ValueType type = RegistryStore::ValueType::None;
    QString text;
    quint32 integer = 0;
    QByteArray binary;
};

// Children are held by pointer, so a node stays at its address while its parent gains more
// children. Values lie in the vector itself: a pointer to one is lost when another value is added
// or erased.
struct regstore_Node {
    QString name;
    std::vector<regstore_Value> values;
    std::vector<std::unique_ptr<regstore_Node>> children;

    // Names are compared without regard to letter case, in order of creation; nullptr when there
    // is none.
    regstore_Node* child(const QString& n) const
    {
        for (const auto& c : children)
            if (c->name.compare(n, Qt::CaseInsensitive) == 0)
                return c.get();
        return nullptr;
    }
    regstore_Value* value(const QString& n)
    {
        for (auto& v : values)
            if (v.name.compare(n, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
};

// Tells whether the file changed since it was last read or written. Saving puts a new file in
// place, which normally shows in the inode; size and time also show a change made within the same
// file. Two missing files compare equal.
struct regstore_Stamp {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    bool operator==(const regstore_Stamp&) const = default;
};

} // namespace regstore_detail

namespace {

using regstore_detail::regstore_Node;
using regstore_detail::regstore_Stamp;
using regstore_detail::regstore_Value;

const char* const regstore_Header = "Tarvik registry 1";

// Empty parts are dropped, so "\A\\B\" and "A\B" name the same key, and an empty text names the
// root.
QStringList regstore_SplitKey(const QString& key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool regstore_IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }

// A "%" is escaped as well, or a name such as "a%41" would come back as "aA"; it is written as
// "a%2541". A "\" needs no escape because SplitKey has already cut there, so no part contains one.
QString regstore_EscapeKeyPart(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('%') || regstore_IsControl(c))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool regstore_UnescapeKeyPart(const QString& s, QString& out)
{
    out.clear();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('%')) {
            bool ok = false;
            const uint code = s.mid(i + 1, 2).toUInt(&ok, 16);
            // The length test is needed because a single digit also converts: in "a%4" the "%" is
            // at 1, 1 + 2 reaches the size 3, and the part is refused.
            if (!ok || i + 2 >= s.size())
                return false;
            out += QChar(code);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return true;
}

// Line ends must be escaped, since the parser cuts the file into lines before it looks at quotes.
QString regstore_Quote(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            // Two digits at all times, as the reader takes exactly two: the character 1b becomes
            // "\x1b".
            if (regstore_IsControl(c))
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Reads a quoted text starting at pos (on the opening quote); pos ends after
// the closing quote. False on a malformed text.
bool regstore_Unquote(const QString& line, qsizetype& pos, QString& out)
{
    out.clear();
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text is malformed.
        if (++pos >= line.size())
            return false;
        switch (line[pos].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case '"': out += QLatin1Char('"'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'x': {
            bool ok = false;
            const uint code = line.mid(pos + 1, 2).toUInt(&ok, 16);
            if (!ok || pos + 2 >= line.size())
                return false;
            out += QChar(code);
            pos += 2;
            break;
        }
        // An unknown escape is refused instead of being taken literally, which makes the whole
        // file count as damaged.
        default:
            return false;
        }
    }
    // The line ended before a closing quote was found.
    return false;
}

// A file that is missing or cannot be examined gives the default stamp, with exists false and
// zeros. The time is in nanoseconds, so writes within one second can be told apart where the file
// system records them.
regstore_Stamp regstore_StampOf(const QString& fileName)
{
    regstore_Stamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0) {
        s.exists = true;
        s.size = st.st_size;
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.inode = st.st_ino;
    }
    return s;
}

} // namespace

struct RegistryStore::Impl {
    QString fileName;
    std::mutex mutex;
    // False makes the next refresh load the file whatever its stamp says.
    bool loaded = false;
    regstore_Stamp stamp;
    regstore_Node root;
    // Stays with the loaded state: until the file's stamp changes or a reload is asked for, each
    // read raises the same text.
    QString damage; // why the file could not be used; "" when it is sound

    // --- loading and saving -------------------------------------------------

    void parse(const QByteArray& bytes)
    {
        // All or nothing: each error empties the tree and sets damage, so a half-read file is
        // never offered as content.
        root = regstore_Node();
        damage.clear();
        // Stateless makes a character cut off at the end of the file an error, instead of a rest
        // that waits for more bytes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError()) {
            damage = QStringLiteral("The settings file \"%1\" is damaged (it is not UTF-8 text).").arg(fileName);
            return;
        }
        const QStringList lines = text.split(QLatin1Char('\n'));
        regstore_Node* current = nullptr;
        bool headerSeen = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            // Files with CR LF line ends are read too; saving writes LF only.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const auto fail = [&](const QString& why) {
                root = regstore_Node();
                damage = QStringLiteral("The settings file \"%1\" is damaged (line %2: %3).")
                             .arg(fileName).arg(i + 1).arg(why);
            };
            // Skipped even before the header. Such lines are not kept in the tree, so the next
            // save drops them.
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (!headerSeen) {
                if (line != QLatin1String(regstore_Header))
                    return fail(QStringLiteral("not a settings file of this program"));
                headerSeen = true;
                continue;
            }
            if (line.startsWith(QLatin1Char('['))) {
                if (!line.endsWith(QLatin1Char(']')))
                    return fail(QStringLiteral("a key line must end with \"]\""));
                // Each section path starts at the root, so missing parents are created on the way
                // and a repeated section adds to the same key. "[]" names the root itself.
                current = &root;
                for (const QString& part : regstore_SplitKey(line.mid(1, line.size() - 2))) {
                    QString name;
                    if (!regstore_UnescapeKeyPart(part, name) || name.isEmpty())
                        return fail(QStringLiteral("bad key name"));
                    current = ensureChild(current, name);
                }
                continue;
            }
            if (!line.startsWith(QLatin1Char('"')))
                return fail(QStringLiteral("unexpected text"));
            if (!current)
                return fail(QStringLiteral("a value before the first key"));
            qsizetype pos = 0;
            regstore_Value v;
            if (!regstore_Unquote(line, pos, v.name))
                return fail(QStringLiteral("bad value name"));
            if (pos >= line.size() || line[pos] != QLatin1Char('='))
                return fail(QStringLiteral("\"=\" expected after the value name"));
            ++pos;
            const QString data = line.mid(pos);
            if (data.startsWith(QLatin1Char('"'))) {
                v.type = ValueType::String;
                qsizetype p = pos;
                // The closing quote must be the last character of the line; anything after it
                // makes the value bad.
                if (!regstore_Unquote(line, p, v.text) || p != line.size())
                    return fail(QStringLiteral("bad text value"));
            } else if (data.startsWith(QLatin1String("dword:"))) {
                v.type = ValueType::Integer;
                bool ok = false;
                const QString digits = data.mid(6);
                v.integer = digits.toUInt(&ok, 16);
                // Exactly eight digits are required: "dword:00000005" is 5, while "dword:5" is
                // refused.
                if (!ok || digits.size() != 8)
                    return fail(QStringLiteral("bad integer value"));
            } else if (data.startsWith(QLatin1String("hex:"))) {
                v.type = ValueType::Binary;
                const QString list = data.mid(4);
                // "hex:" alone is an empty binary value. Splitting the empty list would give one
                // empty piece, which fails as a byte.
                if (!list.isEmpty()) {
                    for (const QString& b : list.split(QLatin1Char(','))) {
                        bool ok = false;
                        const uint byte = b.toUInt(&ok, 16);
                        if (!ok || b.size() != 2)
                            return fail(QStringLiteral("bad binary value"));
                        v.binary.append(char(byte));
                    }
                }
            } else {
                return fail(QStringLiteral("unknown value type"));
            }
            // When a name occurs twice within a key, the later line's value wins.
            setValue(current, std::move(v));
        }
        // An empty or blank file counts as an empty store. This catches a file that has only ";"
        // lines and no header.
        if (!headerSeen && !text.trimmed().isEmpty())
            damage = QStringLiteral("The settings file \"%1\" is damaged.").arg(fileName);
    }

    void load()
    {
        // Taken before the content is read: if the file changes in between, the stamp kept here is
        // the older one and the next refresh loads again.
        stamp = regstore_StampOf(fileName);
        loaded = true;
        root = regstore_Node();
        damage.clear();
        // A missing file is no error but an empty store; the first change creates it.
        if (!stamp.exists)
            return;
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) {
            damage = QStringLiteral("The settings file \"%1\" cannot be read: %2")
                         .arg(fileName, f.errorString());
            return;
        }
        parse(f.readAll());
    }

    // Before a read: takes in what another program wrote since.
    void refresh()
    {
        // A load rebuilds the tree, so pointers to nodes or values from before this call must not
        // be used after it.
        if (!loaded || !(regstore_StampOf(fileName) == stamp))
            load();
        if (!damage.isEmpty())
            throw ERegistryError(damage);
    }

    static void writeNode(QByteArray& out, const regstore_Node& node, const QString& path, bool isRoot)
    {
        // The root gets a section, written as "[]", only when it has values of its own; all other
        // keys get one even when empty.
        if (!isRoot || !node.values.empty()) {
            out += '[' + path.toUtf8() + "]\n";
            for (const auto& v : node.values) {
                out += regstore_Quote(v.name).toUtf8() + '=';
                switch (v.type) {
                case ValueType::String: out += regstore_Quote(v.text).toUtf8(); break;
                case ValueType::Integer:
                    // Padded to the eight digits that parse demands: 5 becomes 00000005.
                    out += "dword:" + QByteArray::number(v.integer, 16).rightJustified(8, '0');
                    break;
                case ValueType::Binary: {
                    out += "hex:";
                    for (qsizetype i = 0; i < v.binary.size(); ++i) {
                        if (i)
                            out += ',';
                        out += QByteArray::number(uchar(v.binary[i]), 16).rightJustified(2, '0');
                    }
                    break;
                }
                case ValueType::None: break;
                }
                out += '\n';
            }
        }
        for (const auto& c : node.children) {
            // Keys directly below the root have no leading "\"; deeper ones are joined to their
            // parent's path, which is already escaped.
            const QString childPath = (isRoot ? QString() : path + QLatin1Char('\\')) + regstore_EscapeKeyPart(c->name);
            writeNode(out, *c, childPath, false);
        }
    }

    void save()
    {
        QByteArray out = QByteArray(regstore_Header) + '\n';
        writeNode(out, root, QString(), true);
        // The content goes to a temporary file that takes the old one's place at commit, so a
        // failed write leaves the old file as it was and a reader sees either the old or the new
        // content.
        QSaveFile f(fileName);
        // Private to the user, as the user's part of a registry is.
        if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || f.write(out) != out.size() || !f.commit())
            throw ERegistryError(QStringLiteral("The settings file \"%1\" cannot be written: %2")
                                     .arg(fileName, f.errorString()));
        // Records the file just written, so the next read does not load it again.
        stamp = regstore_StampOf(fileName);
    }

    // A change: under the lock, on the file's current content; the file is
    // written when change() returns true.
    template <typename F>
    auto mutate(F change)
    {
        const QFileInfo info(fileName);
        // The folder has to exist before the lock file can be created in it.
        QDir().mkpath(info.absolutePath());
        QLockFile lock(fileName + QStringLiteral(".lock"));
        // Waits up to ten seconds. The mutex is held meanwhile, so other threads using this store
        // wait too.
        if (!lock.tryLock(10000))
            throw ERegistryError(QStringLiteral("The settings file \"%1\" is locked by another program.").arg(fileName));
        // Loads without comparing stamps: the change has to build on what the file contains under
        // the lock, or it could undo another program's change.
        load();
        if (!damage.isEmpty())
            throw ERegistryError(damage);
        try {
            bool changed = false;
            // The change must set changed itself; if it leaves it false, its result is returned
            // and the file is not touched.
            auto result = change(changed);
            if (changed)
                save();
            return result;
        } catch (...) {
            loaded = false; // the cache may hold a change that never reached the file
            throw;
        }
    }

    // --- tree ---------------------------------------------------------------

    static regstore_Node* ensureChild(regstore_Node* parent, const QString& name)
    {
        if (regstore_Node* c = parent->child(name))
            return c;
        parent->children.push_back(std::make_unique<regstore_Node>());
        parent->children.back()->name = name;
        return parent->children.back().get();
    }

    // An existing value is replaced together with its type, so writing an integer over a text is
    // allowed. It keeps its place in the order; a new one goes to the end.
    static void setValue(regstore_Node* node, regstore_Value v)
    {
        if (regstore_Value* old = node->value(v.name)) {
            v.name = old->name; // the first spelling stays
            *old = std::move(v);
        } else {
            node->values.push_back(std::move(v));
        }
    }

    // An empty key gives the root, so only a non-empty path can end in nullptr.
    regstore_Node* find(const QString& key)
    {
        regstore_Node* n = &root;
        for (const QString& part : regstore_SplitKey(key)) {
            n = n->child(part);
            if (!n)
                return nullptr;
        }
        return n;
    }

    // Creates the missing parts; sets created when one was missing.
    regstore_Node* ensure(const QString& key, bool& created)
    {
        // created is only ever set to true, so the caller has to start it at false.
        regstore_Node* n = &root;
        for (const QString& part : regstore_SplitKey(key)) {
            regstore_Node* c = n->child(part);
            if (!c) {
                c = ensureChild(n, part);
                created = true;
            }
            n = c;
        }
        return n;
    }

    regstore_Value* findValue(const QString& key, const QString& name)
    {
        regstore_Node* n = find(key);
        return n ? n->value(name) : nullptr;
    }

    static const char* typeText(ValueType t)
    {
        switch (t) {
        case ValueType::String: return "text";
        case ValueType::Integer: return "integer";
        case ValueType::Binary: return "binary";
        case ValueType::None: break;
        }
        return "none";
    }

    // Values are not converted: reading an integer as text raises, even though it could be written
    // as one.
    static void checkType(const regstore_Value& v, ValueType wanted)
    {
        if (v.type != wanted)
            throw ERegistryError(QStringLiteral("Invalid data type for '%1': the value is %2, %3 was expected.")
                                     .arg(v.name, QLatin1String(typeText(v.type)), QLatin1String(typeText(wanted))));
    }

    void write(const QString& key, regstore_Value v)
    {
        mutate([&](bool& changed) {
            bool created = false;
            regstore_Node* n = ensure(key, created);
            setValue(n, std::move(v));
            // Set even when the same value was there before, so each write replaces the file. The
            // 0 is returned only because mutate stores and returns a result.
            changed = true;
            return 0;
        });
    }

    // Reads a value of the wanted type; nullptr when absent.
    const regstore_Value* read(const QString& key, const QString& name, ValueType wanted)
    {
        // The pointer returned leads into the tree, so callers copy the value while they still
        // hold the mutex.
        refresh();
        const regstore_Value* v = findValue(key, name);
        if (v)
            checkType(*v, wanted);
        return v;
    }

    // Marked as not returning, so the read methods can end with this call and need no return after
    // it.
    [[noreturn]] static void missing(const QString& key, const QString& name)
    {
        throw ERegistryError(QStringLiteral("The value '%1' of the key '%2' does not exist.").arg(name, key));
    }
};

// Does not touch the file; the first access loads it.
RegistryStore::RegistryStore(const QString& fileName) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
}

// Defined here because Impl has to be a complete type where its unique_ptr is destroyed.
RegistryStore::~RegistryStore() = default;

QString RegistryStore::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Brennholt/Tarvik for Databases/registry");
}

RegistryStore& RegistryStore::instance()
{
    static RegistryStore store(defaultFileName());
    return store;
}

QString RegistryStore::fileName() const { return d->fileName; }

bool RegistryStore::keyExists(const QString& key)
{
    std::lock_guard guard(d->mutex);
    d->refresh();
    return d->find(key) != nullptr;
}

void RegistryStore::createKey(const QString& key)
{
    std::lock_guard guard(d->mutex);
    d->refresh();
    // An existing key needs neither the lock file nor a write. The test is repeated within mutate,
    // since another program may create the key in between; ensure then leaves changed false.
    if (d->find(key))
        return;
    d->mutate([&](bool& changed) {
        d->ensure(key, changed);
        return 0;
    });
}

bool RegistryStore::deleteKey(const QString& key)
{
    std::lock_guard guard(d->mutex);
    const QStringList parts = regstore_SplitKey(key);
    if (parts.isEmpty())
        throw ERegistryError(QStringLiteral("The root key cannot be deleted."));
    return d->mutate([&](bool& changed) {
        // The path without its last part; for a key directly below the root it is empty, and find
        // gives the root.
        regstore_Node* parent = d->find(QStringList(parts.mid(0, parts.size() - 1)).join(QLatin1Char('\\')));
        if (!parent)
            return false;
        auto& ch = parent->children;
        for (auto it = ch.begin(); it != ch.end(); ++it) {
            if ((*it)->name.compare(parts.last(), Qt::CaseInsensitive) == 0) {
                // Removes the key with all its values and sub-keys. The iterator is no longer
                // valid afterwards, so the loop ends at once.
                ch.erase(it);
                changed = true;
                return true;
            }
        }
        return false;
    });
}

QStringList RegistryStore::subKeys(const QString& key)
{
    std::lock_guard guard(d->mutex);
    d->refresh();
    QStringList out;
    // A missing key gives the same empty list as a key without sub-keys; keyExists tells them
    // apart.
    if (regstore_Node* n = d->find(key))
        for (const auto& c : n->children)
            out << c->name;
    return out;
}

QStringList RegistryStore::valueNames(const QString& key)
{
    std::lock_guard guard(d->mutex);
    d->refresh();
    QStringList out;
    if (regstore_Node* n = d->find(key))
        for (const auto& v : n->values)
            out << v.name;
    return out;
}

bool RegistryStore::valueExists(const QString& key, const QString& name)
{
    // Takes no lock here: valueType locks the mutex, and a second lock by the same thread is not
    // permitted.
    return valueType(key, name) != ValueType::None;
}

RegistryStore::ValueType RegistryStore::valueType(const QString& key, const QString& name)
{
    std::lock_guard guard(d->mutex);
    d->refresh();
    const regstore_Value* v = d->findValue(key, name);
    return v ? v->type : ValueType::None;
}

std::optional<QString> RegistryStore::tryReadString(const QString& key, const QString& name)
{
    std::lock_guard guard(d->mutex);
    if (const regstore_Value* v = d->read(key, name, ValueType::String))
        return v->text;
    return std::nullopt;
}

std::optional<int> RegistryStore::tryReadInteger(const QString& key, const QString& name)
{
    std::lock_guard guard(d->mutex);
    if (const regstore_Value* v = d->read(key, name, ValueType::Integer))
        return int(v->integer);
    return std::nullopt;
}

std::optional<QByteArray> RegistryStore::tryReadBinary(const QString& key, const QString& name)
{
    std::lock_guard guard(d->mutex);
    if (const regstore_Value* v = d->read(key, name, ValueType::Binary))
        return v->binary;
    return std::nullopt;
}

QString RegistryStore::readString(const QString& key, const QString& name)
{
    // The mutex is taken and released inside tryReadString, so none is held when missing raises. A
    // value of another type raises there already.
    if (auto v = tryReadString(key, name))
        return *v;
    Impl::missing(key, name);
}

int RegistryStore::readInteger(const QString& key, const QString& name)
{
    if (auto v = tryReadInteger(key, name))
        return *v;
    Impl::missing(key, name);
}

QByteArray RegistryStore::readBinary(const QString& key, const QString& name)
{
    if (auto v = tryReadBinary(key, name))
        return *v;
    Impl::missing(key, name);
}

void RegistryStore::writeString(const QString& key, const QString& name, const QString& value)
{
    std::lock_guard guard(d->mutex);
    regstore_Value v;
    v.name = name;
    v.type = ValueType::String;
    v.text = value;
    d->write(key, std::move(v));
}

void RegistryStore::writeInteger(const QString& key, const QString& name, int value)
{
    std::lock_guard guard(d->mutex);
    regstore_Value v;
    v.name = name;
    v.type = ValueType::Integer;
    // Negative numbers keep their bits: -1 is stored as ffffffff, and tryReadInteger turns it back
    // into -1.
    v.integer = quint32(value);
    d->write(key, std::move(v));
}

void RegistryStore::writeBinary(const QString& key, const QString& name, const QByteArray& value)
{
    std::lock_guard guard(d->mutex);
    regstore_Value v;
    v.name = name;
    v.type = ValueType::Binary;
    v.binary = value;
    d->write(key, std::move(v));
}

bool RegistryStore::deleteValue(const QString& key, const QString& name)
{
    std::lock_guard guard(d->mutex);
    return d->mutate([&](bool& changed) {
        regstore_Node* n = d->find(key);
        if (!n)
            return false;
        for (auto it = n->values.begin(); it != n->values.end(); ++it) {
            if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
                // The key stays even when this was its last value.
                n->values.erase(it);
                changed = true;
                return true;
            }
        }
        return false;
    });
}

int RegistryStore::modifyInteger(const QString& key, const QString& name,
                                 const std::function<int(std::optional<int>)>& change)
{
    // Reading, changing and writing happen under one lock, so two programs that count up at the
    // same time do not get the same number. The change function runs inside that lock and must not
    // call this store again, which would block on the mutex.
    std::lock_guard guard(d->mutex);
    return d->mutate([&](bool& changed) {
        bool created = false;
        regstore_Node* n = d->ensure(key, created);
        std::optional<int> current;
        if (regstore_Value* v = n->value(name)) {
            // Raises for a text or binary value before change is called; nothing is saved and the
            // next access loads the file anew.
            Impl::checkType(*v, ValueType::Integer);
            current = int(v->integer);
        }
        const int next = change(current);
        regstore_Value v;
        v.name = name;
        v.type = ValueType::Integer;
        v.integer = quint32(next);
        Impl::setValue(n, std::move(v));
        changed = true;
        return next;
    });
}

int RegistryStore::incrementInteger(const QString& key, const QString& name, int wrapAbove)
{
    return modifyInteger(key, name, [wrapAbove](std::optional<int> current) {
        // A missing value counts as 0, so the first result is 1. With wrapAbove 61000, 60999 gives
        // 61000 and 61000 gives 0. The sum is made in 64 bits so that the largest int does not
        // overflow.
        const qint64 next = qint64(current.value_or(0)) + 1;
        return next > wrapAbove ? 0 : int(next);
    });
}

void RegistryStore::reload()
{
    std::lock_guard guard(d->mutex);
    // Only marks the cache as out of date; the file is read at the next access.
    d->loaded = false;
}

QString RegistryStore::setDamagedFileAside()
{
    std::lock_guard guard(d->mutex);
    QLockFile lock(d->fileName + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        throw ERegistryError(QStringLiteral("The settings file \"%1\" is locked by another program.").arg(d->fileName));
    // Loaded again under the lock, so a file that has been replaced by a sound one in the meantime
    // is left where it is and "" is returned.
    d->load();
    if (d->damage.isEmpty())
        return QString();
    const QString aside = d->fileName + QStringLiteral(".damaged-")
                          + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    if (!QFile::rename(d->fileName, aside))
        throw ERegistryError(QStringLiteral("The damaged settings file \"%1\" cannot be renamed.").arg(d->fileName));
    // The file is gone from its old name, so this normally leaves an empty store without damage
    // that can be used at once.
    d->load();
    return aside;
}

// Keeps a pointer to the store, which must outlive this object. Without create, a missing key is
// not noticed here.
RegistryKey::RegistryKey(RegistryStore& store, const QString& key, bool create) : m_store(&store), m_key(key)
{
    if (create)
        m_store->createKey(key);
}
