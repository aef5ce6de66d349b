/*
 * Adds a caption to what the base class copies, writes and reads, storing it in an OBJECTCAPTION
 * element after the base fields.
 */
#include "model/zGroupbox.h"

#include "model/ModelPersistence.h"

TBRNGroupbox::TBRNGroupbox(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    Kind = okGroupbox;
}

void TBRNGroupbox::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    if (const auto* other = dynamic_cast<const TBRNGroupbox*>(source))
        ObjectCaption = other->ObjectCaption;
}

QString TBRNGroupbox::WriteProperties() const
{
    return TBRNDatabaseObject::WriteProperties() + WriteFieldValue(QStringLiteral("OBJECTCAPTION"), ObjectCaption);
}

bool TBRNGroupbox::ReadProperties(const QString& text)
{
    const bool result = TBRNDatabaseObject::ReadProperties(text);
    // Positions count from 1, so the caption is searched from the front of the text.
    int position = 1;
    ReadFieldValue(QStringLiteral("OBJECTCAPTION"), position, text, ObjectCaption);
    return result;
}
