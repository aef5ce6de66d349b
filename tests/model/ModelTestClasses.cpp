/*
 * Writes and reads one extra value element behind the root's own, and maps four object kinds to
 * the test classes.
 */
#include "ModelTestClasses.h"

#include "model/ModelPersistence.h"

QString TTestEntity::WriteProperties() const
{
    QString result = TBRNNamedObject::WriteProperties();
    if (!Extra.isEmpty())
        result += WriteFieldValue(QStringLiteral("EXTRA"), Extra);
    return result;
}

bool TTestEntity::ReadProperties(const QString& text)
{
    const bool result = TBRNNamedObject::ReadProperties(text);
    // The text is searched from its start again, and whether EXTRA was found does not change the
    // result, which is the root's.
    int pos = 1;
    ReadFieldValue(QStringLiteral("EXTRA"), pos, text, Extra);
    return result;
}

void RegisterTestModelClasses()
{
    RegisterObjectKindClass(okEntity, ClassOf<TTestEntity>());
    RegisterObjectKindClass(okSubCategory, ClassOf<TTestSubCategory>());
    RegisterObjectKindClass(okRelationship, ClassOf<TTestConnection>());
    RegisterObjectKindClass(okView, ClassOf<TTestView>());
}
