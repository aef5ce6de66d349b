// Registers the classes of the diagram-only objects (text areas, group
// boxes, stamps), labels and user-defined property definitions for their
// object kinds, so that reading a model makes them. Safe to call more than once.
#pragma once

void RegisterDiagramObjectClasses();
