// The undo side of values typed on the diagram.
#include "app/core/ObjectCommands.h"

#include "model/zEntity.h"
#include "project/BRNUndo.h"

#include <exception>

void TObjectCommands::WriteInPlace(TBRNNamedObject* object, const std::function<void()>& change)
{
    if (!object || !change)
        return;
    // The table the object belongs to (an attribute's table), recorded whole
    // so that undo gives back its text exactly.
    TBRNEntity* entity = dynamic_cast<TBRNEntity*>(object);
    for (TBRNPersistent* o = object->Owner; !entity && o;) {
        entity = dynamic_cast<TBRNEntity*>(o);
        auto* named = dynamic_cast<TBRNNamedObject*>(o);
        o = named ? named->Owner : nullptr;
    }
    TBRNUndoList* undo = m_host.UndoList();
    {
        TUndoActionScope action(undo, QStringLiteral("edit entity"));
        if (undo)
            undo->RecordChange(entity ? static_cast<TBRNNamedObject*>(entity) : object);
        try {
            change();
        } catch (...) {
            action.Drop();
            throw;
        }
        if (entity)
            action.SetCaption(QStringLiteral("edit entity ") + entity->GetName());
    }
    if (entity)
        afterEntityEdit({entity});
    else
        m_host.RefreshBrowsers();
}
