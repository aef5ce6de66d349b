// The sample models the program ships in its folder "sample models". They
// are built here, by the program's own model code, so that a sample always
// reads back in the running version.
#pragma once

#include <QString>

class TBRNProject;

// A small online shop on PostgreSQL 15: categories, products, customers,
// orders and order lines with their keys and relationships, an index on the
// order date and a view of the open orders, all on the main diagram.
void BuildOnlineShopModel(TBRNProject& project);

// Builds the model and saves it as fileName (its folder must exist); the
// project file names itself by its bare file name, so the saved text holds
// no folder of the machine that wrote it.
void WriteOnlineShopModel(const QString& fileName);
