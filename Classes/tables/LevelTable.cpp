/*
 * Loads the level table.
 */
#include "tables/LevelTable.h"

// Commas separate the cells; the file is read during construction.
LevelTable::LevelTable() : table_(",") { table_.openFile(kFileName); }
