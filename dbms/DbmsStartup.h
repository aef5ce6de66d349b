// The SQL layer's start-up: the model's (InitializeModel), then what the
// model needs of this layer (comment removal, the create statements of tables,
// columns, constraints, indexes, domains and sequences) and the built-in
// script-only connection "sql". Calling it again registers the same again.
#pragma once

void InitializeDbms();
