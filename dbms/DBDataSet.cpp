/*
 * Converts the values of fields and parameters and looks both up by name, ignoring case. Fields
 * and parameters share one NULL test, so the two agree on what counts as NULL. A parameter list
 * owns its entries and hands out bare pointers to them; SetNames rebuilds the list around the
 * entries whose names survive, so pointers to those stay valid.
 */
#include "dbms/DBDataSet.h"

#include <QFile>

namespace {

// A variant that has a type but no value is NULL too, while one holding an empty string is not.
bool dbds_IsNullVariant(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

bool TDBField::IsNull() const
{
    return dbds_IsNullVariant(m_value);
}

QString TDBField::AsString() const
{
    if (IsNull())
        return QString();
    if (m_value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(m_value.toByteArray());
    return m_value.toString();
}

QByteArray TDBField::AsBytes() const
{
    if (IsNull())
        return QByteArray();
    if (m_value.typeId() == QMetaType::QByteArray)
        return m_value.toByteArray();
    return m_value.toString().toUtf8();
}

bool TDBParam::IsNull() const
{
    return dbds_IsNullVariant(Value);
}

void TDBParam::LoadFromFile(const QString& fileName, TDBFieldType dataType)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDBError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // With ftUnknown passed in, the parameter's earlier type decides: one already set to ftMemo is
    // still read as text.
    if (dataType != ftUnknown)
        DataType = dataType;
    if (DataType == ftBlob || DataType == ftUnknown)
        Value = bytes;
    else
        Value = QString::fromUtf8(bytes);
}

TDBParam* TDBParams::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)].get();
}

TDBParam* TDBParams::FindParam(const QString& name) const
{
    for (const auto& p : m_items)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TDBParam* TDBParams::ParamByName(const QString& name) const
{
    TDBParam* p = FindParam(name);
    if (!p)
        throw EDBError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p;
}

TDBParam* TDBParams::Add(const QString& name)
{
    m_items.push_back(std::make_unique<TDBParam>(name));
    return m_items.back().get();
}

void TDBParams::ClearValues()
{
    for (auto& p : m_items)
        p->Clear();
}

// From old entries A and B, the names b, C, B give b with B's value and a new C. The second B is
// skipped, and A is destroyed with the old list.
void TDBParams::SetNames(const QStringList& names)
{
    std::vector<std::unique_ptr<TDBParam>> items;
    for (const QString& name : names) {
        bool seen = false;
        for (const auto& p : items)
            seen = seen || p->Name.compare(name, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        std::unique_ptr<TDBParam> kept;
        // Entries already moved out are null in the old list, hence the test before the name is
        // read.
        for (auto& old : m_items)
            if (old && old->Name.compare(name, Qt::CaseInsensitive) == 0) {
                kept = std::move(old);
                break;
            }
        if (!kept)
            kept = std::make_unique<TDBParam>(name);
        kept->Name = name;
        items.push_back(std::move(kept));
    }
    m_items = std::move(items);
}

TDBField* TDBDataSet::FindField(const QString& name) const
{
    // Case folding keeps the length of a name: one of another length is
    // passed over without comparing (a read of a wide catalogue row asks for
    // every field by name).
    for (const auto& f : m_fields) {
        const QString& fieldName = f->FieldName();
        if (fieldName.size() == name.size() && fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}
