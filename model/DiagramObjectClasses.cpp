/*
 * Ties the object kinds of text areas, group boxes, stamps, user-defined properties and labels to
 * their classes, one RegisterObjectKindClass call per kind, in no required order.
 */
#include "model/DiagramObjectClasses.h"

#include "model/ObjectKinds.h"
#include "model/zGroupbox.h"
#include "model/zLabel.h"
#include "model/zTextArea.h"
#include "model/zUserDefinedProperty.h"

void RegisterDiagramObjectClasses()
{
    RegisterObjectKindClass(okTextArea, ClassOf<TBRNTextArea>());
    RegisterObjectKindClass(okGroupbox, ClassOf<TBRNGroupbox>());
    RegisterObjectKindClass(okStamp, ClassOf<TBRNStamp>());
    RegisterObjectKindClass(okUserDefinedProperty, ClassOf<TBRNUserDefinedProperty>());
    RegisterObjectKindClass(okLabel, ClassOf<TBRNLabel>());
}
