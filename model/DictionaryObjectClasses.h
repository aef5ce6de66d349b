// Registers the classes of the data dictionary's top-level objects besides
// tables (subcategories, relationships, domains, sequences, subcategory
// connections, procedures, views) for their object kinds, so that reading a
// model makes them. Safe to call more than once.
#pragma once

void RegisterDictionaryObjectClasses();
