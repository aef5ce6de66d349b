// Gives the model the SQL text routines it needs but cannot reach itself (the
// model lies below the SQL layer): the comment remover used when view code is
// laid out for a script. Called once at start-up by the program and by
// command-line runs before models are prepared for generation.
#pragma once

void RegisterModelSQLHooks();
